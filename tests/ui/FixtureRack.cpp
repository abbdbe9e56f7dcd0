/*
 * Keeps the rack state that a test sets and tells the views when it changes. Most setters compare
 * first and signal only a real difference. Rows, ticks and the own entry live in the selection,
 * whose signals the constructor passes on as the rack's own.
 */
#include "FixtureRack.h"

FixtureRack::FixtureRack(QObject* parent)
    : RackInterface(parent), m_selection([this] { return m_mustMove; }) {
    connect(&m_selection, &RackSelection::itemsChanged, this, &FixtureRack::itemsChanged);
    connect(&m_selection, &RackSelection::tickedChanged, this, &FixtureRack::tickedChanged);
    connect(&m_selection, &RackSelection::ostrelChanged, this, &FixtureRack::ostrelChanged);
    connect(&m_selection, &RackSelection::queueChanged, this, &FixtureRack::queueChanged);
}

void FixtureRack::setPhaseKind(PhaseKind kind, const QString& offlineText) {
    // The text is dropped for other phases before comparing, so setting Ready twice with different
    // texts signals at most once.
    const QString text = kind == Offline ? offlineText : QString();
    if (m_phase != kind || m_offlineText != text) {
        m_phase = kind;
        m_offlineText = text;
        emit phaseChanged();
    }
}

void FixtureRack::setComing(const QList<ComingItem>& coming) {
    if (m_coming != coming) {
        m_coming = coming;
        emit comingChanged();
    }
}

void FixtureRack::setProgress(double progress) {
    // Numeric inequality, so a NaN always counts as a change.
    if (progress != m_progress) {
        m_progress = progress;
        emit progressChanged();
    }
}

void FixtureRack::setMessage(const QString& message) {
    if (m_message != message) {
        m_message = message;
        emit messageChanged();
    }
}

void FixtureRack::setHostWarning(const QString& name) {
    if (m_hostWarning != name) {
        m_hostWarning = name;
        emit hostWarningChanged();
    }
}

void FixtureRack::showNotice(const QString& title, const QString& text) {
    const RackNotice notice{title, text};
    // An absent notice differs from any notice, even one with empty texts, so the first one shown
    // always signals.
    if (m_notice != notice) {
        m_notice = notice;
        emit noticeChanged();
    }
}

void FixtureRack::clearNotice() {
    if (m_notice) {
        m_notice.reset();
        emit noticeChanged();
    }
}

QList<ComingRow> FixtureRack::comingRows() const {
    return ComingRow::of(m_coming);
}

void FixtureRack::setQueue(int count, qint64 bytes) {
    // From now on both numbers come from here and no longer from the selection, even when its rows
    // or ticks change.
    m_queue = std::pair(count, bytes);
    emit queueChanged();
}

int FixtureRack::queueCount() const {
    return m_queue ? m_queue->first : static_cast<int>(m_selection.queue().size());
}

std::int64_t FixtureRack::queueBytes() const {
    return m_queue ? m_queue->second : m_selection.queueBytes();
}

void FixtureRack::toggle(const QString& id) {
    // The call is recorded before the phase is checked, so a test also sees presses that change no
    // tick.
    toggled.append(id);
    if (m_phase == Ready) {
        m_selection.toggle(id);
    }
}

void FixtureRack::setMustMove(bool mustMove) {
    if (m_mustMove != mustMove) {
        m_mustMove = mustMove;
        // The selection reads this flag through a callback and isn't told of the change, so the
        // signal is sent from here.
        emit ostrelChanged();
    }
}
