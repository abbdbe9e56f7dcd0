/*
 * Checks the decisions behind the rack window without drawing it. The table tests call the
 * RackViewRules functions directly: which overlay is in front, where Return and Escape go, what
 * fills the content area, which header keys work and what the self-update line says. The later
 * tests attach a RackViewState to a FixtureRack, change the rack through its setters, and read the
 * state's answers and the number of change signals. Those numbers add up over a whole test, so a
 * step put in or moved shifts the counts expected after it.
 */
#include "FixtureRack.h"

#include <QSignalSpy>
#include <QTest>
#include <TestEntry.h>
#include <ui/rules/RackViewRules.h>
#include <ui/rules/RackViewState.h>

using namespace RackViewRules;

// Lets an optional string be a table column, as the version to update to may be absent.
Q_DECLARE_METATYPE(std::optional<QString>)

class RackViewRulesTest : public QObject {
    Q_OBJECT

private slots:
    // The order is picker, host question, notice: the first of them that is wanted is in front,
    // whatever else is waiting behind it.
    void overlayOrder_data() {
        QTest::addColumn<bool>("picking");
        QTest::addColumn<bool>("hostWarning");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<int>("overlay");
        QTest::addRow("nothing") << false << false << false << int(Overlay::none);
        QTest::addRow("notice alone") << false << false << true << int(Overlay::notice);
        QTest::addRow("host question over a notice")
            << false << true << true << int(Overlay::hostQuestion);
        QTest::addRow("picker over a notice that arrives")
            << true << false << true << int(Overlay::picker);
        QTest::addRow("picker over everything") << true << true << true << int(Overlay::picker);
    }
    void overlayOrder() {
        QFETCH(bool, picking);
        QFETCH(bool, hostWarning);
        QFETCH(bool, notice);
        QFETCH(int, overlay);
        // The name is qualified because the fetched variable overlay hides the function of the
        // same name.
        QCOMPARE(int(RackViewRules::overlay(picking, hostWarning, notice)), overlay);
    }

    // Return and Escape reach only what is in front: START only with no overlay, and each
    // overlay its own default key and close.
    void keysGoToWhatIsInFront_data() {
        QTest::addColumn<int>("overlay");
        QTest::addColumn<int>("returnKey");
        QTest::addColumn<int>("escapeKey");
        // START has Return only while nothing covers it. Escape has no target then, so it cannot
        // be taken for an answer.
        QTest::addRow("no overlay: Return works START, Escape nothing")
            << int(Overlay::none) << int(KeyTarget::startKey) << int(KeyTarget::nothing);
        QTest::addRow("picker: both close it")
            << int(Overlay::picker) << int(KeyTarget::pickerDone) << int(KeyTarget::pickerDone);
        // The first answer is the one that installs nothing, so a key pressed without reading
        // cannot begin an installation while a music program is open.
        QTest::addRow("host question: both answer CANCEL, never INSTALL ANYWAY")
            << int(Overlay::hostQuestion) << int(KeyTarget::firstAnswer)
            << int(KeyTarget::firstAnswer);
        QTest::addRow("notice: both answer OK")
            << int(Overlay::notice) << int(KeyTarget::firstAnswer) << int(KeyTarget::firstAnswer);
    }
    void keysGoToWhatIsInFront() {
        QFETCH(int, overlay);
        QFETCH(int, returnKey);
        QFETCH(int, escapeKey);
        const KeyTargets targets = keyTargets(static_cast<Overlay>(overlay));
        QCOMPARE(int(targets.returnKey), returnKey);
        QCOMPARE(int(targets.escapeKey), escapeKey);
    }

    // The title is the name in capitals followed by IS OPEN, so the fallback name has to read well
    // in that sentence too.
    void hostTitle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addRow("Logic Pro") << u"Logic Pro"_qs << u"LOGIC PRO IS OPEN"_qs;
        QTest::addRow("GarageBand") << u"GarageBand"_qs << u"GARAGEBAND IS OPEN"_qs;
        QTest::addRow("the fallback name")
            << u"A music program"_qs << u"A MUSIC PROGRAM IS OPEN"_qs;
    }
    void hostTitle() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(hostQuestionTitle(name), title);
    }

    // The rows of the window's state table: what fills the content area and which header
    // keys can be used.
    void stateTable_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("hasRows");
        QTest::addColumn<int>("content");
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("check");
        // Moving is possible in every phase but Working. Checking also needs Loading to be over,
        // since a look for products is already under way then.
        QTest::addRow("new rack") << int(Phase::Loading) << false << int(Content::lookingHolder)
                                  << true << false;
        QTest::addRow("ready") << int(Phase::Ready) << true << int(Content::list) << true << true;
        // Once the phase is Ready, an empty catalog shows an empty list; the looking message would
        // suggest that something is still to come.
        QTest::addRow("ready with an empty catalog")
            << int(Phase::Ready) << false << int(Content::list) << true << true;
        // Rows that are already there stay visible during a new check, so the list does not flash
        // away on each refresh.
        QTest::addRow("loading with rows keeps the list")
            << int(Phase::Loading) << true << int(Content::list) << true << false;
        QTest::addRow("working") << int(Phase::Working) << true << int(Content::list) << false
                                 << false;
        QTest::addRow("offline") << int(Phase::Offline) << false << int(Content::offlineHolder)
                                 << true << true;
        // Offline is decided by the phase alone, whether or not there are rows.
        QTest::addRow("offline hides old rows")
            << int(Phase::Offline) << true << int(Content::offlineHolder) << true << true;
    }
    void stateTable() {
        QFETCH(int, phase);
        QFETCH(bool, hasRows);
        QFETCH(int, content);
        QFETCH(bool, move);
        QFETCH(bool, check);
        const auto p = static_cast<Phase>(phase);
        // Qualified for the same reason as overlay above: the fetched variable content hides the
        // function.
        QCOMPARE(int(RackViewRules::content(p, hasRows)), content);
        QCOMPARE(moveEnabled(p), move);
        QCOMPARE(checkEnabled(p), check);
    }

    // Needing to move is looked at first. Then an available version gives the text that names it,
    // and without either there is no item.
    void selfUpdateItem_data() {
        QTest::addColumn<bool>("mustMove");
        QTest::addColumn<std::optional<QString>>("updateTo");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addRow("own update comes with START")
            << false << std::optional(u"1.4"_qs) << int(SelfUpdate::Kind::comesWithStart)
            << u"OSTREL 1.4 COMES WITH START"_qs;
        // The version is given but does not appear in the text, which shows that the move wins and
        // is not merely added.
        QTest::addRow("quarantined copy must move, even with an update")
            << true << std::optional(u"1.4"_qs) << int(SelfUpdate::Kind::move)
            << u"KEEP OSTREL UP TO DATE"_qs;
        QTest::addRow("quarantined copy without an update")
            << true << std::optional<QString>() << int(SelfUpdate::Kind::move)
            << u"KEEP OSTREL UP TO DATE"_qs;
        QTest::addRow("up to date or no own entry shows nothing")
            << false << std::optional<QString>() << int(SelfUpdate::Kind::none) << QString();
    }
    void selfUpdateItem() {
        QFETCH(bool, mustMove);
        QFETCH(std::optional<QString>, updateTo);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const auto item = selfUpdate(mustMove, updateTo);
        QCOMPARE(int(item.kind), kind);
        QCOMPARE(item.text, text);
    }

    // The QML side binds to these answers; each must notify only when it really changes,
    // or every rack change would rebuild parts of the window.
    void stateNotifiesOnlyRealChanges() {
        // The rack is declared before the state, and the state before the spies, so each is
        // destroyed before what it refers to.
        FixtureRack rack;
        RackViewState state;
        QSignalSpy content(&state, &RackViewState::contentChanged);
        QSignalSpy keys(&state, &RackViewState::keysChanged);
        QSignalSpy overlay(&state, &RackViewState::overlayChanged);
        QSignalSpy keyTargets(&state, &RackViewState::keyTargetsChanged);
        // Without a rack the state answers like a new rack that is still loading: looking for
        // products, START has Return, CHECK is off.
        QVERIFY(state.showsLooking());
        QVERIFY(state.startTakesReturn());
        QVERIFY(!state.checkEnabled());

        // Attaching a fresh rack gives the same answers as having none, so no content signal may
        // follow.
        state.setRack(&rack);
        QCOMPARE(content.size(), 0);
        RackItem row;
        row.item.id = u"reed"_qs;
        // The first row turns the looking message into the list. The phase has not changed, so the
        // keys must stay silent.
        rack.setItems({row});
        QCOMPARE(content.size(), 1);
        QVERIFY(state.showsList());
        QCOMPARE(keys.size(), 0);

        // The list was already shown, so Ready changes the keys alone: CHECK becomes usable.
        rack.setPhaseKind(RackInterface::Ready);
        QCOMPARE(content.size(), 1);
        QCOMPARE(keys.size(), 1);
        QVERIFY(state.checkEnabled() && state.moveEnabled());

        // Both keys go off in one step and share one signal, so the count goes from 1 to 2 and not
        // to 3.
        rack.setPhaseKind(RackInterface::Working);
        QCOMPARE(keys.size(), 2);
        QVERIFY(!state.checkEnabled() && !state.moveEnabled());

        // The notice comes to the front first and the host question then covers it: two overlay
        // changes.
        rack.showNotice(u"ALL IN"_qs, u"Done."_qs);
        rack.setHostWarning(u"Ableton Live"_qs);
        QCOMPARE(overlay.size(), 2);
        QVERIFY(state.showsHostQuestion() && !state.showsNotice());
        QCOMPARE(state.hostQuestionTitle(), u"ABLETON LIVE IS OPEN"_qs);
        // Notice and host question take the keys alike: one change, from the first overlay.
        QCOMPARE(keyTargets.size(), 1);
        QVERIFY(!state.startTakesReturn());
        QVERIFY(state.answerTakesReturn() && state.answerTakesEscape());
        // With the question gone, the notice that waited behind it is in front again. Return still
        // goes to an answer, so the key targets do not change.
        rack.setHostWarning(QString());
        QVERIFY(state.showsNotice());
        QCOMPARE(keyTargets.size(), 1);
        // Now the keys really move, from the answers to the picker: the second change.
        state.setPicking(true);
        QCOMPARE(keyTargets.size(), 2);
        QVERIFY(state.pickerTakesReturn() && state.pickerTakesEscape());
        QVERIFY(!state.answerTakesReturn() && !state.answerTakesEscape());
        // Closing the picker hands the keys back to the waiting notice, the third change, and
        // clearing the notice hands Return back to START, the fourth.
        state.setPicking(false);
        rack.clearNotice();
        QCOMPARE(keyTargets.size(), 4);
        QVERIFY(state.startTakesReturn() && !state.pickerTakesEscape());

        // A rack that goes away leaves a window that is looking for products again.
        std::optional<FixtureRack> passing(std::in_place);
        // The rack is destroyed while the state is still attached to it. The state has to let go
        // of it by itself, as nobody calls setRack again.
        state.setRack(&*passing);
        passing.reset();
        QVERIFY(state.showsLooking());
    }

    void ownRowChoosesTheSelfUpdateText_data() {
        QTest::addColumn<std::optional<ItemStatus>>("status");
        QTest::addColumn<QString>("text");
        // The first version is the installed one and the second the one on offer; the text names
        // the second, 1.4.
        QTest::addRow("update") << std::optional(ItemStatus::update(u"1.0"_qs, u"1.4"_qs))
                                << u"OSTREL 1.4 COMES WITH START"_qs;
        QTest::addRow("up to date") << std::optional(ItemStatus::upToDate(u"1.4"_qs)) << QString();
        QTest::addRow("no own entry") << std::optional<ItemStatus>() << QString();
    }
    void ownRowChoosesTheSelfUpdateText() {
        QFETCH(std::optional<ItemStatus>, status);
        QFETCH(QString, text);
        FixtureRack rack;
        // Without an own entry the setter is not called at all, so the row tests a rack that was
        // never given one.
        if (status) {
            // The status alone decides the text, so the other two parts of the row stay at their
            // defaults.
            rack.setOstrel(RackItem{{}, *status, {}});
        }
        RackViewState state;
        state.setRack(&rack);
        QCOMPARE(state.selfUpdateText(), text);
        QVERIFY(!state.showsMoveKey());
    }

    // Follows the self-update line through a live rack: first the own update appears, then the
    // need to move replaces it although the update is still there.
    void movingWinsOverTheOwnUpdate() {
        FixtureRack rack;
        RackViewState state;
        state.setRack(&rack);
        QSignalSpy selfUpdate(&state, &RackViewState::selfUpdateChanged);
        const RackItem own{{}, ItemStatus::update(u"1.0"_qs, u"1.4"_qs), {}};
        rack.setOstrel(own);
        // The same row a second time changes no answer, so the count below stays at 1.
        rack.setOstrel(own);
        QCOMPARE(selfUpdate.size(), 1);
        QCOMPARE(state.selfUpdateText(), u"OSTREL 1.4 COMES WITH START"_qs);
        QVERIFY(!state.showsMoveKey());
        rack.setMustMove(true);
        QVERIFY(state.showsMoveKey());
        QCOMPARE(state.selfUpdateText(), u"KEEP OSTREL UP TO DATE"_qs);
    }
};

OSTREL_TEST_GUILESS_MAIN(RackViewRulesTest)
#include "RackViewRulesTest.moc"
