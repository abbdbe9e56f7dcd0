#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

// How a tick key is drawn and read, as QML takes it from ViewRules::tickLook.
class TickKeyLook {
    Q_GADGET
    QML_VALUE_TYPE(tickKeyLook)

    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(bool lit MEMBER lit)
    // The key's face is the key-light colour; otherwise the knob-cap colour.
    Q_PROPERTY(bool keyLight MEMBER keyLight)
    // Opacity of the ring mark (unused when lit) and of the whole key.
    Q_PROPERTY(double ringOpacity MEMBER ringOpacity)
    Q_PROPERTY(double opacity MEMBER opacity)
    // What a screen reader says after the key's name.
    Q_PROPERTY(QString value MEMBER value)

public:
    bool enabled = false;
    bool lit = false;
    bool keyLight = false;
    double ringOpacity = 0;
    double opacity = 0;
    QString value;

    bool operator==(const TickKeyLook&) const = default;
};
