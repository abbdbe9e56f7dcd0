/*
 * Turns the answers of RowRules, StartBarRules and PickerRules into types a QML view can read:
 * structs become QVariantMap, lists become QVariantList, and plain values pass straight through.
 * The methods decide nothing about looks or wording themselves, and they keep no state between
 * calls, so equal arguments go to the same rule each time. The string keys of the maps are the
 * contract with whoever reads them, so a key renamed here has to be renamed there too.
 */
#include <ostrel/BuildSettings.h>
#include <themes/QmlTheme.h>
#include <themes/ThemeStore.h>
#include <ui/PickerRules.h>
#include <ui/RowRules.h>
#include <ui/StartBarRules.h>
#include <ui/ViewRules.h>

int ViewRules::lampCount() const {
    return StartBarRules::lampCount;
}

QString ViewRules::webDomain() const {
    return QString::fromUtf8(BuildSettings::webDomain);
}

// Takes itemStatus() where tickAvailable and openShown take status(); the two accessors are not
// interchangeable here.
QString ViewRules::versionText(const RackRow& row) const {
    return RowRules::versionText(row.itemStatus(), row.version(), row.size());
}

bool ViewRules::tickAvailable(const RackRow& row, Rack::PhaseKind phase) const {
    return RowRules::tickAvailable(row.status(), phase);
}

// The face enum is flattened to one flag: keyLight is true for that face and false for any other.
// The value entry depends on `on` alone, not on whether the tick is available.
QVariantMap ViewRules::tickLook(bool on, bool available) const {
    const RowRules::TickLook look = RowRules::tickLook(on, available);
    return {{QStringLiteral("enabled"), look.enabled},
            {QStringLiteral("lit"), look.lit},
            {QStringLiteral("keyLight"), look.face == RowRules::TickLook::Face::keyLight},
            {QStringLiteral("ringOpacity"), look.ringOpacity},
            {QStringLiteral("opacity"), look.opacity},
            {QStringLiteral("value"), RowRules::tickValue(on)}};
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
    return RowRules::moreHint(webDomain());
}

QString ViewRules::caption(Rack::PhaseKind phase, const QString& message, int queueCount,
                           qint64 queueBytes) const {
    return StartBarRules::caption(phase, message, queueCount, queueBytes);
}

// Entry i belongs to lamp i, from 0 up. The loop runs to the same constant that lampCount()
// returns, so a view that makes its lamps by that count finds an entry for each.
QVariantList ViewRules::lampsLit(Rack::PhaseKind phase, double progress) const {
    QVariantList lamps;
    for (int i = 0; i < StartBarRules::lampCount; ++i) {
        lamps.append(StartBarRules::lampLit(phase, progress, i));
    }
    return lamps;
}

QVariantMap ViewRules::startKey(Rack::PhaseKind phase, int queueCount) const {
    const StartBarRules::StartKey key = StartBarRules::startKey(phase, queueCount);
    return {{QStringLiteral("label"), key.label},
            {QStringLiteral("keyLight"), key.face == StartBarRules::StartKey::Face::keyLight},
            {QStringLiteral("enabled"), key.enabled},
            {QStringLiteral("stops"), key.stops}};
}

// Works in two steps: the store's themes are grouped into sections, then the sections are broken
// into rows for the given number of columns. Without a store the list is empty.
QVariantList ViewRules::themeList(ThemeStore* store, int columns) const {
    if (store == nullptr) {
        return {};
    }
    const QList<PickerRules::Section> sections = PickerRules::sections(store->themes());
    QVariantList lines;
    for (const PickerRules::ListRow& row : PickerRules::listRows(sections, columns)) {
        QVariantList themes;
        // Card numbers count within the row's own section, not within the store's list: a row with
        // section 1 and cards 2 and 3 shows sections[1].themes[2] and [3]. `sections` must
        // therefore stay unchanged while the rows are read.
        for (int index : row.cards) {
            themes.append(QVariant::fromValue(QmlTheme(sections[row.section].themes[index])));
        }
        lines.append(QVariantMap{{QStringLiteral("title"), row.title},
                                 {QStringLiteral("themes"), themes},
                                 {QStringLiteral("gapAbove"), row.gapAbove}});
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
    // An entry that cannot be read as a colour becomes an invalid QColor but keeps its place, so
    // the rule sees as many colours as the mesh has entries.
    for (const QVariant& entry : mesh) {
        colours.append(entry.value<QColor>());
    }
    QVariantList fill;
    for (const QColor& colour : PickerRules::cardFill(colours, panelInUse)) {
        fill.append(QVariant::fromValue(colour));
    }
    return fill;
}

QVariantMap ViewRules::cardFrame(bool chosen) const {
    const PickerRules::CardFrame frame = PickerRules::cardFrame(chosen);
    return {{QStringLiteral("borderWidth"), frame.borderWidth},
            {QStringLiteral("accentBorder"), frame.accentBorder},
            {QStringLiteral("borderOpacity"), frame.borderOpacity},
            {QStringLiteral("glowOpacity"), frame.glowOpacity}};
}

QString ViewRules::cardLabel(const QString& name, const QString& about) const {
    return PickerRules::cardLabel(name, about);
}

double ViewRules::nameScale(double naturalWidth, double room) const {
    return PickerRules::nameScale(naturalWidth, room);
}
