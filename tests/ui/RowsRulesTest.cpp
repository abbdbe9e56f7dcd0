/*
 * Checks the rules behind the product rows, the start bar and the theme picker by calling them
 * directly, with no window: statuses, phases, counts and widths go in, and texts, looks and
 * layouts come out. Most tests come in pairs, where a _data slot declares typed columns and adds
 * named rows, and its partner runs once for each row and reads the columns back with QFETCH.
 * Phases cross the tables as ints and are cast back in the test. The remaining tests compare fixed
 * calls.
 */
#include <QTest>
#include <TestEntry.h>
#include <cmath>
#include <limits>
#include <ui/rules/PickerRules.h>
#include <ui/rules/RowRules.h>
#include <ui/rules/StartBarRules.h>

using RackViewRules::Phase;

// Lets an ItemStatus travel through a test table as a column. It has to stand at global scope,
// ahead of the first addColumn<ItemStatus>.
Q_DECLARE_METATYPE(ItemStatus)

namespace {

// Starts from the fallback theme so that the fields a test does not care about still hold usable
// values.
OstrelTheme theme(const QString& id, const QString& collection) {
    OstrelTheme made = OstrelTheme::fallback();
    made.id = id;
    made.name = id.toUpper();
    made.collection = collection;
    return made;
}

// Reduces themes to their ids, so that a comparison checks the order too and a failure prints
// readable strings.
QStringList ids(const QList<OstrelTheme>& themes) {
    QStringList result;
    for (const OstrelTheme& theme : themes) {
        result.append(theme.id);
    }
    return result;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs them by name: a data slot must
// be called exactly like its test plus _data, and the column names must match the QFETCH
// variables, types included.
class RowsRulesTest : public QObject {
    Q_OBJECT

private slots:
    void versionText_data() {
        QTest::addColumn<ItemStatus>("status");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // An update shows both versions from the status and never the catalog's. Sizes use decimal
        // units: 48'300'000 bytes are 48.3 MB.
        QTest::addRow("update") << ItemStatus::update(u"1.2"_qs, u"1.4"_qs) << qint64(48'300'000)
                                << u"1.2 \u2192 1.4 \u00B7 48.3 MB"_qs;
        QTest::addRow("not installed, catalog version")
            << ItemStatus::notInstalled() << qint64(1'500'000) << u"2.0 \u00B7 1.5 MB"_qs;
        // An archive of zero bytes is still spelled out, as ZERO KB, not left off.
        QTest::addRow("not installed, empty archive")
            << ItemStatus::notInstalled() << qint64(0) << u"2.0 \u00B7 ZERO KB"_qs;
        // The 999 bytes are passed in only to show that they do not reach the text.
        QTest::addRow("up to date shows only what is there")
            << ItemStatus::upToDate(u"1.9 (12)"_qs) << qint64(999) << u"1.9 (12)"_qs;
        QTest::addRow("app store copy shows only what is there")
            << ItemStatus::fromAppStore(u"3.1"_qs) << qint64(999) << u"3.1"_qs;
    }
    void versionText() {
        QFETCH(ItemStatus, status);
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The catalog version is fixed at 2.0, which no status in the table carries, so a 2.0 in
        // the text can only have come from the catalog.
        QCOMPARE(RowRules::versionText(status, u"2.0"_qs, bytes), text);
    }

    // Every status in every phase: only an installable item of a ready rack can be ticked,
    // and a ticked item lights only when its key can be used.
    void tick_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("available");
        using S = ItemStatus::Case;
        // Four statuses times four phases give 16 rows, of which two are available: Update and
        // NotInstalled, both in Ready. The row names hold the enum numbers, so a failure has to be
        // looked up in the enums.
        for (S status : {S::UpToDate, S::Update, S::FromAppStore, S::NotInstalled}) {
            for (Phase phase : {Phase::Offline, Phase::Loading, Phase::Ready, Phase::Working}) {
                const bool installable = status == S::Update || status == S::NotInstalled;
                QTest::addRow("status %d, phase %d", int(status), int(phase))
                    << int(status) << int(phase) << (installable && phase == Phase::Ready);
            }
        }
    }
    void tick() {
        QFETCH(int, status);
        QFETCH(int, phase);
        QFETCH(bool, available);
        QCOMPARE(RowRules::tickAvailable(ItemStatus::Case(status), Phase(phase)), available);
        // Being ticked affects only whether the item lights. The enabled state, the face and both
        // opacities follow availability alone, so a ticked but unavailable item must look exactly
        // like an unticked one.
        for (bool on : {false, true}) {
            const RowRules::TickLook look = RowRules::tickLook(on, available);
            QCOMPARE(look.enabled, available);
            QCOMPARE(look.lit, on && available);
            QCOMPARE(look.face, available ? RowRules::TickLook::Face::keyLight
                                          : RowRules::TickLook::Face::knobCapTop);
            QCOMPARE(look.ringOpacity, available ? 0.45 : 0.15);
            QCOMPARE(look.opacity, available ? 1.0 : 0.35);
        }
    }

    void rowTexts() {
        QCOMPARE(RowRules::tickValue(true), u"Will install"_qs);
        QCOMPARE(RowRules::tickValue(false), u"Won't install"_qs);
        QCOMPARE(RowRules::openLabel(false), u"OPEN"_qs);
        QCOMPARE(RowRules::openLabel(true), u"SHOW"_qs);
        // The open key is hidden only when nothing is installed; an outdated copy or one from the
        // App Store can still be opened.
        QVERIFY(!RowRules::openShown(ItemStatus::Case::NotInstalled));
        for (auto status : {ItemStatus::Case::UpToDate, ItemStatus::Case::Update,
                            ItemStatus::Case::FromAppStore}) {
            QVERIFY(RowRules::openShown(status));
        }
        QCOMPARE(RowRules::moreLabel(u"Hollow Bell"_qs), u"More about Hollow Bell"_qs);
        QCOMPARE(RowRules::moreHint(u"example.com"_qs), u"Opens its page on example.com"_qs);
    }

    void caption_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("caption");
        // A count of zero gives its own text, with no size after it.
        QTest::addRow("nothing queued")
            << int(Phase::Ready) << u""_qs << 0 << qint64(0) << u"NOTHING TO DO"_qs;
        QTest::addRow("one item") << int(Phase::Ready) << u""_qs << 1 << qint64(48'300'000)
                                  << u"INSTALL 1 ITEM \u00B7 48.3 MB"_qs;
        // The byte count passed in is already the total, so the rule only formats it:
        // 1'250'000'000 becomes 1.25 GB. The plural starts at two items.
        QTest::addRow("two items, the sum of both")
            << int(Phase::Ready) << u""_qs << 2 << qint64(1'250'000'000)
            << u"INSTALL 2 ITEMS \u00B7 1.25 GB"_qs;
        QTest::addRow("a queue of empty archives") << int(Phase::Ready) << u""_qs << 3 << qint64(0)
                                                   << u"INSTALL 3 ITEMS \u00B7 ZERO KB"_qs;
        // A message is set here to show that it is ignored outside the Working phase.
        QTest::addRow("loading still counts the queue")
            << int(Phase::Loading) << u"stale"_qs << 1 << qint64(1000)
            << u"INSTALL 1 ITEM \u00B7 1 KB"_qs;
        QTest::addRow("offline still counts the queue")
            << int(Phase::Offline) << u""_qs << 0 << qint64(0) << u"NOTHING TO DO"_qs;
        QTest::addRow("working shows the step") << int(Phase::Working) << u"DOWNLOADING REED"_qs
                                                << 2 << qint64(5) << u"DOWNLOADING REED"_qs;
        // While working, the message is taken as it is: an empty one gives an empty caption and
        // does not fall back to the count of the queue.
        QTest::addRow("working with no message")
            << int(Phase::Working) << u""_qs << 2 << qint64(5) << u""_qs;
    }
    void caption() {
        QFETCH(int, phase);
        QFETCH(QString, message);
        QFETCH(int, count);
        QFETCH(qint64, bytes);
        QFETCH(QString, caption);
        QCOMPARE(StartBarRules::caption(Phase(phase), message, count, bytes), caption);
    }

    // The expected counts fit sixteen lamps, where lamp i lights once progress reaches (i + 0.5) /
    // 16. The first therefore lights at 1/32 = 0.03125, which 0.031 just misses; at 0.5 lamps 0 to
    // 7 are lit; and the last lights at 31/32, before the work is complete.
    void lamps_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("lit");
        QTest::addRow("working, none done") << int(Phase::Working) << 0.0 << 0;
        QTest::addRow("working, just under the first lamp") << int(Phase::Working) << 0.031 << 0;
        QTest::addRow("working, 1/32 lights the first") << int(Phase::Working) << 1.0 / 32 << 1;
        QTest::addRow("working, half") << int(Phase::Working) << 0.5 << 8;
        QTest::addRow("working, 31/32 lights all") << int(Phase::Working) << 31.0 / 32 << 16;
        QTest::addRow("working, done") << int(Phase::Working) << 1.0 << 16;
        // A NaN fails every ordered comparison, so the rule has to come out dark for it, not fully
        // lit.
        QTest::addRow("working, not a number")
            << int(Phase::Working) << std::numeric_limits<double>::quiet_NaN() << 0;
        // Even full progress lights nothing outside the Working phase.
        QTest::addRow("ready keeps them dark") << int(Phase::Ready) << 1.0 << 0;
        QTest::addRow("loading keeps them dark") << int(Phase::Loading) << 0.5 << 0;
    }
    void lamps() {
        QFETCH(int, phase);
        QFETCH(double, progress);
        QFETCH(int, lit);
        // The lit lamps are always the first ones, from the left.
        for (int i = 0; i < StartBarRules::lampCount; ++i) {
            // Checking each lamp, not just the total, catches gaps: with 8 expected, indexes 0 to
            // 7 must be lit and all later ones dark.
            QCOMPARE(StartBarRules::lampLit(Phase(phase), progress, i), i < lit);
        }
    }

    void startKey_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("keyLight");
        QTest::addColumn<bool>("enabled");
        // Two items are queued here and in the offline row, which shows that a filled queue alone
        // does not enable the key; the phase must be Ready as well.
        QTest::addRow("loading") << int(Phase::Loading) << 2 << u"START"_qs << false << false;
        QTest::addRow("offline") << int(Phase::Offline) << 2 << u"START"_qs << false << false;
        QTest::addRow("ready, empty") << int(Phase::Ready) << 0 << u"START"_qs << false << false;
        QTest::addRow("ready, queued") << int(Phase::Ready) << 1 << u"START"_qs << false << true;
        // While working, the key is enabled even with an empty queue, because it now stops the
        // work.
        QTest::addRow("working") << int(Phase::Working) << 0 << u"STOP"_qs << true << true;
    }
    void startKey() {
        QFETCH(int, phase);
        QFETCH(int, count);
        QFETCH(QString, label);
        QFETCH(bool, keyLight);
        QFETCH(bool, enabled);
        const StartBarRules::StartKey key = StartBarRules::startKey(Phase(phase), count);
        QCOMPARE(key.label, label);
        QCOMPARE(key.face == StartBarRules::StartKey::Face::keyLight, keyLight);
        QCOMPARE(key.enabled, enabled);
        // This expectation needs no column, since it follows from the phase alone.
        QCOMPARE(key.stops, Phase(phase) == Phase::Working);
    }

    void sections_data() {
        QTest::addColumn<QList<OstrelTheme>>("themes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("order");
        // The input alternates and begins with SPACE, yet CLASSIC comes out first. Within a
        // section the themes keep their input order, so c1 stays ahead of c2. Collections without
        // a theme produce no section.
        QTest::addRow("two collections, listed in the fixed order")
            << QList<OstrelTheme>{theme(u"s1"_qs, u"SPACE"_qs), theme(u"c1"_qs, u"CLASSIC"_qs),
                                  theme(u"s2"_qs, u"SPACE"_qs), theme(u"c2"_qs, u"CLASSIC"_qs)}
            << QStringList{u"CLASSIC"_qs, u"SPACE"_qs}
            << QStringList{u"c1"_qs, u"c2"_qs, u"s1"_qs, u"s2"_qs};
        // Collection names must match exactly: "Nature" fails on letter case and " ANIMALS" on its
        // leading space, so only r1 is left.
        QTest::addRow("letter case and unknown collections are left out")
            << QList<OstrelTheme>{theme(u"n1"_qs, u"Nature"_qs), theme(u"x1"_qs, u"OCEAN"_qs),
                                  theme(u"r1"_qs, u"RETRO-FUTURE"_qs),
                                  theme(u"a1"_qs, u" ANIMALS"_qs)}
            << QStringList{u"RETRO-FUTURE"_qs} << QStringList{u"r1"_qs};
        QTest::addRow("none of the five")
            << QList<OstrelTheme>{theme(u"x"_qs, u""_qs)} << QStringList{} << QStringList{};
    }
    void sections() {
        QFETCH(QList<OstrelTheme>, themes);
        QFETCH(QStringList, names);
        QFETCH(QStringList, order);
        QStringList shownNames;
        QStringList shownOrder;
        // The ids of all sections are joined into one list, so the comparison covers the order of
        // sections and the order inside each.
        for (const PickerRules::Section& section : PickerRules::sections(themes)) {
            shownNames.append(section.name);
            shownOrder += ids(section.themes);
        }
        QCOMPARE(shownNames, names);
        QCOMPARE(shownOrder, order);
    }

    void grid_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cardWidth");
        // The picker's list is 620 - 2 × 24 - 2 × 4 = 564 wide.
        QTest::addRow("the picker's width") << 564.0 << 4 << 135.0;
        // 2 × 132 + 8 = 272 is the smallest width for two columns. One less falls back to a single
        // card that takes the whole width.
        QTest::addRow("exactly two") << 272.0 << 2 << 132.0;
        QTest::addRow("just short of two") << 271.0 << 1 << 271.0;
        QTest::addRow("narrower than one card") << 100.0 << 1 << 100.0;
        // There is always at least one column, even before layout has given the list a width.
        QTest::addRow("no width yet") << 0.0 << 1 << 0.0;
    }
    void grid() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, cardWidth);
        QCOMPARE(PickerRules::gridColumns(width), columns);
        QCOMPARE(PickerRules::cardWidth(width), cardWidth);
    }

    void listRows() {
        const QList<OstrelTheme> themes{
            theme(u"c1"_qs, u"CLASSIC"_qs), theme(u"c2"_qs, u"CLASSIC"_qs),
            theme(u"c3"_qs, u"CLASSIC"_qs), theme(u"s1"_qs, u"SPACE"_qs)};
        using Row = PickerRules::ListRow;
        // With two columns, the three CLASSIC cards split into rows of two and one, and SPACE
        // starts a new row under its own heading. Card indexes count from 0 within their section,
        // so the SPACE card is 0 in section 1. The last number is 0 for the first heading, 12 for
        // a later heading or the first cards under one, and 8 between card rows.
        const QList<Row> expected{Row{u"CLASSIC"_qs, {}, 0, 0}, Row{{}, {0, 1}, 0, 12},
                                  Row{{}, {2}, 0, 8}, Row{u"SPACE"_qs, {}, 1, 12},
                                  Row{{}, {0}, 1, 12}};
        QCOMPARE(PickerRules::listRows(PickerRules::sections(themes), 2), expected);
        QVERIFY(PickerRules::listRows({}, 4).isEmpty());
    }

    void cardFill_data() {
        QTest::addColumn<int>("meshSize");
        QTest::addColumn<QList<QColor>>("fill");
        const QColor panel(0x33, 0x22, 0x11);
        // Colours 0, 4 and 8 of the nine are the ends and the middle of the mesh's diagonal. Any
        // other mesh size in this table gives the panel colour alone.
        QTest::addRow("3 x 3 mesh: corners and centre")
            << 9 << QList<QColor>{QColor(0, 0, 0), QColor(4, 4, 4), QColor(8, 8, 8)};
        QTest::addRow("2 x 2 mesh: flat panel") << 4 << QList<QColor>{panel};
        QTest::addRow("4 x 4 mesh: flat panel") << 16 << QList<QColor>{panel};
        QTest::addRow("no mesh: flat panel") << 0 << QList<QColor>{panel};
    }
    void cardFill() {
        QFETCH(int, meshSize);
        QFETCH(QList<QColor>, fill);
        QList<QColor> mesh;
        for (int i = 0; i < meshSize; ++i) {
            // Each grey equals its index, so the colours in the result tell which mesh points were
            // picked.
            mesh.append(QColor(i, i, i));
        }
        QCOMPARE(PickerRules::cardFill(mesh, QColor(0x33, 0x22, 0x11)), fill);
    }

    void cardFrame() {
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE(PickerRules::cardFrame(true), (CardFrameLook{2.5, true, 1, 0.5}));
        QCOMPARE(PickerRules::cardFrame(false), (CardFrameLook{1, false, 0.15, 0}));
    }

    // A name that fits keeps its size; a wider one shrinks just enough, down to 70 % and no
    // further (past that it is cut off instead).
    void nameScale_data() {
        QTest::addColumn<double>("natural");
        QTest::addColumn<double>("room");
        QTest::addColumn<double>("scale");
        QTest::addRow("fits") << 80.0 << 114.0 << 1.0;
        QTest::addRow("exactly fills its room") << 114.0 << 114.0 << 1.0;
        // The scale is the room divided by the natural width: 114 / 120 = 0.95. For a width of 400
        // that would be 0.285, so the floor of 0.7 applies.
        QTest::addRow("a little too wide") << 120.0 << 114.0 << 0.95;
        // Row names go through printf-style formatting, so a percent sign has to be doubled.
        QTest::addRow("needs exactly 70 %%") << 100.0 << 70.0 << 0.7;
        QTest::addRow("needs 73 %%, the old floor") << 100.0 << 73.0 << 0.73;
        QTest::addRow("far too wide stops at 70 %%") << 400.0 << 114.0 << 0.7;
        // A natural width of zero must give full size and not be used as a divisor.
        QTest::addRow("empty name") << 0.0 << 114.0 << 1.0;
    }

    void nameScale() {
        QFETCH(double, natural);
        QFETCH(double, room);
        QFETCH(double, scale);
        // QCOMPARE allows doubles a tiny relative error, so quotients such as 0.95 need not be
        // exact in binary.
        QCOMPARE(PickerRules::nameScale(natural, room), scale);
    }

    void cardLabel() {
        // Only the second text is lowered; the name keeps its capitals.
        QCOMPARE(PickerRules::cardLabel(u"DEEP FIELD"_qs, u"TEN THOUSAND FAINT GALAXIES"_qs),
                 u"DEEP FIELD, ten thousand faint galaxies"_qs);
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it, at the end.
OSTREL_TEST_APPLESS_MAIN(RowsRulesTest)
#include "RowsRulesTest.moc"
