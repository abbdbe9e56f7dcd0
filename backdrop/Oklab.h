#pragma once

#include <QRgb>

// A perceptual colour space: equal steps look about equally different, so blends between
// mesh colours stay even instead of dipping through muddy greys.
struct Oklab {
    double L = 0;
    double a = 0;
    double b = 0;

    static Oklab fromRgb(QRgb rgb);
    // Out-of-gamut values are clamped to the nearest displayable channel values.
    QRgb toRgb() const;
};
