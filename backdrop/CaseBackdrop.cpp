/*
 * Runs the backdrop's clock and draws its picture. A timer tick does no drawing itself, it asks
 * for an update; Qt then calls paint, which computes the frame for the current theme and time and
 * hands it to the painter. A theme change or a switch of reduced motion asks for an update too, so
 * the still picture stays current.
 */
#include "CaseBackdrop.h"

#include <QDateTime>
#include <QPainter>
#include <backdrop/CaseDrawing.h>
#include <themes/ThemeStore.h>

CaseBackdrop::CaseBackdrop(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_reduceMotion(m_motion.reducesMotion()) {
    // The desktop's setting is followed while the backdrop is shown.
    connect(&m_motion, &MotionPreference::reducesMotionChanged, this,
            [this] { setReduceMotion(m_motion.reducesMotion()); });
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setOpaquePainting(true);
    m_timer.setInterval(frameInterval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
    connect(ThemeStore::shared(), &ThemeStore::currentChanged, this, [this] { update(); });
    updateTimer();
}

void CaseBackdrop::setReduceMotion(bool reduce) {
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    updateTimer();
    update();
    emit reduceMotionChanged();
}

double CaseBackdrop::secondsSince2001(qint64 millisecondsSinceEpoch) {
    constexpr qint64 epoch2001 = 978'307'200'000; // 2001-01-01 00:00:00 UTC, Unix ms
    // For example, 978'307'201'500 ms gives 1.5 s.
    return double(millisecondsSinceEpoch - epoch2001) / 1000.0;
}

std::optional<double> CaseBackdrop::frameTime() const {
    // Without a time the drawing functions fall back to their fixed still picture.
    if (m_reduceMotion)
        return std::nullopt;
    return secondsSince2001(QDateTime::currentMSecsSinceEpoch());
}

void CaseBackdrop::paint(QPainter* painter) {
    const QSizeF area = size();
    CaseDrawing::frame(m_frame, ThemeStore::shared()->current(), area, frameTime());
    m_painter.paint(*painter, m_frame, area);
}

void CaseBackdrop::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // Both changes alter what updateTimer tests, visibility and window, so it has to run again
    // after them.
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateTimer();
}

void CaseBackdrop::updateTimer() {
    // Only an animated backdrop on screen needs the clock.
    if (!m_reduceMotion && isVisible() && window())
        m_timer.start();
    else
        m_timer.stop();
}
