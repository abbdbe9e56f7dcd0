/*
 * Checks the decisions behind the rack window at two levels. The free functions in RackViewRules
 * are tested with tables: given the phase, the rows and the pending questions, they say what is
 * shown and which keys work. RackViewState is then tested as the object that takes the same inputs
 * through setters, one at a time, and gives the answers along with change signals. Those tests
 * depend on the order of the setter calls, since each step starts from the state the last one
 * left.
 */
#include <QSignalSpy>
#include <QTest>
#include <ui/RackViewRules.h>
#include <ui/RackViewState.h>

using namespace RackViewRules;

Q_DECLARE_METATYPE(std::optional<QString>)

class RackViewRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Only one overlay shows at a time: the picker comes before the host question, and the
    // question before the notice. A lower one that is pending has to wait.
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
        // The qualified name is needed because the fetched variable overlay hides the function of
        // the same name; content in stateTable() is the same case.
        QCOMPARE(int(RackViewRules::overlay(picking, hostWarning, notice)), overlay);
    }

    void hostTitle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // The title is the program's name in capitals followed by "IS OPEN".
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
        // Offline shows its holder whether or not there are rows, loading shows the looking holder
        // only while there are none, and the other rows show the list. Moving is barred only while
        // working; checking is barred while loading as well.
        QTest::addRow("new rack") << int(Phase::loading) << false << int(Content::lookingHolder)
                                  << true << false;
        QTest::addRow("ready") << int(Phase::ready) << true << int(Content::list) << true << true;
        QTest::addRow("ready with an empty catalog")
            << int(Phase::ready) << false << int(Content::list) << true << true;
        QTest::addRow("loading with rows keeps the list")
            << int(Phase::loading) << true << int(Content::list) << true << false;
        QTest::addRow("working") << int(Phase::working) << true << int(Content::list) << false
                                 << false;
        QTest::addRow("offline") << int(Phase::offline) << false << int(Content::offlineHolder)
                                 << true << true;
        QTest::addRow("offline hides old rows")
            << int(Phase::offline) << true << int(Content::offlineHolder) << true << true;
    }
    void stateTable() {
        QFETCH(int, phase);
        QFETCH(bool, hasRows);
        QFETCH(int, content);
        QFETCH(bool, move);
        QFETCH(bool, check);
        const auto p = static_cast<Phase>(phase);
        QCOMPARE(int(RackViewRules::content(p, hasRows)), content);
        QCOMPARE(moveEnabled(p), move);
        QCOMPARE(checkEnabled(p), check);
    }

    void selfUpdateItem_data() {
        QTest::addColumn<bool>("mustMove");
        QTest::addColumn<std::optional<QString>>("updateTo");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // Having to move comes first, so the second row drops version 1.4 and asks for the move.
        // Only a copy that need not move names its update, and with neither there is no text at
        // all.
        QTest::addRow("own update comes with START")
            << false << std::optional(u"1.4"_qs) << int(SelfUpdate::Kind::comesWithStart)
            << u"OSTREL 1.4 COMES WITH START"_qs;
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
        RackViewState state;
        // The spies are attached before any setter runs and are not cleared, so each size below is
        // the total so far, not the count for one step.
        QSignalSpy content(&state, &RackViewState::contentChanged);
        QSignalSpy keys(&state, &RackViewState::keysChanged);
        QSignalSpy overlay(&state, &RackViewState::overlayChanged);
        QSignalSpy selfUpdate(&state, &RackViewState::selfUpdateChanged);
        // A new state already behaves like loading without rows.
        QVERIFY(state.showsLooking());
        QVERIFY(!state.checkEnabled());

        state.setPhase(RackViewState::Loading);
        state.setHasRows(true);
        // The one signal comes from setHasRows(), which replaces the looking holder with the list.
        // Setting the phase to Loading changed no answer and so sent nothing.
        QCOMPARE(content.size(), 1);
        QVERIFY(state.showsList());
        QCOMPARE(keys.size(), 0);

        state.setPhase(RackViewState::Ready);
        // The list stays the list, so content is silent. Of the keys only check changes, from
        // barred to usable, which makes one signal.
        QCOMPARE(content.size(), 1);
        QCOMPARE(keys.size(), 1);
        QVERIFY(state.checkEnabled() && state.moveEnabled());

        state.setPhase(RackViewState::Working);
        // Both keys go off in this step, yet they share one signal, so the total rises from 1 to
        // 2.
        QCOMPARE(keys.size(), 2);
        QVERIFY(!state.checkEnabled() && !state.moveEnabled());

        state.setHasNotice(true);
        state.setHostWarning(u"Ableton Live"_qs);
        // One signal for the notice appearing and one for the host question covering it.
        QCOMPARE(overlay.size(), 2);
        QVERIFY(state.showsHostQuestion() && !state.showsNotice());
        QCOMPARE(state.hostQuestionTitle(), u"ABLETON LIVE IS OPEN"_qs);
        // Taking the warning away uncovers the notice, which was still pending and is not set
        // again.
        state.setHostWarning({});
        QVERIFY(state.showsNotice());
    }

    void ownRowChoosesTheSelfUpdateText_data() {
        QTest::addColumn<QVariant>("row");
        QTest::addColumn<QString>("text");
        // Builds the own row as a map with string keys. The QVariant around it matters: the column
        // is declared as QVariant, and a bare map would be a value of another type.
        auto row = [](const char* status, const char* to) {
            return QVariant(QVariantMap{{u"status"_qs, QString::fromLatin1(status)},
                                        {u"updateTo"_qs, QString::fromLatin1(to)}});
        };
        QTest::addRow("update") << row("update", "1.4") << u"OSTREL 1.4 COMES WITH START"_qs;
        QTest::addRow("up to date") << row("upToDate", "") << QString();
        // Two forms of having no row: an invalid variant, and one holding a null pointer, which is
        // how a null from QML arrives. Both must give no text.
        QTest::addRow("no own entry") << QVariant() << QString();
        QTest::addRow("null own entry") << QVariant::fromValue(nullptr) << QString();
    }
    void ownRowChoosesTheSelfUpdateText() {
        QFETCH(QVariant, row);
        QFETCH(QString, text);
        RackViewState state;
        state.setOstrel(row);
        QCOMPARE(state.selfUpdateText(), text);
        // No row asks for a move by itself; that takes setMustMove().
        QVERIFY(!state.showsMoveKey());
    }

    void movingWinsOverTheOwnUpdate() {
        RackViewState state;
        QSignalSpy selfUpdate(&state, &RackViewState::selfUpdateChanged);
        const QVariantMap row{{u"status"_qs, u"update"_qs}, {u"updateTo"_qs, u"1.4"_qs}};
        state.setOstrel(row);
        // Setting an equal row again must send nothing, so the total stays at 1.
        state.setOstrel(row);
        QCOMPARE(selfUpdate.size(), 1);
        QCOMPARE(state.selfUpdateText(), u"OSTREL 1.4 COMES WITH START"_qs);
        QVERIFY(!state.showsMoveKey());
        // The row still offers 1.4, but the move now decides both the key and the text.
        state.setMustMove(true);
        QVERIFY(state.showsMoveKey());
        QCOMPARE(state.selfUpdateText(), u"KEEP OSTREL UP TO DATE"_qs);
    }
};

// Runs with a QCoreApplication and no window system, so tests added here cannot use windows or
// fonts.
QTEST_GUILESS_MAIN(RackViewRulesTest)
#include "tst_rack_view_rules.moc"
