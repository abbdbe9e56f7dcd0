/*
 * Draws a four by four grid of round dots, centred in the item, with a soft glow behind the lit
 * ones. PanelLook decides which cells are lit, and SoftOutline writes every glow and dot as
 * triangles into one geometry node, so the whole grid shares one material. The setters and a
 * change of size only ask for an update; updatePaintNode then rewrites all the vertices.
 */
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <ui/DotGridDrawing.h>
#include <ui/PanelLook.h>
#include <ui/SoftOutline.h>

namespace {

constexpr int columns = 4;
constexpr int cells = 16;
constexpr double dot = 7;
constexpr double gap = 3;
constexpr double glowReach = 2.5;
constexpr double glowSoftness = 3.5;
// A crisp dot still fades over its outermost pixel, as any antialiased edge does.
constexpr double edge = 1;

} // namespace

DotGridDrawing::DotGridDrawing(QQuickItem* parent) : QQuickItem(parent) {
    // Without this flag Qt Quick never calls updatePaintNode.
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
    // A mere move needs no new vertices, since they are in the item's own coordinates.
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QSGNode* DotGridDrawing::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    int lit = 0;
    for (int cell = 0; cell < cells; ++cell) {
        lit += PanelLook::dotLit(cell) ? 1 : 0;
    }
    // A lit cell takes two shapes, its glow and its dot: five lit cells make 21.
    const int shapes = cells + lit;
    auto* node = static_cast<QSGGeometryNode*>(old);
    if (node == nullptr) {
        node = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(
            QSGGeometry::defaultAttributes_ColoredPoint2D(), shapes * SoftOutline::vertexCount(),
            shapes * SoftOutline::indexCount(), QSGGeometry::UnsignedShortType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    }
    QSGGeometry* geometry = node->geometry();
    auto* vertex = geometry->vertexDataAsColoredPoint2D();
    quint16* index = geometry->indexDataAsUShort();
    int first = 0;

    // Four dots and three gaps: 4 * 7 + 3 * 3 = 37. Cells count row by row, so cell 6 is column 2,
    // row 1, and starts 20 right of and 10 below the origin.
    const double side = columns * dot + (columns - 1) * gap;
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    const auto cellFrame = [&](int cell) {
        return QRectF(origin.x() + (cell % columns) * (dot + gap),
                      origin.y() + (cell / columns) * (dot + gap), dot, dot);
    };
    // The glows first, so that every dot lies on top of its neighbours' glows.
    for (int cell = 0; cell < cells; ++cell) {
        if (PanelLook::dotLit(cell)) {
            // The glow's frame is 7 + 2 * 2.5 = 12 wide, and half its width as radius makes it a
            // circle.
            const QRectF frame =
                cellFrame(cell).adjusted(-glowReach, -glowReach, glowReach, glowReach);
            SoftOutline::write(vertex, index, first, frame, frame.width() / 2, glowSoftness,
                               m_glowColor);
            first += SoftOutline::vertexCount();
        }
    }
    for (int cell = 0; cell < cells; ++cell) {
        // Half the fade lies outside the dot and half inside, so the colour is at half strength
        // exactly on the edge of the 7 wide dot.
        const QRectF frame = cellFrame(cell).adjusted(-edge / 2, -edge / 2, edge / 2, edge / 2);
        SoftOutline::write(vertex, index, first, frame, frame.width() / 2, edge,
                           PanelLook::dotLit(cell) ? m_litColor : m_darkColor);
        first += SoftOutline::vertexCount();
    }
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
