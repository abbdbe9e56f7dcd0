/*
 * Feeds Catalog::read() JSON put together by the CatalogJsonText helpers and checks where it is
 * strict and where it forgives. A broken document, or one whose products are missing or not an
 * array, must throw CatalogReadError. Trouble in the program's own entry, the announcements or the
 * publication times costs just that part, and the products still load. The last test reads numbers
 * with Qt's own JSON classes and records how they treat large and whole values. The data slots
 * supply the rows for the slots they are named after.
 */
#include "CatalogJsonText.h"
#include "CatalogSigning.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QVariant>
#include <TestEntry.h>
#include <catalog/Catalog.h>
#include <catalog/CatalogDocument.h>
#include <catalog/CatalogError.h>

using namespace Qt::StringLiterals;
using CatalogJsonText::array;
using CatalogJsonText::coming;
using CatalogJsonText::document;
using CatalogJsonText::object;
using CatalogJsonText::product;
using Stamp = std::optional<std::int64_t>;

// The document as a whole: when it is refused, and how the program's own entry and the
// announcements are read around the products.
class CatalogDocumentTest : public QObject {
    Q_OBJECT

    static QByteArray nestedArrays(int depth) {
        // A depth of 3 gives [[[]]].
        return QByteArray("[").repeated(depth) + QByteArray("]").repeated(depth);
    }

private slots:
    void refusesAnUnusableDocument_data() {
        QTest::addColumn<QByteArray>("json");

        QTest::addRow("empty") << QByteArray();
        QTest::addRow("not JSON") << QByteArray("products: []");
        QTest::addRow("top level is an array") << array({product("a")});
        QTest::addRow("top level is null") << QByteArray("null");
        QTest::addRow("no products") << object({{"coming", "[]"}});
        QTest::addRow("products null") << object({{"products", "null"}});
        QTest::addRow("products is an object") << object({{"products", product("a")}});
        QTest::addRow("products is text") << object({{"products", R"("[]")"}});
        QTest::addRow("garbage after the document") << document({product("a")}) + " x";
        QTest::addRow("cut short") << document({product("a")}).chopped(1);
        // The byte 0xC3 opens a two-byte sequence, but 0x28 is a plain bracket and cannot continue
        // it.
        QTest::addRow("invalid UTF-8 in a text")
            << document({product("a", {{"summary", "\"\xC3\x28\""}})});
        QTest::addRow("nested 10,000 levels deep")
            << object({{"products", "[]"}, {"extra", nestedArrays(10000)}});
        // Cuts the closing brace off a product and leaves an expansions array open in its place,
        // 5,000 times over, then closes each level with "]}". One level would read
        // {...,"expansions":[{deepest}]}. The JSON is well formed, so depth is the reason to
        // refuse it, and the reader has to throw instead of running out of stack.
        QTest::addRow("expansions nested 10,000 levels deep") << [] {
            // Each expansion level is an array and an object: 5,000 of them make 10,000.
            const QByteArray opening = product("x").chopped(1) + R"(,"expansions":[)";
            return document(
                {opening.repeated(5000) + product("deepest") + QByteArray("]}").repeated(5000)});
        }();
    }

    void refusesAnUnusableDocument() {
        QFETCH(QByteArray, json);

        QVERIFY_THROWS_EXCEPTION(CatalogReadError, Catalog::read(json));
    }

    void nestingLimitIsWhereItSays() {
        const auto withDepth = [](int depth) {
            // The top-level object is one level, so the extra value gets one level less.
            return object({{"products", "[]"}, {"extra", nestedArrays(depth - 1)}});
        };
        // The deepest allowed document must load and one level more must fail, which catches a
        // limit that is off by one. For a depth of 3 the value is [[]] inside the top-level
        // object.
        QCOMPARE(Catalog::read(withDepth(CatalogDocument::maximumDepth)).products.size(), 0);
        QVERIFY_THROWS_EXCEPTION(CatalogReadError,
                                 Catalog::read(withDepth(CatalogDocument::maximumDepth + 1)));
    }

    // Most of the bulk is white space between tokens, which the reader still has to walk.
    void readsA50MegabyteCatalog() {
        // 1,024 products with 50 KiB of spaces each make exactly 50 MiB of padding. The product
        // texts come on top, which is why the size below can be compared with a plain
        // greater-than.
        const QByteArray padding(qsizetype(50) * 1024, ' ');
        QByteArrayList products;
        for (int index = 0; index < 1024; ++index) {
            products.append(padding + product(QByteArray::number(index)));
        }
        const QByteArray json = document(products);
        QVERIFY(json.size() > qsizetype(50) * 1024 * 1024);
        QCOMPARE(Catalog::read(json).products.size(), 1024);
    }

    void emptyProductsLoadNothing() {
        const Catalog catalog = Catalog::read(document({}));
        // An empty array is a valid catalog, unlike a missing one. Equality with a default Catalog
        // also shows that the program's entry, the announcements and both times stay absent.
        QVERIFY(catalog == Catalog{});
    }

    void readsTheSampleCatalog() {
        const Catalog catalog = Catalog::read(CatalogSigning::sampleCatalog());

        QCOMPARE(catalog.ostrel->id, u"ostrel"_s);
        QStringList ids;
        for (const CatalogItem& item : catalog.products) {
            ids.append(item.id);
        }
        // Comparing whole lists checks the order as well: products keep the order they have in the
        // document.
        QCOMPARE(ids, (QStringList{u"tidewell"_s, u"brasslight"_s, u"loam-drums"_s}));
        const CatalogItem& tidewell = catalog.products[0];
        QCOMPARE(tidewell.appParts().size(), 2);
        QCOMPARE(tidewell.replaces->size(), 1);
        QCOMPARE(tidewell.expansions->at(0).kind, CatalogItem::Kind::pack);
        QCOMPARE(catalog.products[2].file.size, 734003200);
        QCOMPARE(catalog.coming->size(), 1);
        QCOMPARE(catalog.coming->at(0).link, u"https://velkaroaudio.com/ferrule"_s);
    }

    void readsTheProgramsOwnEntryLeniently_data() {
        QTest::addColumn<QByteArray>("ostrel");
        QTest::addColumn<bool>("present");

        // An empty value has to make the helpers leave the key out altogether. A bare "ostrel":
        // with nothing after it would be invalid JSON, and the read would throw instead of
        // returning a catalog with one product.
        QTest::addRow("absent") << QByteArray() << false;
        QTest::addRow("null") << QByteArray("null") << false;
        QTest::addRow("text") << QByteArray(R"("1.1.0")") << false;
        QTest::addRow("missing build") << product("ostrel", {{"build", ""}}) << false;
        QTest::addRow("bad parts") << product("ostrel", {{"parts", "[1]"}}) << false;
        QTest::addRow("valid") << product("ostrel") << true;
    }

    void readsTheProgramsOwnEntryLeniently() {
        QFETCH(QByteArray, ostrel);
        QFETCH(bool, present);

        const Catalog catalog = Catalog::read(document({product("a")}, {{"ostrel", ostrel}}));
        QCOMPARE(catalog.ostrel.has_value(), present);
        QCOMPARE(catalog.products.size(), 1);
    }

    // The publication times are extras: a whole number reads as itself however it is written,
    // anything else is absent, and the products load either way.
    void readsThePublicationTimesLeniently_data() {
        QTest::addColumn<QByteArray>("value");
        // An empty Stamp means absent, which is not the same as a time of 0.
        QTest::addColumn<Stamp>("expected");

        QTest::addRow("absent") << QByteArray() << Stamp();
        QTest::addRow("null") << QByteArray("null") << Stamp();
        QTest::addRow("integer") << QByteArray("1765843200") << Stamp(1765843200);
        QTest::addRow("negative") << QByteArray("-5") << Stamp(-5);
        QTest::addRow("written as text") << QByteArray(R"("1765843200")") << Stamp();
        QTest::addRow("with a fraction") << QByteArray("1765843200.5") << Stamp();
        // What counts is the value, not the spelling: 1.797e9 is 1797000000 and has no fraction,
        // so it is accepted. 1e19 is whole too, but lies above the 64-bit maximum of about
        // 9.22e18.
        QTest::addRow("a whole number with an exponent")
            << QByteArray("1.797e9") << Stamp(1797000000);
        QTest::addRow("a whole number with a point")
            << QByteArray("1765843200.0") << Stamp(1765843200);
        QTest::addRow("a whole number with an exponent beyond 64 bits")
            << QByteArray("1e19") << Stamp();
        QTest::addRow("beyond 64 bits") << QByteArray("9223372036854775808") << Stamp();
        QTest::addRow("an object") << QByteArray("{}") << Stamp();
    }

    void readsThePublicationTimesLeniently() {
        QFETCH(QByteArray, value);
        QFETCH(Stamp, expected);

        const Catalog published = Catalog::read(document({product("a")}, {{"published", value}}));
        QCOMPARE(published.published, expected);
        QVERIFY(!published.expires);
        QCOMPARE(published.products.size(), 1);

        // The same value is tried under each key in turn, and the other time must stay empty. That
        // would catch a reader that mixes up the two keys.
        const Catalog expiring = Catalog::read(document({product("a")}, {{"expires", value}}));
        QCOMPARE(expiring.expires, expected);
        QVERIFY(!expiring.published);
    }

    void readsAnnouncementsLeniently_data() {
        QTest::addColumn<QByteArray>("coming");
        QTest::addColumn<std::optional<QStringList>>("ids");

        QTest::addRow("absent") << QByteArray() << std::optional<QStringList>();
        QTest::addRow("null") << QByteArray("null") << std::optional<QStringList>();
        QTest::addRow("a number") << QByteArray("3") << std::optional<QStringList>();
        QTest::addRow("an object") << coming("c") << std::optional<QStringList>();
        // An empty array gives a list with no entries, which is kept apart from no list at all.
        // The rows after this one show that a bad entry is dropped by itself and the valid ones
        // around it stay.
        QTest::addRow("empty") << QByteArray("[]") << std::optional<QStringList>(QStringList{});
        QTest::addRow("a number and a valid one")
            << array({"3", coming("c")}) << std::optional<QStringList>(QStringList{u"c"_s});
        QTest::addRow("missing when, then valid")
            << array({coming("b", {{"when", ""}}), coming("c")})
            << std::optional<QStringList>(QStringList{u"c"_s});
        QTest::addRow("null shape and link, unknown key")
            << array({coming("c", {{"shape", "null"}, {"link", "null"}, {"eta", "2"}})})
            << std::optional<QStringList>(QStringList{u"c"_s});
        QTest::addRow("link is a number") << array({coming("b", {{"link", "1"}}), coming("c")})
                                          << std::optional<QStringList>(QStringList{u"c"_s});
    }

    void readsAnnouncementsLeniently() {
        // Inside this test the name coming is the fetched JSON text and hides the helper function
        // of the same name.
        QFETCH(QByteArray, coming);
        QFETCH(std::optional<QStringList>, ids);

        const Catalog catalog = Catalog::read(document({product("a")}, {{"coming", coming}}));
        QCOMPARE(catalog.products.size(), 1);
        std::optional<QStringList> read;
        if (catalog.coming) {
            // Creates the list before the loop, so that a catalog with an empty announcement list
            // compares equal to an empty list and not to an absent one.
            read.emplace();
            for (const ComingItem& item : *catalog.coming) {
                read->append(item.id);
            }
        }
        QCOMPARE(read, ids);
    }

    void readsAnAnnouncementsFields() {
        const Catalog catalog = Catalog::read(document(
            {}, {{"coming", array({coming("c", {{"shape", R"("delay")"},
                                                {"link", "\"https://example.com/c\""}})})}}));
        // Only shape and link are set above. The other four values are what coming("c") fills in
        // by itself, so a change to the helper's defaults has to be repeated here.
        const ComingItem expected{u"c"_s,      u"Soon c"_s, u"Later."_s,
                                  u"Autumn"_s, u"delay"_s,  u"https://example.com/c"_s};
        QVERIFY(catalog.coming->at(0) == expected);
    }

    // Why the catalog is not read with Qt's JSON reader: it cannot tell 1.0 from 1, and it
    // folds an integer below the 64-bit range into the lowest 64-bit value.
    void qtReaderFoldsNumbers_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QMetaType::Type>("type");
        QTest::addColumn<double>("value");

        // As doubles the values of this row and the next are the same, since 9223372036854775807
        // rounds up to 2 to the power of 63. The type is what tells them apart: the first stays an
        // integer, the second becomes a double.
        QTest::addRow("highest 64-bit")
            << QByteArray("9223372036854775807") << QMetaType::LongLong << 9223372036854775807.0;
        QTest::addRow("one past highest")
            << QByteArray("9223372036854775808") << QMetaType::Double << 9223372036854775808.0;
        QTest::addRow("one past lowest")
            << QByteArray("-9223372036854775809") << QMetaType::LongLong << -9223372036854775808.0;
        QTest::addRow("fraction") << QByteArray("1.5") << QMetaType::Double << 1.5;
        QTest::addRow("exponent") << QByteArray("1e3") << QMetaType::LongLong << 1000.0;
        QTest::addRow("whole number with a fraction part")
            << QByteArray("1.0") << QMetaType::LongLong << 1.0;
    }

    void qtReaderFoldsNumbers() {
        QFETCH(QByteArray, written);
        QFETCH(QMetaType::Type, type);
        QFETCH(double, value);

        // The number is wrapped in an object so that fromJson() gets a full document. The type of
        // the variant then shows whether Qt holds the number as an integer or as a double.
        const QVariant read =
            QJsonDocument::fromJson("{\"n\":" + written + "}").object().value(u"n"_s).toVariant();
        QCOMPARE(read.typeId(), int(type));
        QCOMPARE(read.toDouble(), value);
    }
};

OSTREL_TEST_APPLESS_MAIN(CatalogDocumentTest)
#include "CatalogDocumentTest.moc"
