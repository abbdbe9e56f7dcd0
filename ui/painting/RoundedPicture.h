#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQmlIntegration>

// A picture from the program's resources filling the item, cut to rounded corners: scaled
// to cover the item, keeping its proportions, and centred. Painted once per size, without an
// offscreen mask pass.
class RoundedPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // A resource path, such as ":/ostrel/images/TorvineLogo.png".
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(
        qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit RoundedPicture(QQuickItem* parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString& source);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void cornerRadiusChanged();

private:
    QString m_source;
    qreal m_cornerRadius = 0;
    QImage m_picture;
    // The picture scaled for the last size painted.
    QImage m_scaled;
};
