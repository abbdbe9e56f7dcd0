#pragma once

#include "WindowPictures.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration>

// A rounded rectangle filling its frame whose edge fades out: full colour from `softness`
// inside the frame, nothing at the frame's edge, with the bell-shaped fall-off of a blur.
// Equal shapes in a window share one small picture, so a long list can carry hundreds of
// them without an offscreen pass each; the panels use it for the shadows under keys and the
// glows of lamps and tiles.
class SoftShape : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Corner radius of the frame's outline; the fade follows it inwards.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Width of the fading band along the edge.
    Q_PROPERTY(qreal softness READ softness WRITE setSoftness NOTIFY softnessChanged)

public:
    explicit SoftShape(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal softness() const { return m_softness; }
    void setSoftness(qreal softness);

signals:
    void colorChanged();
    void radiusChanged();
    void softnessChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QColor m_color = Qt::black;
    qreal m_radius = 0;
    qreal m_softness = 2;
    QPointer<WindowPictures> m_pictures;
};
