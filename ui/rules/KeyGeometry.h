#pragma once

#include <QObject>
#include <QtQmlIntegration>

// Where a push key's cap and the base behind it sit in the key's frame, from its top.
class KeyGeometry {
    Q_GADGET
    QML_VALUE_TYPE(keyGeometry)

    Q_PROPERTY(double capTop MEMBER capTop)
    Q_PROPERTY(double capHeight MEMBER capHeight)
    Q_PROPERTY(double baseTop MEMBER baseTop)
    Q_PROPERTY(double baseHeight MEMBER baseHeight)

public:
    double capTop = 0;
    double capHeight = 0;
    double baseTop = 0;
    double baseHeight = 0;

    bool operator==(const KeyGeometry&) const = default;
};
