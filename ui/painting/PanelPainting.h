#pragma once

#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QVariantList>

// Small pieces the painted panel parts share.
namespace PanelPainting {

// A rounded rectangle whose corner radius is kept between none and half the shorter side.
QPainterPath roundedOutline(const QRectF& frame, qreal radius);

// A gradient from the frame's top-left to its bottom-right corner through `colors` (QColor
// values), evenly spaced.
QLinearGradient diagonalGradient(const QRectF& frame, const QVariantList& colors);

// The whole device pixels a picture of `size` points takes at `scale` pixels per point.
QSize devicePixels(QSizeF size, qreal scale);

} // namespace PanelPainting
