#pragma once

#include "WindowPictures.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQmlIntegration>

// The metal plate behind a panel: a diagonal gradient through the given colours, an edge
// border, a soft bevel darker at the top and lighter at the bottom, and a faint hairline.
// Plates of the same size and colours in one window share one drawn picture.
class PlateDrawing : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY colorsChanged)
    Q_PROPERTY(QColor edge READ edge WRITE setEdge NOTIFY edgeChanged)
    Q_PROPERTY(
        qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit PlateDrawing(QQuickItem* parent = nullptr);

    QVariantList colors() const { return m_colors; }
    void setColors(const QVariantList& colors);
    QColor edge() const { return m_edge; }
    void setEdge(const QColor& edge);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

signals:
    void colorsChanged();
    void edgeChanged();
    void cornerRadiusChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QVariantList m_colors;
    QColor m_edge;
    qreal m_cornerRadius = 12;
    QPointer<WindowPictures> m_pictures;
};
