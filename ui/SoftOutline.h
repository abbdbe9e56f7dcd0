#pragma once

#include <QColor>
#include <QRectF>
#include <QSGGeometry>

// The geometry of a rounded rectangle whose edge fades out like a blurred one: full colour
// from `softness` inside the frame, nothing at the frame's edge. Plain coloured triangles
// (premultiplied vertex colours), so any number of them can share one node and one draw.
namespace SoftOutline {

// Vertices and indices one shape takes.
int vertexCount();
int indexCount();

// Writes one shape at the cursors and moves them past it; `first` is the index of the
// shape's first vertex in the geometry.
void write(QSGGeometry::ColoredPoint2D*& vertex, quint16*& index, int first, const QRectF& frame,
           qreal radius, qreal softness, const QColor& colour);

} // namespace SoftOutline
