/*
 * Paints rounded shapes with fading edges straight into an image's pixels, without QPainter. For
 * each pixel, paint measures how far its centre lies inside the outline, coverage turns that depth
 * into a share of the colour, and the result is blended over what is already there. Later shapes
 * therefore cover earlier ones, and the order of calls matters. All lengths are in pixels of the
 * image.
 */
#include "SoftPicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Standard normal distribution function.
double normal(double x) {
    return 0.5 * (1 + std::erf(x / std::numbers::sqrt2));
}

// Signed distance from p to the outline of a rounded rectangle centred at the origin with
// the given half size: negative inside.
double outlineDistance(double px, double py, double halfWidth, double halfHeight, double radius) {
    // Measures from the centre of the corner's arc, using symmetry to treat just one quarter. With
    // half sizes 10 and radius 4, the point (10, 0) gives 4 - 4 = 0, on the outline, and the
    // centre gives -6 - 4 = -10.
    const double qx = std::abs(px) - (halfWidth - radius);
    const double qy = std::abs(py) - (halfHeight - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

} // namespace

namespace SoftPicture {

double coverage(double inset, double softness) {
    if (softness <= 0) {
        return inset >= 0 ? 1.0 : 0.0;
    }
    // A blurred edge between two standard deviations outside and two inside, stretched so
    // that it starts at nothing and ends at full colour.
    const double t = std::clamp(inset / softness, 0.0, 1.0);
    // About 0.023, the tail cut off at each end. Halfway through the fade, t is 0.5 and the share
    // is exactly one half.
    const double low = normal(-2);
    return (normal(4 * t - 2) - low) / (normal(2) - low);
}

void paint(QImage& image, const Shape& shape) {
    const QRectF frame = shape.frame.normalized();
    // Images of another format are left untouched, since the blending below reads and writes
    // premultiplied 32-bit pixels.
    if (frame.isEmpty() || shape.color.alpha() == 0 ||
        image.format() != QImage::Format_ARGB32_Premultiplied) {
        return;
    }
    const double halfWidth = frame.width() / 2;
    const double halfHeight = frame.height() / 2;
    const double radius = std::clamp<double>(shape.radius, 0, std::min(halfWidth, halfHeight));
    // The centre lies half the shorter side deep, so with this limit the fade still reaches full
    // colour there.
    const double softness = std::clamp<double>(shape.softness, 0, std::min(halfWidth, halfHeight));
    const QColor rgb = shape.color.toRgb();
    const double alpha = rgb.alphaF();
    const double red = rgb.redF() * alpha;
    const double green = rgb.greenF() * alpha;
    const double blue = rgb.blueF() * alpha;

    // Cropping to the image lets a shape hang over its border without writing outside the pixels;
    // right and bottom are exclusive.
    const int left = std::max(0, int(std::floor(frame.left())));
    const int top = std::max(0, int(std::floor(frame.top())));
    const int right = std::min(image.width(), int(std::ceil(frame.right())));
    const int bottom = std::min(image.height(), int(std::ceil(frame.bottom())));
    const QPointF centre = frame.center();
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = left; x < right; ++x) {
            // The half steps to the pixel's centre, and the sign is turned so that inside counts
            // as positive.
            const double inset = -outlineDistance(x + 0.5 - centre.x(), y + 0.5 - centre.y(),
                                                  halfWidth, halfHeight, radius);
            const double share = coverage(inset, softness);
            if (share <= 0) {
                continue;
            }
            // Source over, premultiplied.
            const QRgb under = line[x];
            const double sourceAlpha = alpha * share;
            const double keep = 1 - sourceAlpha;
            const auto mix = [keep](double source, int below) {
                // The source runs from 0 to 1 and the pixel below from 0 to 255. Opaque white at
                // share 0.5 over a clear pixel gives 127.5, rounded to 128 in all four channels.
                return int(std::lround(std::clamp(source * 255 + below * keep, 0.0, 255.0)));
            };
            line[x] = qRgba(mix(red * share, qRed(under)), mix(green * share, qGreen(under)),
                            mix(blue * share, qBlue(under)), mix(sourceAlpha, qAlpha(under)));
        }
    }
}

QImage blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and paint blends with whatever it finds.
    image.fill(Qt::transparent);
    return image;
}

} // namespace SoftPicture
