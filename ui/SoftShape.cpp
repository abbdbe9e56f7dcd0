/*
 * Draws one rounded rectangle with a blurred-looking edge, filling the whole item. The setters and
 * a change of size only schedule an update; updatePaintNode then has SoftOutline rewrite the
 * vertices in the scene graph node, which is kept from one update to the next.
 */
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <ui/SoftOutline.h>
#include <ui/SoftShape.h>

SoftShape::SoftShape(QQuickItem* parent) : QQuickItem(parent) {
    // Tells Qt Quick to call updatePaintNode; without it the item draws nothing.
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
    // The vertices start at the item's own origin, so moving it leaves them valid.
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QSGNode* SoftShape::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // Nothing to see, so the node goes. Qt Quick passes null as the old node next time, and a new
    // one is built once the shape is visible again.
    if (width() <= 0 || height() <= 0 || m_color.alpha() == 0) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<QSGGeometryNode*>(old);
    if (node == nullptr) {
        node = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(),
                                         SoftOutline::vertexCount(), SoftOutline::indexCount(),
                                         QSGGeometry::UnsignedShortType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setMaterial(new QSGVertexColorMaterial);
        // The node frees its geometry and material when it is deleted.
        node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    }
    QSGGeometry* geometry = node->geometry();
    auto* vertex = geometry->vertexDataAsColoredPoint2D();
    quint16* index = geometry->indexDataAsUShort();
    SoftOutline::write(vertex, index, 0, QRectF(0, 0, width(), height()), m_radius, m_softness,
                       m_color);
    // Vertices changed in place go unnoticed by the renderer unless the node is marked.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
