#include "FixtureRack.h"

void FixtureRack::setPhaseKind(PhaseKind kind, const QString& offlineText) {
    setPhase(Phase{kind, kind == Offline ? offlineText : QString()});
}

void FixtureRack::setQueue(int count, qint64 bytes) {
    m_queue = std::pair(count, bytes);
    emit queueChanged();
}

void FixtureRack::toggle(const QString& id) {
    toggled.append(id);
    Rack::toggle(id);
}

void FixtureRack::setMustMove(bool mustMove) {
    if (m_mustMove != mustMove) {
        m_mustMove = mustMove;
        emit ostrelChanged();
    }
}
