#pragma once

#include <QTest>

// A test class that shares its executable with the other classes of its folder: instead of a
// main() of its own it defines an entry, and the executable's main calls the one its first
// argument names. The entry does what QTest's own main would do, so the class runs exactly as
// it would alone.
#define OSTREL_TEST_ENTRY(TestObject, ...)                                                         \
    int ostrelTestEntry_##TestObject(int argc, char* argv[]) {                                     \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// The counterparts of QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN.
#define OSTREL_TEST_MAIN(TestObject) OSTREL_TEST_ENTRY(TestObject, QTEST_MAIN_SETUP())
#define OSTREL_TEST_GUILESS_MAIN(TestObject)                                                       \
    OSTREL_TEST_ENTRY(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define OSTREL_TEST_APPLESS_MAIN(TestObject) OSTREL_TEST_ENTRY(TestObject)
