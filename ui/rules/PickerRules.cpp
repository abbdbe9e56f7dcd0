/*
 * Sorts themes into titled sections, flattens those into the lines of a list, and works out the
 * sizes and looks of the cards. listRows() takes the output of sections() and refers back to it by
 * section and theme index, so its rows are valid only against that same list. cardWidth() asks
 * gridColumns() for the count it divides by. Results depend on the arguments and fixed constants
 * alone.
 */
#include "PickerRules.h"

#include <algorithm>
#include <cmath>

namespace PickerRules {

const QStringList& collections() {
    static const QStringList names{QStringLiteral("CLASSIC"), QStringLiteral("NATURE"),
                                   QStringLiteral("ANIMALS"), QStringLiteral("RETRO-FUTURE"),
                                   QStringLiteral("SPACE")};
    return names;
}

QList<Section> sections(const QList<OstrelTheme>& themes) {
    QList<Section> result;
    for (const QString& name : collections()) {
        Section section{name, {}};
        std::copy_if(themes.begin(), themes.end(), std::back_inserter(section.themes),
                     [&](const OstrelTheme& theme) { return theme.collection == name; });
        // A collection without themes is dropped here, so it leaves no lone title in the list.
        if (!section.themes.isEmpty()) {
            result.append(section);
        }
    }
    return result;
}

int gridColumns(double width) {
    // The added spacing makes up for the gap the last column does not need: width 412 gives 420 /
    // 140 = 3 columns, 411 gives 2.
    const double fit = std::floor((width + cardSpacing) / (cardMinimumWidth + cardSpacing));
    // Converting NaN or infinity to int is undefined, so such widths take one column, as do narrow
    // and negative ones.
    return std::isfinite(fit) && fit > 1 ? static_cast<int>(fit) : 1;
}

double cardWidth(double width) {
    const int columns = gridColumns(width);
    // Width 424 has 3 columns and 2 gaps, so each card gets (424 - 16) / 3 = 136.
    return std::max(0.0, (width - cardSpacing * (columns - 1)) / columns);
}

QList<ListRow> listRows(const QList<Section>& sections, int columns) {
    // A step of zero or less would keep the row loop below from ending.
    columns = std::max(1, columns);
    QList<ListRow> rows;
    for (int s = 0; s < sections.size(); ++s) {
        rows.append({sections[s].name, {}, s, s == 0 ? 0.0 : 12.0});
        const int count = static_cast<int>(sections[s].themes.size());
        for (int first = 0; first < count; first += columns) {
            ListRow row{{}, {}, s, first == 0 ? 12.0 : cardSpacing};
            // The last row may be short: 5 themes in 3 columns give rows 0, 1, 2 and 3, 4.
            for (int i = first; i < std::min(count, first + columns); ++i) {
                row.cards.append(i);
            }
            rows.append(row);
        }
    }
    return rows;
}

QList<QColor> cardFill(const QList<QColor>& mesh, const QColor& panelInUse) {
    if (mesh.size() == 9) {
        return {mesh[0], mesh[4], mesh[8]};
    }
    return {panelInUse};
}

CardFrameLook cardFrame(bool chosen) {
    if (chosen) {
        return {.borderWidth = 2.5, .accentBorder = true, .borderOpacity = 1, .glowOpacity = 0.5};
    }
    return {};
}

double nameScale(double naturalWidth, double room) {
    if (naturalWidth <= room || naturalWidth <= 0) {
        return 1;
    }
    // A name 200 wide gets 0.75 in a room of 150, but 0.7 rather than 0.5 in a room of 100.
    return std::max(nameSmallestScale, room / naturalWidth);
}

QString cardLabel(const QString& name, const QString& about) {
    return name + QStringLiteral(", ") + about.toLower();
}

} // namespace PickerRules
