/*
 * Offers QML a set of writable inputs and a set of read-only answers worked out from them. Every
 * input shares the inputsChanged signal, while the answers are grouped by the stored result they
 * are read from, with one signal for each group. The getters compute no rules themselves: they
 * compare or return what recompute last stored, so a new input has to reach recompute before an
 * answer can change.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration>
#include <ui/RackViewRules.h>

// The main window's decisions for QML: the view feeds in the rack's fields and its own
// picking flag, and binds its layout to the answers. Each answer notifies only when it
// really changes.
class RackViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Phase phase READ phase WRITE setPhase NOTIFY inputsChanged)
    Q_PROPERTY(bool hasRows READ hasRows WRITE setHasRows NOTIFY inputsChanged)
    Q_PROPERTY(bool picking READ picking WRITE setPicking NOTIFY inputsChanged)
    // The name of the open music program; empty when none is open.
    Q_PROPERTY(QString hostWarning READ hostWarning WRITE setHostWarning NOTIFY inputsChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice WRITE setHasNotice NOTIFY inputsChanged)
    Q_PROPERTY(bool mustMove READ mustMove WRITE setMustMove NOTIFY inputsChanged)
    // The program's own catalog row as the rack lists it (its "status" and "updateTo"), or
    // null when the catalog has no entry for it.
    Q_PROPERTY(QVariant ostrel READ ostrel WRITE setOstrel NOTIFY inputsChanged)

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

public:
    // In the order of the rack's phase kinds.
    enum Phase { Offline, Loading, Ready, Working };
    // Lets QML name the values, as in RackViewState.Loading, and assign them to phase.
    Q_ENUM(Phase)

    explicit RackViewState(QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    void setPhase(Phase phase);
    bool hasRows() const { return m_hasRows; }
    void setHasRows(bool hasRows);
    bool picking() const { return m_picking; }
    void setPicking(bool picking);
    QString hostWarning() const { return m_hostWarning; }
    void setHostWarning(const QString& name);
    bool hasNotice() const { return m_hasNotice; }
    void setHasNotice(bool has);
    bool mustMove() const { return m_mustMove; }
    void setMustMove(bool mustMove);
    QVariant ostrel() const { return m_ostrel; }
    void setOstrel(const QVariant& row);

    // These three test one stored value, so at most one of them is true, and with Overlay::none
    // none is. QML needs no order of its own for overlays that compete.
    bool showsPicker() const { return m_overlay == RackViewRules::Overlay::picker; }
    bool showsHostQuestion() const { return m_overlay == RackViewRules::Overlay::hostQuestion; }
    bool showsNotice() const { return m_overlay == RackViewRules::Overlay::notice; }
    QString hostQuestionTitle() const { return m_hostQuestionTitle; }
    // Again one stored value behind three answers, so the looking holder, the list and the offline
    // holder exclude each other.
    bool showsLooking() const { return m_content == RackViewRules::Content::lookingHolder; }
    bool showsList() const { return m_content == RackViewRules::Content::list; }
    bool showsOffline() const { return m_content == RackViewRules::Content::offlineHolder; }
    // The key and the text come from the same SelfUpdate, which is replaced as a whole; that is
    // why both notify through selfUpdateChanged.
    bool showsMoveKey() const { return m_selfUpdate.kind == RackViewRules::SelfUpdate::Kind::move; }
    QString selfUpdateText() const { return m_selfUpdate.text; }
    bool moveEnabled() const { return m_moveEnabled; }
    bool checkEnabled() const { return m_checkEnabled; }

signals:
    void inputsChanged();
    void overlayChanged();
    void hostQuestionTitleChanged();
    void contentChanged();
    void selfUpdateChanged();
    void keysChanged();

private:
    // Defined in the source file, which works because only the setters there use it. A setter that
    // wrote its field directly would leave the answers stale.
    template <typename T> void setInput(T& field, const T& value);
    void recompute();

    // The inputs, written only through setInput.
    Phase m_phase = Loading;
    bool m_hasRows = false;
    bool m_picking = false;
    QString m_hostWarning;
    bool m_hasNotice = false;
    bool m_mustMove = false;
    QVariant m_ostrel;

    // The answers, written only by recompute. The constructor runs it once, so these starting
    // values last only until then and the rules have the final word.
    RackViewRules::Overlay m_overlay = RackViewRules::Overlay::none;
    QString m_hostQuestionTitle;
    RackViewRules::Content m_content = RackViewRules::Content::lookingHolder;
    RackViewRules::SelfUpdate m_selfUpdate;
    bool m_moveEnabled = true;
    bool m_checkEnabled = false;
};
