/*
 * Draws a grid of round dots into an image and shows it through one scene graph node. Setters and
 * size changes only request an update; updatePaintNode then gathers scale and colours into a
 * DotGridLook, which serves both as the key of the window's shared pictures and as the input of
 * drawDots. Anything new that varies the drawing between items has to join that look, or items
 * would share a wrong picture.
 */
#include "DotGridDrawing.h"

#include "SoftPicture.h"

#include <QQuickWindow>
#include <cmath>
#include <ui/rules/PanelLook.h>

namespace {

constexpr int columns = 4;
constexpr int cells = 16;
constexpr double dot = 7;
constexpr double gap = 3;
constexpr double glowReach = 2.5;
constexpr double glowSoftness = 3.5;
// A crisp dot still fades over its outermost pixel, as any antialiased edge does.
constexpr double edge = 1;
// Four dots of 7 and three gaps of 3 make 37 points.
constexpr double side = columns * dot + (columns - 1) * gap;

// The picture holds the dots and their glows, centred, in whole pixels.
int pictureSide(qreal scale) {
    // With the glow's reach on both sides this is 42 points: 42 pixels at scale 1, and 52.5
    // rounded up to 53 at scale 1.25.
    return int(std::ceil((side + 2 * glowReach) * scale));
}

QImage drawDots(const DotGridLook& look) {
    const qreal scale = look.scale;
    const int pixels = pictureSide(scale);
    QImage picture = SoftPicture::blank(QSize(pixels, pixels));
    // Centring in the rounded-up picture splits the spare fraction evenly: the margin is 2.5
    // points at scale 1 and 2.7 at 1.25, never less than the glow needs.
    const double origin = (pixels / scale - side) / 2;
    const auto cellFrame = [origin](int cell) {
        // Cells fill the grid row by row.
        const int column = cell % columns;
        const int row = cell / columns;
        return QRectF(origin + column * (dot + gap), origin + row * (dot + gap), dot, dot);
    };
    const auto paint = [&picture, scale](const QRectF& frame, qreal softness, const QColor& color) {
        // Frames are in points up to here, while SoftPicture works in pixels. A radius of half the
        // width makes the shape a circle.
        const QRectF pixelFrame(frame.topLeft() * scale, frame.size() * scale);
        SoftPicture::paint(picture, {pixelFrame, pixelFrame.width() / 2, softness * scale, color});
    };
    // The glows first, so that every dot lies on top of its neighbours' glows.
    for (int cell = 0; cell < cells; ++cell) {
        if (PanelLook::dotLit(cell)) {
            paint(cellFrame(cell).adjusted(-glowReach, -glowReach, glowReach, glowReach),
                  glowSoftness, look.glow);
        }
    }
    for (int cell = 0; cell < cells; ++cell) {
        // The frame grows by half the fade on each side, so the half-covered line falls on the
        // dot's true outline.
        paint(cellFrame(cell).adjusted(-edge / 2, -edge / 2, edge / 2, edge / 2), edge,
              PanelLook::dotLit(cell) ? look.lit : look.dark);
    }
    return picture;
}

} // namespace

DotGridDrawing::DotGridDrawing(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

void DotGridDrawing::setLitColor(const QColor& color) {
    if (m_litColor == color) {
        return;
    }
    m_litColor = color;
    emit litColorChanged();
    update();
}

void DotGridDrawing::setDarkColor(const QColor& color) {
    if (m_darkColor == color) {
        return;
    }
    m_darkColor = color;
    emit darkColorChanged();
    update();
}

void DotGridDrawing::setGlowColor(const QColor& color) {
    if (m_glowColor == color) {
        return;
    }
    m_glowColor = color;
    emit glowColorChanged();
    update();
}

void DotGridDrawing::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

void DotGridDrawing::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        m_pictures = WindowPictures::of(value.window);
    }
}

QSGNode* DotGridDrawing::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    const DotGridLook look{window()->effectiveDevicePixelRatio(), m_litColor, m_darkColor,
                           m_glowColor};
    // Converting the whole pixels back to points keeps one picture pixel on one device pixel in
    // size. The item's own size only moves the centre, so grids in items of different sizes still
    // share a picture.
    const QSizeF covered = QSizeF(pictureSide(look.scale), pictureSide(look.scale)) / look.scale;
    const QPointF centre(width() / 2, height() / 2);
    const QRectF rect(centre - QPointF(covered.width() / 2, covered.height() / 2), covered);
    return pictureNode(old, window(), m_pictures ? &m_pictures->dotGrids : nullptr, look, rect,
                       drawDots);
}
