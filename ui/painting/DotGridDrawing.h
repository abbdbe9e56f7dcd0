#pragma once

#include "WindowPictures.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration>

// Four rows of four dots, centred in the item: the lit ones (PanelLook::dotLit) in
// `litColor` with a soft glow around them, the others in `darkColor`. One node for all
// sixteen dots and their glows, and one picture for all the grids of a window, as a product
// row has one of these and a list has many rows.
class DotGridDrawing : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor litColor READ litColor WRITE setLitColor NOTIFY litColorChanged)
    Q_PROPERTY(QColor darkColor READ darkColor WRITE setDarkColor NOTIFY darkColorChanged)
    Q_PROPERTY(QColor glowColor READ glowColor WRITE setGlowColor NOTIFY glowColorChanged)

public:
    explicit DotGridDrawing(QQuickItem* parent = nullptr);

    QColor litColor() const { return m_litColor; }
    void setLitColor(const QColor& color);
    QColor darkColor() const { return m_darkColor; }
    void setDarkColor(const QColor& color);
    QColor glowColor() const { return m_glowColor; }
    void setGlowColor(const QColor& color);

signals:
    void litColorChanged();
    void darkColorChanged();
    void glowColorChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QColor m_litColor;
    QColor m_darkColor;
    QColor m_glowColor;
    QPointer<WindowPictures> m_pictures;
};
