/*
 * Shows a soft-edged rectangle as a picture in the scene graph. The setters and a change of size
 * only ask for a repaint; the work waits for updatePaintNode, which gathers size, scale, radius,
 * softness and colour into a SoftLook and passes it to pictureNode with drawSoftShape as the
 * painter. The window's shared pictures are looked up when the item enters a scene, ahead of that.
 */
#include "SoftShape.h"

#include "PanelPainting.h"
#include "SoftPicture.h"

#include <QQuickWindow>

namespace {

QImage drawSoftShape(const SoftLook& look) {
    const qreal scale = look.scale;
    QImage picture = SoftPicture::blank(PanelPainting::devicePixels(look.size, scale));
    // SoftPicture measures in image pixels, so each length is scaled: a radius of 6 at scale 2
    // becomes 12.
    SoftPicture::paint(picture, {QRectF(QPointF(0, 0), look.size * scale), look.radius * scale,
                                 look.softness * scale, look.color});
    return picture;
}

} // namespace

SoftShape::SoftShape(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

void SoftShape::setColor(const QColor& color) {
    if (m_color == color) {
        return;
    }
    m_color = color;
    emit colorChanged();
    update();
}

void SoftShape::setRadius(qreal radius) {
    // The comparison is relative, so next to 0 only an exact 0 counts as equal.
    if (qFuzzyCompare(m_radius, radius)) {
        return;
    }
    m_radius = radius;
    emit radiusChanged();
    update();
}

void SoftShape::setSoftness(qreal softness) {
    if (qFuzzyCompare(m_softness, softness)) {
        return;
    }
    m_softness = softness;
    emit softnessChanged();
    update();
}

void SoftShape::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move leaves the picture as it is, so only a new size repaints.
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

void SoftShape::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // The window is null when the item leaves its scene, and of() then returns null, which
        // drops the old window's pictures.
        m_pictures = WindowPictures::of(value.window);
    }
}

QSGNode* SoftShape::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    const QSizeF size(width(), height());
    if (size.isEmpty() || m_color.alpha() == 0) {
        // A node that is not returned has to be deleted here, since the scene graph leaves that to
        // the item.
        delete old;
        return nullptr;
    }
    const qreal scale = window()->effectiveDevicePixelRatio();
    const SoftLook look{size, scale, m_radius, m_softness, m_color};
    // The picture covers whole pixels, a little more than the frame when it is not.
    const QSizeF covered = QSizeF(PanelPainting::devicePixels(size, scale)) / scale;
    return pictureNode(old, window(), m_pictures ? &m_pictures->softShapes : nullptr, look,
                       QRectF(QPointF(0, 0), covered), drawSoftShape);
}
