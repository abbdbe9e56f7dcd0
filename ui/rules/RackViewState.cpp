/*
 * Keeps a set of cached answers in step with a rack and the picking flag. The setters, the rack's
 * change signals and its destruction all end in recompute(), which reads every input afresh,
 * passes it through RackViewRules and emits a signal for each group of answers that differs from
 * the cache.
 */
#include "RackViewState.h"

namespace {

// The version the program's own row updates to, when it has an update.
std::optional<QString> ownUpdateTo(const std::optional<RackItem>& own) {
    if (!own || own->status.kind() != ItemStatus::Case::Update) {
        return std::nullopt;
    }
    return own->status.to();
}

// Assigns and reports whether the value really changed.
template <typename T> bool assign(T& field, const T& value) {
    if (field == value) {
        return false;
    }
    // The value is stored before the caller emits, so a listener that reads the property back gets
    // the new one.
    field = value;
    return true;
}

} // namespace

RackViewState::RackViewState(QObject* parent) : QObject(parent) {
    recompute();
}

void RackViewState::setRack(RackInterface* rack) {
    if (m_rack == rack) {
        return;
    }
    if (m_rack) {
        // Without this the previous rack would go on triggering recompute() after being replaced.
        disconnect(m_rack, nullptr, this, nullptr);
    }
    m_rack = rack;
    if (rack) {
        // The braced list compiles only while these signals share one signature.
        for (auto changed : {&RackInterface::phaseChanged, &RackInterface::itemsChanged,
                             &RackInterface::ostrelChanged, &RackInterface::hostWarningChanged,
                             &RackInterface::noticeChanged}) {
            connect(rack, changed, this, &RackViewState::recompute);
        }
        // Qt clears QPointers before it emits destroyed, so recompute() then finds no rack and
        // falls back to the answers for none.
        connect(rack, &QObject::destroyed, this, &RackViewState::recompute);
    }
    emit inputsChanged();
    recompute();
}

void RackViewState::setPicking(bool picking) {
    if (assign(m_picking, picking)) {
        emit inputsChanged();
        recompute();
    }
}

void RackViewState::recompute() {
    // Without a rack the window is still looking for products.
    const RackInterface* rack = m_rack.data();
    const auto phase = rack ? rack->phaseKind() : RackInterface::Loading;
    const QString hostWarning = rack ? rack->hostWarning() : QString();
    const bool hasNotice = rack && rack->hasNotice();
    const bool hasRows = rack && !rack->items().isEmpty();
    const bool mustMove = rack && rack->ostrelMustMove();
    const std::optional<QString> ownUpdate = rack ? ownUpdateTo(rack->ostrel()) : std::nullopt;

    // The overlay must be settled first, because the key targets below are derived from m_overlay.
    if (assign(m_overlay, RackViewRules::overlay(m_picking, !hostWarning.isEmpty(), hasNotice))) {
        emit overlayChanged();
    }
    if (assign(m_keyTargets, RackViewRules::keyTargets(m_overlay))) {
        emit keyTargetsChanged();
    }
    // This runs without a warning too: an empty name gives " IS OPEN", which does no harm as the
    // overlay is then not the host question.
    if (assign(m_hostQuestionTitle, RackViewRules::hostQuestionTitle(hostWarning))) {
        emit hostQuestionTitleChanged();
    }
    if (assign(m_content, RackViewRules::content(phase, hasRows))) {
        emit contentChanged();
    }
    if (assign(m_selfUpdate, RackViewRules::selfUpdate(mustMove, ownUpdate))) {
        emit selfUpdateChanged();
    }
    const bool move = RackViewRules::moveEnabled(phase);
    const bool check = RackViewRules::checkEnabled(phase);
    // Both flags share one signal, so both are stored before it goes out.
    if (move != m_moveEnabled || check != m_checkEnabled) {
        m_moveEnabled = move;
        m_checkEnabled = check;
        emit keysChanged();
    }
}
