/*
 * Draws a plate as an image and shows it through a scene graph node that shares the texture with
 * equal plates of the window. Property and size changes only request an update; updatePaintNode
 * then packs size, scale, colours, edge and radius into a PlateLook, and pictureNode calls
 * drawPlate only when no kept picture matches. drawPlate lays down gradient, edge border, blurred
 * bevel and hairline in that order, each over the last.
 */
#include "PlateDrawing.h"

#include "PanelPainting.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <array>
#include <cmath>

namespace {

using PanelPainting::roundedOutline;

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// A small Gaussian blur (sigma one point) of a premultiplied image, in place: enough to
// soften a three-point stroke into a bevel. Only the band within `reach` pixels of the
// image's border is blurred; the rest must be, and stays, transparent.
void blur(QImage& image, int reach) {
    // The weights add up to 16, the divisor used below. Since all four channels get the same
    // weights and round down, no colour exceeds its alpha and the result stays validly
    // premultiplied.
    constexpr std::array<int, 5> weights{1, 4, 6, 4, 1};
    const int width = image.width();
    const int height = image.height();
    const auto inBand = [&](int x, int y) {
        return x < reach || y < reach || x >= width - reach || y >= height - reach;
    };
    QImage pass(image.size(), image.format());
    // Pixels outside the band are never written, yet the vertical pass reads up to two pixels into
    // them, so they must start out transparent.
    pass.fill(Qt::transparent);
    auto run = [&](const QImage& from, QImage& to, bool horizontal) {
        const auto* source = reinterpret_cast<const QRgb*>(from.constBits());
        // Counted in pixels rather than bytes, because the source is indexed as whole QRgb values.
        const qsizetype stride = from.bytesPerLine() / qsizetype(sizeof(QRgb));
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<QRgb*>(to.scanLine(y));
            for (int x = 0; x < width; ++x) {
                if (!inBand(x, y)) {
                    // Jumps over the clear middle. With width 100 and reach 20, x goes from 20 to
                    // 79 and the loop's increment lands on 80, the first column of the right band.
                    x = width - reach - 1;
                    continue;
                }
                int sum[4] = {0, 0, 0, 0};
                for (int k = -2; k <= 2; ++k) {
                    // Beyond the image's border the nearest pixel is repeated.
                    const int sx = horizontal ? std::clamp(x + k, 0, width - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + k, 0, height - 1);
                    const QRgb px = source[sy * stride + sx];
                    const int slot = k + 2;
                    const int w = weights[static_cast<std::size_t>(slot)];
                    sum[0] += qRed(px) * w;
                    sum[1] += qGreen(px) * w;
                    sum[2] += qBlue(px) * w;
                    sum[3] += qAlpha(px) * w;
                }
                out[x] = qRgba(sum[0] / 16, sum[1] / 16, sum[2] / 16, sum[3] / 16);
            }
        }
    };
    // Blurring across and then down equals one two-dimensional blur at less cost. The second image
    // is needed because a pass that overwrote its own source would read pixels already blurred.
    run(image, pass, true);
    run(pass, image, false);
}

// The plate's picture in device pixels.
QImage drawPlate(const PlateLook& look) {
    const QRectF frame(QPointF(0, 0), look.size);
    const QSize pixels = PanelPainting::devicePixels(look.size, look.scale);
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter work in points while the image holds device pixels.
    picture.setDevicePixelRatio(look.scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = roundedOutline(frame, look.cornerRadius);

    if (!look.colors.isEmpty()) {
        painter.fillPath(outline, PanelPainting::diagonalGradient(frame, look.colors));
    }

    painter.setBrush(Qt::NoBrush);
    // The 1.5 point pen straddles its path, so the path is inset by 0.75 to keep the border inside
    // the plate; the radius shrinks by as much so that the corners stay concentric.
    painter.setPen(QPen(withAlpha(look.edge, 0.9), 1.5));
    painter.drawPath(
        roundedOutline(frame.adjusted(0.75, 0.75, -0.75, -0.75), look.cornerRadius - 0.75));

    // The bevel gets an image of its own, so that the blur leaves the gradient and the border
    // sharp.
    QImage bevel(pixels, QImage::Format_ARGB32_Premultiplied);
    bevel.setDevicePixelRatio(look.scale);
    bevel.fill(Qt::transparent);
    {
        // The block ends this painter before blur touches the image's pixels directly.
        QPainter bevelPainter(&bevel);
        bevelPainter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient shade(0, 0, 0, frame.height());
        shade.setColorAt(0, withAlpha(Qt::black, 0.45));
        shade.setColorAt(0.5, Qt::transparent);
        shade.setColorAt(1, withAlpha(Qt::white, 0.07));
        bevelPainter.setPen(QPen(QBrush(shade), 3));
        bevelPainter.drawPath(
            roundedOutline(frame.adjusted(1.5, 1.5, -1.5, -1.5), look.cornerRadius - 1.5));
    }
    // The stroke stays within three points of the edge, or inside the corners' squares; the
    // blur carries it two pixels further.
    const int reach =
        static_cast<int>(std::ceil((std::max(3.0, look.cornerRadius) + 4) * look.scale)) + 2;
    // Radius 12 at scale 2 gives a band of (12 + 4) * 2 + 2 = 34 pixels.
    blur(bevel, reach);
    painter.save();
    // The blur also spreads outwards, so the bevel is cut at the plate's outline.
    painter.setClipPath(outline);
    painter.drawImage(QPointF(0, 0), bevel);
    painter.restore();

    painter.setPen(QPen(withAlpha(Qt::white, 0.08), 0.7));
    painter.drawPath(outline);
    return picture;
}

} // namespace

PlateDrawing::PlateDrawing(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

void PlateDrawing::setColors(const QVariantList& colors) {
    if (m_colors == colors) {
        return;
    }
    m_colors = colors;
    emit colorsChanged();
    update();
}

void PlateDrawing::setEdge(const QColor& edge) {
    if (m_edge == edge) {
        return;
    }
    m_edge = edge;
    emit edgeChanged();
    update();
}

void PlateDrawing::setCornerRadius(qreal radius) {
    if (qFuzzyCompare(m_cornerRadius, radius)) {
        return;
    }
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void PlateDrawing::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        m_pictures = WindowPictures::of(value.window);
    }
}

void PlateDrawing::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new picture, as the size is the only part of the geometry in the look.
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QSGNode* PlateDrawing::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    const QSizeF size(width(), height());
    const PlateLook look{size, window()->effectiveDevicePixelRatio(), m_colors, m_edge,
                         m_cornerRadius};
    return pictureNode(old, window(), m_pictures ? &m_pictures->plates : nullptr, look,
                       QRectF(QPointF(0, 0), size), drawPlate);
}
