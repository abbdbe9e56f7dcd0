/*
 * Bridges QML to the plain rule functions. Each call unpacks the row or QVariant values it gets,
 * asks RowRules, StartBarRules or PickerRules for the decision, and repacks the answer as a type
 * QML can read. Decisions belong in those namespaces; what happens here is conversion, plus
 * joining list rows with the themes they point to.
 */
#include "ViewRules.h"

#include "PickerRules.h"
#include "RowRules.h"
#include "StartBarRules.h"
#include "ThemeListLine.h"

#include <ostrel/BuildSettings.h>
#include <themes/QmlTheme.h>
#include <themes/ThemeStore.h>

int ViewRules::lampCount() const {
    return StartBarRules::lampCount;
}

QString ViewRules::webDomain() const {
    return QString::fromUtf8(BuildSettings::webDomain);
}

QString ViewRules::versionText(const RackRow& row) const {
    return RowRules::versionText(row.itemStatus(), row.version(), row.size());
}

bool ViewRules::tickAvailable(const RackRow& row, RackInterface::PhaseKind phase) const {
    return RowRules::tickAvailable(row.status(), phase);
}

TickKeyLook ViewRules::tickLook(bool on, bool available) const {
    const RowRules::TickLook look = RowRules::tickLook(on, available);
    // The namespace's face enum becomes a plain flag, so a further face would need a change in
    // TickKeyLook too.
    return {.enabled = look.enabled,
            .lit = look.lit,
            .keyLight = look.face == RowRules::TickLook::Face::keyLight,
            .ringOpacity = look.ringOpacity,
            .opacity = look.opacity,
            .value = RowRules::tickValue(on)};
}

QString ViewRules::openLabel(const RackRow& row) const {
    return RowRules::openLabel(row.isPack());
}

bool ViewRules::openShown(const RackRow& row) const {
    return RowRules::openShown(row.status());
}

QString ViewRules::moreLabel(const QString& name) const {
    return RowRules::moreLabel(name);
}

QString ViewRules::moreHint() const {
    // Uses the same domain that QML reads from the webDomain property, so hint and property agree.
    return RowRules::moreHint(webDomain());
}

QString ViewRules::caption(RackInterface::PhaseKind phase, const QString& message, int queueCount,
                           qint64 queueBytes) const {
    return StartBarRules::caption(phase, message, queueCount, queueBytes);
}

QVariantList ViewRules::lampsLit(RackInterface::PhaseKind phase, double progress) const {
    QVariantList lamps;
    for (int i = 0; i < StartBarRules::lampCount; ++i) {
        // The list has one entry per lamp in every phase. At progress 0.5 in a run, 0.5 * 16 = 8
        // reaches 7.5 but not 8.5, so lamps 0 to 7 are lit.
        lamps.append(StartBarRules::lampLit(phase, progress, i));
    }
    return lamps;
}

StartKeyLook ViewRules::startKey(RackInterface::PhaseKind phase, int queueCount) const {
    const StartBarRules::StartKey key = StartBarRules::startKey(phase, queueCount);
    return {.label = key.label,
            .keyLight = key.face == StartBarRules::StartKey::Face::keyLight,
            .enabled = key.enabled,
            .stops = key.stops};
}

QList<ThemeListLine> ViewRules::themeList(ThemeStore* store, int columns) const {
    // QML may pass null, for instance before its store is set; the list is then empty.
    if (store == nullptr) {
        return {};
    }
    // Kept in a local because the rows below hold indices into this very list, not themes.
    const QList<PickerRules::Section> sections = PickerRules::sections(store->themes());
    QList<ThemeListLine> lines;
    for (const PickerRules::ListRow& row : PickerRules::listRows(sections, columns)) {
        QVariantList themes;
        for (int index : row.cards) {
            // Each theme is wrapped as a QmlTheme inside a QVariant so that it fits the line's
            // QVariantList. A title line has no cards, so its list stays empty.
            themes.append(QVariant::fromValue(QmlTheme(sections[row.section].themes[index])));
        }
        lines.append(ThemeListLine{.title = row.title, .themes = themes, .gapAbove = row.gapAbove});
    }
    return lines;
}

int ViewRules::gridColumns(double width) const {
    return PickerRules::gridColumns(width);
}

double ViewRules::cardWidth(double width) const {
    return PickerRules::cardWidth(width);
}

QVariantList ViewRules::cardFill(const QVariantList& mesh, const QColor& panelInUse) const {
    QList<QColor> colours;
    for (const QVariant& entry : mesh) {
        // An entry that cannot be converted becomes an invalid QColor but still counts towards the
        // nine that PickerRules::cardFill() looks for.
        colours.append(entry.value<QColor>());
    }
    QVariantList fill;
    for (const QColor& colour : PickerRules::cardFill(colours, panelInUse)) {
        // The result has three colours for a full mesh and one otherwise, so QML can tell a
        // gradient from a flat card by the length.
        fill.append(QVariant::fromValue(colour));
    }
    return fill;
}

CardFrameLook ViewRules::cardFrame(bool chosen) const {
    return PickerRules::cardFrame(chosen);
}

QString ViewRules::cardLabel(const QString& name, const QString& about) const {
    return PickerRules::cardLabel(name, about);
}

double ViewRules::nameScale(double naturalWidth, double room) const {
    return PickerRules::nameScale(naturalWidth, room);
}
