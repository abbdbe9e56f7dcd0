/*
 * Lets QML call the rules in PanelLook and the font names in PanelFonts. Arguments that QML can
 * only pass loosely, such as colour lists and a shape that may be undefined, are turned into typed
 * lists and optionals on the way in. Optionals and the PanelLook drawing enum are turned back into
 * plain values on the way out.
 */
#include "Look.h"

#include <ui/painting/PanelFonts.h>
#include <ui/rules/PanelLook.h>

namespace {

QList<QColor> colours(const QVariantList& list) {
    QList<QColor> result;
    result.reserve(list.size());
    for (const QVariant& entry : list) {
        // An entry that does not convert becomes an invalid colour instead of being skipped, so
        // later entries keep their index, which lampColour relies on.
        result.append(entry.value<QColor>());
    }
    return result;
}

QVariantList variants(const QList<QColor>& list) {
    QVariantList result;
    result.reserve(list.size());
    for (const QColor& colour : list) {
        result.append(QVariant::fromValue(colour));
    }
    return result;
}

} // namespace

QString Look::roundedFamily() const {
    return PanelFonts::rounded();
}

QString Look::monoFamily() const {
    return PanelFonts::mono();
}

QString Look::logoImage() const {
    return QString::fromLatin1(PanelLook::logoImage);
}

QVariantList Look::panelColors(bool hasGradient, const QVariantList& gradient,
                               const QColor& panel) const {
    std::optional<QList<QColor>> list;
    // The flag keeps an empty gradient apart from none: true with an empty list returns an empty
    // list, while false returns the panel colour twice.
    if (hasGradient) {
        list = colours(gradient);
    }
    return variants(PanelLook::panelColors(list, panel));
}

QColor Look::embossedShadow(bool onPanel, double caseTopLightness) const {
    return PanelLook::embossedShadow(onPanel, caseTopLightness);
}

QColor Look::titleShadow(double caseTopLightness) const {
    return PanelLook::titleShadow(caseTopLightness);
}

LampLight Look::lampLight(ItemStatus::Case status, const QVariantList& trackColors,
                          const QColor& accent) const {
    const auto colour = PanelLook::lampColour(status, colours(trackColors), accent);
    // QML cannot read an optional, so a dark lamp becomes lit = false with an invalid colour.
    return {.lit = colour.has_value(), .colour = colour.value_or(QColor())};
}

QString Look::lampWord(ItemStatus::Case status) const {
    return PanelLook::lampWord(status);
}

int Look::drawing(const QVariant& shape) const {
    std::optional<QString> text;
    // Undefined arrives as an invalid variant and null as a null one; both leave the optional
    // empty, which drawingFor answers with the empty outline.
    if (shape.isValid() && !shape.isNull()) {
        text = shape.toString();
    }
    // Translates by name, so the two enums need not share an order; a new drawing needs an entry
    // in both and a case here.
    switch (PanelLook::drawingFor(text)) {
    case PanelLook::Drawing::dotGrid:
        return DotGrid;
    case PanelLook::Drawing::cartridge:
        return Cartridge;
    case PanelLook::Drawing::logoTile:
        return LogoTile;
    case PanelLook::Drawing::emptyOutline:
        break;
    }
    return EmptyOutline;
}

bool Look::dotLit(int cell) const {
    return PanelLook::dotLit(cell);
}

TileGeometry Look::logoTile(double width, double height) const {
    return PanelLook::logoTile(width, height);
}

KeyGeometry Look::keyGeometry(double height, double depth, bool pressed) const {
    return PanelLook::keyGeometry(height, depth, pressed);
}
