/*
 * Converts the hexadecimal texts of the shared theme into QColor values and lists on each read;
 * nothing is cached, and the theme itself is not changed. Single colours go through colorFromHex()
 * and lists through colorList(), so a text that cannot be read shows as black and raises no error.
 */
#include "QmlTheme.h"

#include <themes/HexColor.h>

namespace {

QVariantList colorList(const QStringList& texts) {
    QVariantList result;
    result.reserve(texts.size());
    // One entry comes out per text, black for an unreadable one, so positions match the source
    // list.
    for (const QString& text : texts)
        result.append(colorFromHex(text));
    return result;
}

} // namespace

QColor QmlTheme::caseTop() const {
    return colorFromHex(m_theme->colors.caseTop);
}
QColor QmlTheme::caseBottom() const {
    return colorFromHex(m_theme->colors.caseBottom);
}
QColor QmlTheme::caseText() const {
    return colorFromHex(m_theme->colors.caseText);
}
QColor QmlTheme::panel() const {
    return colorFromHex(m_theme->colors.panel);
}
QColor QmlTheme::panelEdge() const {
    return colorFromHex(m_theme->colors.panelEdge);
}
QColor QmlTheme::labelText() const {
    return colorFromHex(m_theme->colors.labelText);
}
QColor QmlTheme::keyLight() const {
    return colorFromHex(m_theme->colors.keyLight);
}
QColor QmlTheme::ink() const {
    return colorFromHex(m_theme->colors.ink);
}
QColor QmlTheme::knobCapTop() const {
    return colorFromHex(m_theme->colors.knobCapTop);
}
QColor QmlTheme::knobCapBottom() const {
    return colorFromHex(m_theme->colors.knobCapBottom);
}
QColor QmlTheme::sharedModule() const {
    return colorFromHex(m_theme->colors.sharedModule);
}
QColor QmlTheme::lampOn() const {
    return colorFromHex(m_theme->colors.lampOn);
}
QColor QmlTheme::namePlate() const {
    return colorFromHex(m_theme->colors.namePlate);
}
QColor QmlTheme::namePlateBorder() const {
    return colorFromHex(m_theme->colors.namePlateBorder);
}
QVariantList QmlTheme::trackColors() const {
    return colorList(m_theme->colors.trackColors);
}

QColor QmlTheme::accent() const {
    return colorFromHex(m_theme->palette.accent);
}
QColor QmlTheme::glow() const {
    return colorFromHex(m_theme->palette.glow);
}

QVariantList QmlTheme::panelGradient() const {
    // An absent gradient and an empty one both come out as an empty list here; hasPanelGradient()
    // tells them apart.
    return colorList(m_theme->panelGradient.value_or(QStringList{}));
}

QVariantList QmlTheme::panelColors() const {
    if (m_theme->panelGradient)
        return colorList(*m_theme->panelGradient);
    return colorList({m_theme->colors.panel, m_theme->colors.panel});
}

QVariantList QmlTheme::mesh() const {
    return colorList(m_theme->backdrop.mesh);
}

double QmlTheme::caseTopLightness() const {
    // Worked out from the text on each call: a caseTop of #2E0F50 gives (0.2126 * 46 + 0.7152 * 15
    // + 0.0722 * 80) / 255, about 0.10.
    return lightness(m_theme->colors.caseTop);
}
