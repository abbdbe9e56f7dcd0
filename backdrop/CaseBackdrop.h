#pragma once

#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQmlIntegration>
#include <backdrop/CaseFrame.h>
#include <backdrop/CasePainter.h>
#include <optional>
#include <platform/desktop/MotionPreference.h>

// The animated inside of the case, drawn behind everything else. It draws the shared theme
// store's current theme, takes no input (clicks fall through to what is below) and is not
// exposed to accessibility (it has no accessible role). Animated, it redraws every 0.05 s
// from the wall clock; with reduced motion it shows one still frame. It follows the desktop's
// reduce-motion setting while it lives; setting `reduceMotion` overrides it until the next
// change of the setting.
class CaseBackdrop : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    static constexpr int frameInterval = 50; // milliseconds

    explicit CaseBackdrop(QQuickItem* parent = nullptr);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    // The time a frame drawn now shows: seconds since 2001-01-01 00:00:00 UTC, or none
    // when motion is reduced.
    std::optional<double> frameTime() const;

    // Seconds since 2001-01-01 00:00:00 UTC.
    static double secondsSince2001(qint64 millisecondsSinceEpoch);

    void paint(QPainter* painter) override;

signals:
    void reduceMotionChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void updateTimer();

    // Before the flag, which starts from it.
    MotionPreference m_motion;
    bool m_reduceMotion;
    QTimer m_timer;
    CaseFrame m_frame;
    CasePainter m_painter;
};
