#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>
#include <memory>
#include <themes/OstrelTheme.h>

// A theme as the views see it: every colour text already turned into a colour. A value:
// the store hands out a new one whenever its current theme changes. Copies share one
// immutable theme, as the views read the current theme in every colour binding.
class QmlTheme {
    Q_GADGET
    QML_VALUE_TYPE(theme)

    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString about READ about CONSTANT)
    Q_PROPERTY(QString collection READ collection CONSTANT)

    Q_PROPERTY(QColor caseTop READ caseTop CONSTANT)
    Q_PROPERTY(QColor caseBottom READ caseBottom CONSTANT)
    Q_PROPERTY(QColor caseText READ caseText CONSTANT)
    Q_PROPERTY(QColor panel READ panel CONSTANT)
    Q_PROPERTY(QColor panelEdge READ panelEdge CONSTANT)
    Q_PROPERTY(QColor labelText READ labelText CONSTANT)
    Q_PROPERTY(QColor keyLight READ keyLight CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor knobCapTop READ knobCapTop CONSTANT)
    Q_PROPERTY(QColor knobCapBottom READ knobCapBottom CONSTANT)
    Q_PROPERTY(QColor sharedModule READ sharedModule CONSTANT)
    Q_PROPERTY(QColor lampOn READ lampOn CONSTANT)
    Q_PROPERTY(QColor namePlate READ namePlate CONSTANT)
    Q_PROPERTY(QColor namePlateBorder READ namePlateBorder CONSTANT)
    Q_PROPERTY(QVariantList trackColors READ trackColors CONSTANT)

    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor glow READ glow CONSTANT)

    Q_PROPERTY(bool hasPanelGradient READ hasPanelGradient CONSTANT)
    Q_PROPERTY(QVariantList panelGradient READ panelGradient CONSTANT)
    Q_PROPERTY(QVariantList panelColors READ panelColors CONSTANT)
    Q_PROPERTY(QVariantList mesh READ mesh CONSTANT)
    Q_PROPERTY(double caseTopLightness READ caseTopLightness CONSTANT)
    Q_PROPERTY(double glowStrength READ glowStrength CONSTANT)

public:
    QmlTheme() = default;
    explicit QmlTheme(OstrelTheme theme)
        : m_theme(std::make_shared<const OstrelTheme>(std::move(theme))) {}

    const OstrelTheme& theme() const { return *m_theme; }
    bool operator==(const QmlTheme& other) const {
        return m_theme == other.m_theme || *m_theme == *other.m_theme;
    }

    QString id() const { return m_theme->id; }
    QString name() const { return m_theme->name; }
    QString about() const { return m_theme->about; }
    QString collection() const { return m_theme->collection; }

    QColor caseTop() const;
    QColor caseBottom() const;
    QColor caseText() const;
    QColor panel() const;
    QColor panelEdge() const;
    QColor labelText() const;
    QColor keyLight() const;
    QColor ink() const;
    QColor knobCapTop() const;
    QColor knobCapBottom() const;
    QColor sharedModule() const;
    QColor lampOn() const;
    QColor namePlate() const;
    QColor namePlateBorder() const;
    QVariantList trackColors() const;

    QColor accent() const;
    QColor glow() const;

    bool hasPanelGradient() const { return m_theme->panelGradient.has_value(); }
    // The gradient's colours; empty when the theme has none.
    QVariantList panelGradient() const;
    // What a panel plate is filled with: the gradient when the theme has one (even an empty
    // one), otherwise two copies of the panel colour so the plate is flat.
    QVariantList panelColors() const;
    QVariantList mesh() const;
    double caseTopLightness() const;
    double glowStrength() const { return m_theme->glowStrength; }

private:
    std::shared_ptr<const OstrelTheme> m_theme =
        std::make_shared<const OstrelTheme>(OstrelTheme::fallback());
};
