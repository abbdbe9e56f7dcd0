/*
 * Keeps the inputs QML sets and derives from them what the main window shows. Each setter goes
 * through setInput, which drops an unchanged value and otherwise stores it, announces it and runs
 * recompute. That asks RackViewRules for every answer again and signals just those that differ.
 */
#include <ui/RackViewState.h>

namespace {

RackViewRules::Phase rulesPhase(RackViewState::Phase phase) {
    switch (phase) {
    case RackViewState::Offline:
        return RackViewRules::Phase::offline;
    case RackViewState::Loading:
        return RackViewRules::Phase::loading;
    case RackViewState::Ready:
        return RackViewRules::Phase::ready;
    case RackViewState::Working:
        // Leaves the switch for the return below, which also catches a value outside the enum.
        break;
    }
    return RackViewRules::Phase::working;
}

// The version the program's own row updates to, when it has an update.
std::optional<QString> ownUpdateTo(const QVariant& row) {
    // A null row becomes an empty map, whose missing status is not an update. A row with the
    // status but no updateTo gives an empty string, not nullopt.
    const QVariantMap fields = row.toMap();
    if (fields.value(QStringLiteral("status")).toString() != u"update") {
        return std::nullopt;
    }
    return fields.value(QStringLiteral("updateTo")).toString();
}

// Assigns and reports whether the value really changed.
template <typename T> bool assign(T& field, const T& value) {
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

} // namespace

RackViewState::RackViewState(QObject* parent) : QObject(parent) {
    // Brings the answers in line with the default inputs before anything reads them.
    recompute();
}

template <typename T> void RackViewState::setInput(T& field, const T& value) {
    if (assign(field, value)) {
        // Sent before the answers are worked out, so a handler of this signal still reads the
        // previous ones.
        emit inputsChanged();
        recompute();
    }
}

void RackViewState::setPhase(Phase phase) {
    setInput(m_phase, phase);
}
void RackViewState::setHasRows(bool hasRows) {
    setInput(m_hasRows, hasRows);
}
void RackViewState::setPicking(bool picking) {
    setInput(m_picking, picking);
}
void RackViewState::setHostWarning(const QString& name) {
    setInput(m_hostWarning, name);
}
void RackViewState::setHasNotice(bool has) {
    setInput(m_hasNotice, has);
}
void RackViewState::setMustMove(bool mustMove) {
    setInput(m_mustMove, mustMove);
}
void RackViewState::setOstrel(const QVariant& row) {
    setInput(m_ostrel, row);
}

void RackViewState::recompute() {
    const auto phase = rulesPhase(m_phase);
    const bool hasHostWarning = !m_hostWarning.isEmpty();
    if (assign(m_overlay, RackViewRules::overlay(m_picking, hasHostWarning, m_hasNotice))) {
        emit overlayChanged();
    }
    if (assign(m_hostQuestionTitle, RackViewRules::hostQuestionTitle(m_hostWarning))) {
        emit hostQuestionTitleChanged();
    }
    if (assign(m_content, RackViewRules::content(phase, m_hasRows))) {
        emit contentChanged();
    }
    if (assign(m_selfUpdate, RackViewRules::selfUpdate(m_mustMove, ownUpdateTo(m_ostrel)))) {
        emit selfUpdateChanged();
    }
    const bool move = RackViewRules::moveEnabled(phase);
    const bool check = RackViewRules::checkEnabled(phase);
    // Both flags share one signal, so both are stored before it goes out; a handler never sees one
    // new and one old.
    if (move != m_moveEnabled || check != m_checkEnabled) {
        m_moveEnabled = move;
        m_checkEnabled = check;
        emit keysChanged();
    }
}
