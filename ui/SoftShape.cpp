#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <ui/SoftShape.h>

namespace {

// Outlines from the frame's edge inwards, with the share of the colour each carries: the
// steps of a Gaussian blur's edge between two standard deviations out and two in.
struct Ring {
    double inset; // fraction of the softness
    double alpha;
};
constexpr std::array<Ring, 5> rings{
    {{0.0, 0.0}, {0.25, 0.16}, {0.5, 0.5}, {0.75, 0.84}, {1.0, 1.0}}};
constexpr int cornerSteps = 6;
constexpr int outlinePoints = 4 * (cornerSteps + 1);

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
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QSGNode* SoftShape::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    const double w = width();
    const double h = height();
    if (w <= 0 || h <= 0 || m_color.alpha() == 0) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<QSGGeometryNode*>(old);
    if (node == nullptr) {
        node = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(),
                                         rings.size() * outlinePoints + 1,
                                         (rings.size() - 1) * outlinePoints * 6 + outlinePoints * 3,
                                         QSGGeometry::UnsignedShortType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);

        // The bands between neighbouring outlines, then a fan from the centre.
        quint16* index = geometry->indexDataAsUShort();
        for (int ring = 0; ring + 1 < int(rings.size()); ++ring) {
            for (int i = 0; i < outlinePoints; ++i) {
                const int next = (i + 1) % outlinePoints;
                const auto a = quint16(ring * outlinePoints + i);
                const auto b = quint16(ring * outlinePoints + next);
                const auto c = quint16((ring + 1) * outlinePoints + i);
                const auto d = quint16((ring + 1) * outlinePoints + next);
                *index++ = a;
                *index++ = b;
                *index++ = c;
                *index++ = b;
                *index++ = d;
                *index++ = c;
            }
        }
        const auto centre = quint16(rings.size() * outlinePoints);
        const int inner = (int(rings.size()) - 1) * outlinePoints;
        for (int i = 0; i < outlinePoints; ++i) {
            *index++ = centre;
            *index++ = quint16(inner + i);
            *index++ = quint16(inner + (i + 1) % outlinePoints);
        }
    }

    QSGGeometry* geometry = node->geometry();
    auto* vertex = geometry->vertexDataAsColoredPoint2D();
    const double softness = std::clamp<double>(m_softness, 0, std::min(w, h) / 2);
    const double outerRadius = std::clamp<double>(m_radius, 0, std::min(w, h) / 2);
    const QColor colour = m_color.toRgb();
    const auto channel = [](double value) {
        return static_cast<uchar>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
    };
    for (const Ring& ring : rings) {
        const double inset = ring.inset * softness;
        const double radius = std::max(0.0, outerRadius - inset);
        const double left = inset + radius;
        const double right = w - inset - radius;
        const double top = inset + radius;
        const double bottom = h - inset - radius;
        // Premultiplied, as the material expects.
        const double alpha = colour.alphaF() * ring.alpha;
        const uchar r = channel(colour.redF() * alpha);
        const uchar g = channel(colour.greenF() * alpha);
        const uchar b = channel(colour.blueF() * alpha);
        const uchar a = channel(alpha);
        // Corners clockwise from the top right, each swept a quarter turn.
        const std::array<QPointF, 4> centres{QPointF(right, top), QPointF(right, bottom),
                                             QPointF(left, bottom), QPointF(left, top)};
        for (int corner = 0; corner < 4; ++corner) {
            for (int step = 0; step <= cornerSteps; ++step) {
                const double angle =
                    (corner - 1 + double(step) / cornerSteps) * std::numbers::pi / 2;
                const QPointF at = centres[std::size_t(corner)] +
                                   QPointF(std::cos(angle), std::sin(angle)) * radius;
                (vertex++)->set(float(at.x()), float(at.y()), r, g, b, a);
            }
        }
    }
    const double alpha = colour.alphaF();
    vertex->set(float(w / 2), float(h / 2), channel(colour.redF() * alpha),
                channel(colour.greenF() * alpha), channel(colour.blueF() * alpha), channel(alpha));
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
