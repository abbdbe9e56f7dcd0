#pragma once

#include <QColor>
#include <QSizeF>
#include <QVariantList>

// What the pictures a window shares between equal items depend on. Sizes are in points;
// `scale` is the window's device pixels per point.

// A panel plate.
struct PlateLook {
    QSizeF size;
    qreal scale = 1;
    QVariantList colors;
    QColor edge;
    qreal cornerRadius = 12;

    bool operator==(const PlateLook&) const = default;
};

// A rounded shape whose edge fades out: a key's shadow, a lamp's glow.
struct SoftLook {
    QSizeF size;
    qreal scale = 1;
    qreal radius = 0;
    qreal softness = 2;
    QColor color;

    bool operator==(const SoftLook&) const = default;
};

// A product's sixteen dots.
struct DotGridLook {
    qreal scale = 1;
    QColor lit;
    QColor dark;
    QColor glow;

    bool operator==(const DotGridLook&) const = default;
};
