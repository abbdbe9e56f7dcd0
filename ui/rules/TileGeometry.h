#pragma once

#include <QObject>
#include <QtQmlIntegration>

// Where a logo tile sits in the space it is given: a centred square with rounded corners.
class TileGeometry {
    Q_GADGET
    QML_VALUE_TYPE(tileGeometry)

    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double side MEMBER side)
    Q_PROPERTY(double cornerRadius MEMBER cornerRadius)

public:
    double x = 0;
    double y = 0;
    double side = 0;
    double cornerRadius = 0;

    bool operator==(const TileGeometry&) const = default;
};
