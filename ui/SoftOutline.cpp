/*
 * Builds a soft-edged rounded rectangle from five nested outlines and a centre point. The index
 * part of write joins neighbouring outlines into bands and fills the innermost with a fan; the
 * vertex part then places the points in the very order those indices assume. Callers size their
 * geometry with vertexCount and indexCount, which depend only on the constants here, so every
 * shape takes the same room whatever its size, radius or softness.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <ui/SoftOutline.h>

namespace {

// Outlines from the frame's edge inwards, with the share of the colour each carries: the
// steps of a Gaussian blur's edge between two standard deviations out and two in.
struct Ring {
    double inset; // fraction of the softness
    double alpha;
};
// Ordered from the outside in: write takes the last ring as the rim of the solid middle, so that
// one has to carry the full colour.
constexpr std::array<Ring, 5> rings{
    {{0.0, 0.0}, {0.25, 0.16}, {0.5, 0.5}, {0.75, 0.84}, {1.0, 1.0}}};
constexpr int ringCount = int(rings.size());
constexpr int cornerSteps = 6;
// Six steps need seven points a corner, 15 degrees apart, which makes 28 points an outline.
constexpr int outlinePoints = 4 * (cornerSteps + 1);

uchar channel(double value) {
    return static_cast<uchar>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

} // namespace

namespace SoftOutline {

// 5 * 28 + 1 = 141.
int vertexCount() {
    return ringCount * outlinePoints + 1;
}

// Four bands of 28 quads at six indices, plus 28 fan triangles: 672 + 84 = 756.
int indexCount() {
    return (ringCount - 1) * outlinePoints * 6 + outlinePoints * 3;
}

// The frame's sides must not be negative, as std::clamp needs an upper bound of at least zero.
// Indices are 16 bits wide, so the shape's last vertex, first + 140, has to stay within 65535.
void write(QSGGeometry::ColoredPoint2D*& vertex, quint16*& index, int first, const QRectF& frame,
           qreal radius, qreal softness, const QColor& colour) {
    // The bands between neighbouring outlines, then a fan from the centre.
    for (int ring = 0; ring + 1 < ringCount; ++ring) {
        for (int i = 0; i < outlinePoints; ++i) {
            // The last point joins back to the first, closing the outline.
            const int next = (i + 1) % outlinePoints;
            const auto a = quint16(first + ring * outlinePoints + i);
            const auto b = quint16(first + ring * outlinePoints + next);
            const auto c = quint16(first + (ring + 1) * outlinePoints + i);
            const auto d = quint16(first + (ring + 1) * outlinePoints + next);
            // Two triangles that share the diagonal from b to c.
            for (const quint16 corner : {a, b, c, b, d, c}) {
                *index++ = corner;
            }
        }
    }
    const auto centre = quint16(first + ringCount * outlinePoints);
    const int inner = first + (ringCount - 1) * outlinePoints;
    for (int i = 0; i < outlinePoints; ++i) {
        *index++ = centre;
        *index++ = quint16(inner + i);
        *index++ = quint16(inner + (i + 1) % outlinePoints);
    }

    const double w = frame.width();
    const double h = frame.height();
    // Keeps the innermost outline from crossing itself: a 12 wide square fades over 6 at most.
    const double fade = std::clamp<double>(softness, 0, std::min(w, h) / 2);
    const double outerRadius = std::clamp<double>(radius, 0, std::min(w, h) / 2);
    const QColor rgb = colour.toRgb();
    for (const Ring& ring : rings) {
        const double inset = ring.inset * fade;
        // The radius shrinks with the inset, so the outlines stay concentric: radius 6 at inset
        // 1.75 leaves 4.25. Once it reaches zero the corner is square and its seven points
        // coincide, which keeps the vertex count fixed.
        const double r = std::max(0.0, outerRadius - inset);
        const double left = frame.x() + inset + r;
        const double right = frame.x() + w - inset - r;
        const double top = frame.y() + inset + r;
        const double bottom = frame.y() + h - inset - r;
        // Premultiplied, as the material expects.
        const double alpha = rgb.alphaF() * ring.alpha;
        const uchar red = channel(rgb.redF() * alpha);
        const uchar green = channel(rgb.greenF() * alpha);
        const uchar blue = channel(rgb.blueF() * alpha);
        const uchar opacity = channel(alpha);
        // Corners clockwise from the top right, each swept a quarter turn.
        const std::array<QPointF, 4> centres{QPointF(right, top), QPointF(right, bottom),
                                             QPointF(left, bottom), QPointF(left, top)};
        for (int corner = 0; corner < 4; ++corner) {
            for (int step = 0; step <= cornerSteps; ++step) {
                // With y pointing down, corner 0 runs from -90 degrees, straight up, to 0,
                // straight right.
                const double angle =
                    (corner - 1 + double(step) / cornerSteps) * std::numbers::pi / 2;
                const QPointF at =
                    centres[std::size_t(corner)] + QPointF(std::cos(angle), std::sin(angle)) * r;
                (vertex++)->set(float(at.x()), float(at.y()), red, green, blue, opacity);
            }
        }
    }
    // The same strength as the innermost ring, so the middle is one even colour.
    const double alpha = rgb.alphaF();
    (vertex++)->set(float(frame.center().x()), float(frame.center().y()),
                    channel(rgb.redF() * alpha), channel(rgb.greenF() * alpha),
                    channel(rgb.blueF() * alpha), channel(alpha));
}

} // namespace SoftOutline
