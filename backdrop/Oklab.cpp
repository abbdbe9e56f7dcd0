/*
 * Converts 8-bit sRGB colours to Oklab and back. fromRgb() makes the channels linear, mixes them,
 * takes cube roots and mixes again; toRgb() undoes these steps in reverse order.
 */
#include "Oklab.h"

#include <algorithm>
#include <cmath>

namespace {

double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double toEncoded(double c) {
    // Clamping here keeps channel() within 0 to 255; qRgb() keeps only the low eight bits, so 256
    // would wrap to 0.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

int channel(double c) {
    return int(std::lround(toEncoded(c) * 255));
}

} // namespace

Oklab Oklab::fromRgb(QRgb rgb) {
    const double r = toLinear(qRed(rgb) / 255.0);
    const double g = toLinear(qGreen(rgb) / 255.0);
    const double b = toLinear(qBlue(rgb) / 255.0);
    // Each row of factors sums to about 1, so white gives l, m and s of 1, and from them L near 1
    // with a and b near 0.
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Alpha is not carried: fromRgb() ignores it and qRgb() returns an opaque colour.
QRgb Oklab::toRgb() const {
    const double l = L + 0.3963377774 * a + 0.2158037573 * b;
    const double m = L - 0.1055613458 * a - 0.0638541728 * b;
    const double s = L - 0.0894841775 * a - 1.2914855480 * b;
    const double l3 = l * l * l;
    const double m3 = m * m * m;
    const double s3 = s * s * s;
    return qRgb(channel(4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3),
                channel(-1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3),
                channel(-0.0041960863 * l3 - 0.7034186147 * m3 + 1.7076147010 * s3));
}
