#include "CatalogJsonText.h"

#include <QTest>
#include <TestEntry.h>
#include <catalog/Catalog.h>

using namespace Qt::StringLiterals;
using CatalogJsonText::array;
using CatalogJsonText::document;
using CatalogJsonText::file;
using CatalogJsonText::object;
using CatalogJsonText::product;

// How one product element is read: kept with its fields, or dropped while its neighbours
// stay in order.
class CatalogItemReadTest : public QObject {
    Q_OBJECT

    static QStringList productIDs(const QByteArray& candidate) {
        const Catalog catalog = Catalog::read(
            document({product("before"), candidate, product("after", {{"kind", R"("pack")"}})}));
        QStringList ids;
        for (const CatalogItem& item : catalog.products) {
            ids.append(item.id);
        }
        return ids;
    }

    static CatalogItem onlyProduct(const QByteArray& json) {
        const Catalog catalog = Catalog::read(document({json}));
        if (catalog.products.size() != 1) {
            qFatal("expected exactly one product");
        }
        return catalog.products.first();
    }

private slots:
    void keepsOrDropsAProduct_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("kept");

        const QByteArray noPath = object({{"bundleID", R"("a.b")"}});
        const QByteArray goodPart = object({{"path", R"("A.app")"}, {"bundleID", R"("a.b")"}});
        QTest::addRow("valid app") << product("x") << true;
        QTest::addRow("valid pack") << product("x", {{"kind", R"("pack")"}}) << true;
        QTest::addRow("kind App with a capital") << product("x", {{"kind", R"("App")"}}) << false;
        QTest::addRow("kind neither app nor pack")
            << product("x", {{"kind", R"("plugin")"}}) << false;
        QTest::addRow("kind missing") << product("x", {{"kind", ""}}) << false;
        QTest::addRow("id missing") << product("x", {{"id", ""}}) << false;
        QTest::addRow("id is a number") << product("x", {{"id", "7"}}) << false;
        QTest::addRow("name null") << product("x", {{"name", "null"}}) << false;
        QTest::addRow("summary missing") << product("x", {{"summary", ""}}) << false;
        QTest::addRow("version is a number") << product("x", {{"version", "1.2"}}) << false;
        QTest::addRow("file missing") << product("x", {{"file", ""}}) << false;
        QTest::addRow("file null") << product("x", {{"file", "null"}}) << false;
        QTest::addRow("file is text") << product("x", {{"file", R"("a.zip")"}}) << false;
        QTest::addRow("file without size")
            << product("x", {{"file", file({{"size", ""}})}}) << false;
        QTest::addRow("file without sha256")
            << product("x", {{"file", file({{"sha256", ""}})}}) << false;
        QTest::addRow("file url is a number")
            << product("x", {{"file", file({{"url", "1"}})}}) << false;
        QTest::addRow("shape null") << product("x", {{"shape", "null"}}) << true;
        QTest::addRow("shape is a number") << product("x", {{"shape", "3"}}) << false;
        QTest::addRow("afterInstall is an object")
            << product("x", {{"afterInstall", "{}"}}) << false;
        QTest::addRow("unknown keys at every level")
            << product("x", {{"colour", R"("red")"},
                             {"file", file({{"mirror", "[1,2]"}})},
                             {"parts", array({object({{"path", R"("A.app")"},
                                                      {"bundleID", R"("a.b")"},
                                                      {"arch", R"("arm64")"}})})}})
            << true;
        QTest::addRow("expansions null") << product("x", {{"expansions", "null"}}) << true;
        QTest::addRow("expansions not an array") << product("x", {{"expansions", "{}"}}) << false;
        QTest::addRow("expansions with a bad element")
            << product("x", {{"expansions", array({"5", product("e")})}}) << true;
        QTest::addRow("parts empty") << product("x", {{"parts", "[]"}}) << true;
        QTest::addRow("parts not an array") << product("x", {{"parts", goodPart}}) << false;
        QTest::addRow("parts with one bad element")
            << product("x", {{"parts", array({goodPart, noPath})}}) << false;
        QTest::addRow("parts with a null element")
            << product("x", {{"parts", array({goodPart, "null"})}}) << false;
        QTest::addRow("replaces with one bad element")
            << product("x", {{"replaces", array({noPath})}}) << false;
        QTest::addRow("replaces null") << product("x", {{"replaces", "null"}}) << true;
        QTest::addRow("element is a number") << QByteArray("12") << false;
        QTest::addRow("element is null") << QByteArray("null") << false;
        QTest::addRow("element is text") << QByteArray(R"("x")") << false;
        QTest::addRow("element is an array") << array({product("x")}) << false;
    }

    void keepsOrDropsAProduct() {
        QFETCH(QByteArray, element);
        QFETCH(bool, kept);

        const QStringList expected = kept ? QStringList{u"before"_s, u"x"_s, u"after"_s}
                                          : QStringList{u"before"_s, u"after"_s};
        QCOMPARE(productIDs(element), expected);
    }

    // Integers are read exactly: only an integer token within the signed 64-bit range.
    void readsIntegersExactly_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<std::int64_t>("value");

        QTest::addRow("zero") << QByteArray("0") << true << std::int64_t(0);
        QTest::addRow("negative") << QByteArray("-3") << true << std::int64_t(-3);
        QTest::addRow("minus zero") << QByteArray("-0") << true << std::int64_t(0);
        QTest::addRow("highest 64-bit") << QByteArray("9223372036854775807") << true
                                        << std::numeric_limits<std::int64_t>::max();
        QTest::addRow("lowest 64-bit") << QByteArray("-9223372036854775808") << true
                                       << std::numeric_limits<std::int64_t>::min();
        QTest::addRow("one past highest")
            << QByteArray("9223372036854775808") << false << std::int64_t(0);
        QTest::addRow("one past lowest")
            << QByteArray("-9223372036854775809") << false << std::int64_t(0);
        QTest::addRow("past unsigned 64-bit")
            << QByteArray("18446744073709551616") << false << std::int64_t(0);
        QTest::addRow("fraction") << QByteArray("1.5") << false << std::int64_t(0);
        QTest::addRow("whole number with a fraction part")
            << QByteArray("1.0") << false << std::int64_t(0);
        QTest::addRow("exponent") << QByteArray("1e3") << false << std::int64_t(0);
        QTest::addRow("number as text") << QByteArray(R"("7")") << false << std::int64_t(0);
        QTest::addRow("true") << QByteArray("true") << false << std::int64_t(0);
        QTest::addRow("null") << QByteArray("null") << false << std::int64_t(0);
    }

    void readsIntegersExactly() {
        QFETCH(QByteArray, written);
        QFETCH(bool, kept);
        QFETCH(std::int64_t, value);

        const Catalog catalog =
            Catalog::read(document({product("build", {{"build", written}}),
                                    product("size", {{"file", file({{"size", written}})}})}));
        QCOMPARE(catalog.products.size(), kept ? 2 : 0);
        if (kept) {
            QCOMPARE(catalog.products[0].build, value);
            QCOMPARE(catalog.products[1].file.size, value);
        }
    }

    void readsEveryField() {
        const CatalogItem item = onlyProduct(product(
            "x", {{"kind", R"("pack")"},
                  {"shape", R"("drum")"},
                  {"afterInstall", R"("Restart your host.")"},
                  {"appName", R"("X Tool.app")"},
                  {"bundleID", R"("com.example.x")"},
                  {"folder", R"("X Sounds")"},
                  {"expansions", "[]"},
                  {"parts", array({object({{"path", R"("X.app")"}, {"bundleID", R"("x.a")"}})})},
                  {"replaces",
                   array({object({{"path", R"("Old X.app")"}, {"bundleID", R"("x.old")"}})})},
                  {"name", "\"Zoë \\u2013 \\\"X\\\"\""}}));

        CatalogItem expected;
        expected.id = u"x"_s;
        expected.name = u"Zoë – \"X\""_s;
        expected.kind = CatalogItem::Kind::pack;
        expected.summary = u"A product."_s;
        expected.version = u"1.2.3"_s;
        expected.build = 42;
        expected.shape = u"drum"_s;
        expected.afterInstall = u"Restart your host."_s;
        expected.file = FileRef{u"https://downloads.example.com/a.zip"_s, u"ab12"_s, 1024};
        expected.appName = u"X Tool.app"_s;
        expected.bundleID = u"com.example.x"_s;
        expected.folder = u"X Sounds"_s;
        expected.expansions = QList<CatalogItem>{};
        expected.parts = QList<AppPart>{{u"X.app"_s, u"x.a"_s}};
        expected.replaces = QList<AppPart>{{u"Old X.app"_s, u"x.old"_s}};
        QVERIFY(item == expected);
    }

    void nullCountsAsAbsent() {
        const CatalogItem withNulls = onlyProduct(product("x", {{"shape", "null"},
                                                                {"afterInstall", "null"},
                                                                {"appName", "null"},
                                                                {"bundleID", "null"},
                                                                {"folder", "null"},
                                                                {"expansions", "null"},
                                                                {"parts", "null"},
                                                                {"replaces", "null"}}));
        QVERIFY(withNulls == onlyProduct(product("x")));
        QVERIFY(!withNulls.shape && !withNulls.expansions && !withNulls.parts);
    }

    void readsExpansionsAtAnyDepth() {
        QByteArray nested = product("level-40");
        for (int level = 39; level >= 1; --level) {
            const QByteArray id = "level-" + QByteArray::number(level);
            nested = product(id, {{"expansions", array({"false", nested, product(id + "-b")})}});
        }
        const CatalogItem top = onlyProduct(nested);
        const CatalogItem* item = &top;
        for (int level = 1; level < 40; ++level) {
            QCOMPARE(item->id, u"level-%1"_s.arg(level));
            QCOMPARE(item->expansions->size(), 2);
            QCOMPARE(item->expansions->at(1).id, u"level-%1-b"_s.arg(level));
            item = &item->expansions->at(0);
        }
        QCOMPARE(item->id, u"level-40"_s);
        QVERIFY(!item->expansions);
    }

    void appParts_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QList<AppPart>>("parts");

        const AppPart a{u"A.app"_s, u"a.a"_s};
        const AppPart b{u"Sub/B.app"_s, u"a.b"_s};
        const QByteArray partsJson =
            array({object({{"path", R"("A.app")"}, {"bundleID", R"("a.a")"}}),
                   object({{"path", R"("Sub/B.app")"}, {"bundleID", R"("a.b")"}})});
        QTest::addRow("parts as listed")
            << product("x", {{"parts", partsJson}, {"appName", R"("N.app")"}})
            << QList<AppPart>{a, b};
        QTest::addRow("empty parts stay empty")
            << product("x", {{"parts", "[]"}, {"appName", R"("N.app")"}}) << QList<AppPart>{};
        QTest::addRow("appName and bundleID")
            << product("x", {{"appName", R"("Named.app")"}, {"bundleID", R"("n.n")"}})
            << QList<AppPart>{{u"Named.app"_s, u"n.n"_s}};
        QTest::addRow("neither parts nor appName")
            << product("x") << QList<AppPart>{{u"Product x.app"_s, QString()}};
        QTest::addRow("bundleID without appName") << product("x", {{"bundleID", R"("n.n")"}})
                                                  << QList<AppPart>{{u"Product x.app"_s, u"n.n"_s}};
    }

    void appParts() {
        QFETCH(QByteArray, element);
        QFETCH(QList<AppPart>, parts);

        QVERIFY(onlyProduct(element).appParts() == parts);
    }
};

OSTREL_TEST_APPLESS_MAIN(CatalogItemReadTest)
#include "CatalogItemReadTest.moc"
