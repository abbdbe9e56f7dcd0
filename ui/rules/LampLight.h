#pragma once

#include <QColor>
#include <QObject>
#include <QtQmlIntegration>

// A status lamp's light, as QML takes it from Look::lampLight: lit in a colour, or dark.
class LampLight {
    Q_GADGET
    QML_VALUE_TYPE(lampLight)

    Q_PROPERTY(bool lit MEMBER lit)
    // The lamp's colour; invalid when it is dark.
    Q_PROPERTY(QColor colour MEMBER colour)

public:
    bool lit = false;
    QColor colour;

    bool operator==(const LampLight&) const = default;
};
