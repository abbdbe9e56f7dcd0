#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

// Rounded rectangles whose edge fades out like a blurred one's, painted pixel by pixel into
// pictures the scene graph shows as textures: the shadows under keys and the glows of lamps
// and dots, without an offscreen pass per item.
namespace SoftPicture {

// Lengths in the image's pixels.
struct Shape {
    QRectF frame;
    qreal radius = 0;
    // Width of the fading band along the frame's edge: full colour this far inside it,
    // nothing at the edge, with the bell-shaped fall-off of a blur between.
    qreal softness = 1;
    QColor color;
};

// How much of the colour a point `inset` pixels inside the frame's outline carries.
double coverage(double inset, double softness);

// Lays the shape over what the image already holds. The image is premultiplied ARGB32.
void paint(QImage& image, const Shape& shape);

// A transparent picture of the given size in pixels, ready for paint.
QImage blank(QSize size);

} // namespace SoftPicture
