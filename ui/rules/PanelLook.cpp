/*
 * Decides colours, words and geometry for the panel pieces from the arguments alone, with no
 * stored state, so equal input gives equal output. Cases without a rule of their own end in a
 * plain fallback: no colour, no word, an unlit cell or the empty outline.
 */
#include "PanelLook.h"

namespace PanelLook {

namespace {
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}
} // namespace

QList<QColor> panelColors(const std::optional<QList<QColor>>& gradient, const QColor& panel) {
    if (gradient) {
        return *gradient;
    }
    return {panel, panel};
}

QColor embossedShadow(bool onPanel, double caseTopLightness) {
    // A lightness of exactly 0.5 counts as light and gets the white shadow, here and in
    // titleShadow.
    if (onPanel || caseTopLightness < 0.5) {
        return withAlpha(Qt::black, 0.8);
    }
    return withAlpha(Qt::white, 0.5);
}

QColor titleShadow(double caseTopLightness) {
    return caseTopLightness < 0.5 ? withAlpha(Qt::black, 0.6) : withAlpha(Qt::white, 0.5);
}

std::optional<QColor> lampColour(ItemStatus::Case status, const QList<QColor>& trackColors,
                                 const QColor& accent) {
    switch (status) {
    case ItemStatus::Case::UpToDate:
    case ItemStatus::Case::FromAppStore:
        // Index 3 needs at least four colours; a list of three falls back to the accent.
        return trackColors.size() > 3 ? trackColors.at(3) : accent;
    case ItemStatus::Case::Update:
        return accent;
    case ItemStatus::Case::NotInstalled:
        return std::nullopt;
    }
    // Reached only by a value outside the enumerators; the lamp then stays dark.
    return std::nullopt;
}

QString lampWord(ItemStatus::Case status) {
    switch (status) {
    case ItemStatus::Case::UpToDate:
        return QStringLiteral("UP TO DATE");
    case ItemStatus::Case::Update:
        return QStringLiteral("UPDATE");
    case ItemStatus::Case::FromAppStore:
        return QStringLiteral("ON THE APP STORE");
    case ItemStatus::Case::NotInstalled:
        return QStringLiteral("NOT INSTALLED");
    }
    return {};
}

// The match is exact and case-sensitive, and unknown text is drawn like a missing shape.
Drawing drawingFor(const std::optional<QString>& shape) {
    if (!shape) {
        return Drawing::emptyOutline;
    }
    if (*shape == u"glimra") {
        return Drawing::dotGrid;
    }
    if (*shape == u"pack") {
        return Drawing::cartridge;
    }
    if (*shape == u"torvine") {
        return Drawing::logoTile;
    }
    return Drawing::emptyOutline;
}

bool dotLit(int cell) {
    // Row by row this lights columns 0 and 3, then 1, then 0 and 2, then 3; a cell outside 0 to 15
    // is unlit.
    switch (cell) {
    case 0:
    case 3:
    case 5:
    case 8:
    case 10:
    case 15:
        return true;
    default:
        return false;
    }
}

TileGeometry logoTile(double width, double height) {
    // The shorter dimension sets the side, and a negative one is clamped to 0. A space of 100 by
    // 60 gives side 60, offsets 20 and 0, and a corner radius of 13.5.
    const double side = std::max(0.0, std::min(width, height));
    return {(width - side) / 2, (height - side) / 2, side, 0.225 * side};
}

KeyGeometry keyGeometry(double height, double depth, bool pressed) {
    const double press = pressed ? depth - 1 : 0;
    // A released key 40 high and 5 deep has its cap from 0 to 35 and its base from 1 to 40, so 5
    // of the base show below the cap. The base ignores pressing.
    return {press, height - (depth - press), 1, height - 1};
}

} // namespace PanelLook
