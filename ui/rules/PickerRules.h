#pragma once

#include "CardFrameLook.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <themes/OstrelTheme.h>

// How the theme picker groups and draws the themes, as plain functions of theme values.
namespace PickerRules {

// The collections the picker lists, in the order it lists them. A theme of any other
// collection, even one that differs only in letter case, is not shown.
const QStringList& collections();

// One collection that has themes: its title and its themes in the store's order.
struct Section {
    QString name;
    QList<OstrelTheme> themes;

    bool operator==(const Section&) const = default;
};
// The collections that have at least one theme, in the fixed order.
QList<Section> sections(const QList<OstrelTheme>& themes);

// The card grid: as many columns as fit at 132 points or more with 8 between them, sharing
// the width equally; always at least one.
inline constexpr double cardMinimumWidth = 132;
inline constexpr double cardSpacing = 8;
int gridColumns(double width);
double cardWidth(double width);

// One line of the lazily built theme list: a collection title or a row of cards, with the
// space to leave above it (12 between the list's parts, 8 between the rows of one grid).
struct ListRow {
    QString title;
    // Indices into the section's themes; empty for a title line.
    QList<int> cards;
    int section = 0;
    double gapAbove = 0;

    bool operator==(const ListRow&) const = default;
};
QList<ListRow> listRows(const QList<Section>& sections, int columns);

// The fill of a card: a theme whose backdrop mesh is the full 3 × 3 shows its top-left, centre
// and bottom-right colours as a diagonal gradient; any other mesh gives a flat card in the
// panel colour of the theme in use.
QList<QColor> cardFill(const QList<QColor>& mesh, const QColor& panelInUse);

// The chosen card wears a thick accent border and glows; the others a faint white edge.
CardFrameLook cardFrame(bool chosen);

// How much a card's name is shrunk to fit its room: not at all when it fits, else just enough,
// but never below 70 % of its size; past that the name is cut off instead.
inline constexpr double nameSmallestScale = 0.7;
double nameScale(double naturalWidth, double room);

// What a screen reader says for a card.
QString cardLabel(const QString& name, const QString& about);

} // namespace PickerRules
