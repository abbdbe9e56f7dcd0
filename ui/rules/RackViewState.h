/*
 * Gives QML two writable inputs, the rack and the picking flag, and a set of read-only answers
 * derived from them. recompute() refreshes the cached members, and the answer getters only read or
 * compare those, so reading an answer does not query the rack. Answers that come from the same
 * cached member share its notify signal and change together.
 */
#pragma once

#include "RackViewRules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration>
#include <rack/RackInterface.h>

// The main window's decisions for QML: it watches the window's rack and the view's own
// picking flag, and the view binds its layout to the answers. Each answer notifies only when
// it really changes.
class RackViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(RackInterface* rack READ rack WRITE setRack NOTIFY inputsChanged)
    Q_PROPERTY(bool picking READ picking WRITE setPicking NOTIFY inputsChanged)

    Q_PROPERTY(bool showsPicker READ showsPicker NOTIFY overlayChanged)
    Q_PROPERTY(bool showsHostQuestion READ showsHostQuestion NOTIFY overlayChanged)
    Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY overlayChanged)
    Q_PROPERTY(QString hostQuestionTitle READ hostQuestionTitle NOTIFY hostQuestionTitleChanged)
    Q_PROPERTY(bool showsLooking READ showsLooking NOTIFY contentChanged)
    Q_PROPERTY(bool showsList READ showsList NOTIFY contentChanged)
    Q_PROPERTY(bool showsOffline READ showsOffline NOTIFY contentChanged)
    Q_PROPERTY(bool showsMoveKey READ showsMoveKey NOTIFY selfUpdateChanged)
    Q_PROPERTY(QString selfUpdateText READ selfUpdateText NOTIFY selfUpdateChanged)
    Q_PROPERTY(bool moveEnabled READ moveEnabled NOTIFY keysChanged)
    Q_PROPERTY(bool checkEnabled READ checkEnabled NOTIFY keysChanged)
    // Where Return and Escape go: the START key, the picker's DONE, or the showing question's
    // first answer; never two of them at once.
    Q_PROPERTY(bool startTakesReturn READ startTakesReturn NOTIFY keyTargetsChanged)
    Q_PROPERTY(bool pickerTakesReturn READ pickerTakesReturn NOTIFY keyTargetsChanged)
    Q_PROPERTY(bool pickerTakesEscape READ pickerTakesEscape NOTIFY keyTargetsChanged)
    Q_PROPERTY(bool answerTakesReturn READ answerTakesReturn NOTIFY keyTargetsChanged)
    Q_PROPERTY(bool answerTakesEscape READ answerTakesEscape NOTIFY keyTargetsChanged)

public:
    // Runs recompute() at once, so the answers are usable before a rack is set.
    explicit RackViewState(QObject* parent = nullptr);

    // Null until a rack is set, and again after the rack has been destroyed.
    RackInterface* rack() const { return m_rack; }
    void setRack(RackInterface* rack);
    bool picking() const { return m_picking; }
    void setPicking(bool picking);

    // This and the next two test the same value, so at most one is true, and none while no overlay
    // shows.
    bool showsPicker() const { return m_overlay == RackViewRules::Overlay::picker; }
    bool showsHostQuestion() const { return m_overlay == RackViewRules::Overlay::hostQuestion; }
    bool showsNotice() const { return m_overlay == RackViewRules::Overlay::notice; }
    QString hostQuestionTitle() const { return m_hostQuestionTitle; }
    // The three content answers split one enum between them, so exactly one of them is true.
    bool showsLooking() const { return m_content == RackViewRules::Content::lookingHolder; }
    bool showsList() const { return m_content == RackViewRules::Content::list; }
    bool showsOffline() const { return m_content == RackViewRules::Content::offlineHolder; }
    bool showsMoveKey() const { return m_selfUpdate.kind == RackViewRules::SelfUpdate::Kind::move; }
    // Also filled when an update comes with START, so text can be present while showsMoveKey() is
    // false; empty when there is nothing to say.
    QString selfUpdateText() const { return m_selfUpdate.text; }
    bool moveEnabled() const { return m_moveEnabled; }
    bool checkEnabled() const { return m_checkEnabled; }
    // There is no Escape counterpart, since keyTargets() never sends Escape to the start key.
    bool startTakesReturn() const { return returnGoesTo(RackViewRules::KeyTarget::startKey); }
    bool pickerTakesReturn() const { return returnGoesTo(RackViewRules::KeyTarget::pickerDone); }
    bool pickerTakesEscape() const { return escapeGoesTo(RackViewRules::KeyTarget::pickerDone); }
    bool answerTakesReturn() const { return returnGoesTo(RackViewRules::KeyTarget::firstAnswer); }
    bool answerTakesEscape() const { return escapeGoesTo(RackViewRules::KeyTarget::firstAnswer); }

signals:
    // Serves both inputs, so a change of one makes bindings on the other read again as well.
    void inputsChanged();
    void overlayChanged();
    void hostQuestionTitleChanged();
    void contentChanged();
    void selfUpdateChanged();
    // Covers moveEnabled and checkEnabled together; keyTargetsChanged is the one for Return and
    // Escape.
    void keysChanged();
    void keyTargetsChanged();

private:
    // Takes no arguments and reads every input itself, so any change signal can be connected to it
    // and it may run more often than needed.
    void recompute();
    bool returnGoesTo(RackViewRules::KeyTarget target) const {
        return m_keyTargets.returnKey == target;
    }
    bool escapeGoesTo(RackViewRules::KeyTarget target) const {
        return m_keyTargets.escapeKey == target;
    }

    // Watches the rack without owning it; the pointer turns null by itself when the rack is
    // deleted.
    QPointer<RackInterface> m_rack;
    bool m_picking = false;

    // Apart from the title, these starting values equal what recompute() finds without a rack:
    // phase Loading, no rows, no overlay.
    RackViewRules::Overlay m_overlay = RackViewRules::Overlay::none;
    // Members are initialised in declaration order, so m_overlay has to stay above this line.
    RackViewRules::KeyTargets m_keyTargets = RackViewRules::keyTargets(m_overlay);
    QString m_hostQuestionTitle;
    RackViewRules::Content m_content = RackViewRules::Content::lookingHolder;
    RackViewRules::SelfUpdate m_selfUpdate;
    bool m_moveEnabled = true;
    bool m_checkEnabled = false;
};
