/*
 * Turns installer values into short text for test failure messages.
 */
#include "InstallerPrinting.h"

#include <QTest>

QString describe(const ItemStatus& status) {
    switch (status.kind()) {
    case ItemStatus::Case::UpToDate:
        return QStringLiteral("upToDate(%1)").arg(status.version());
    case ItemStatus::Case::Update:
        return QStringLiteral("update(from: %1, to: %2)").arg(status.from(), status.to());
    case ItemStatus::Case::FromAppStore:
        return QStringLiteral("fromAppStore(%1)").arg(status.version());
    case ItemStatus::Case::NotInstalled:
        return QStringLiteral("notInstalled");
    }
    // Reached only when the kind is none of the four cases.
    return QStringLiteral("?");
}

char* toString(const ItemStatus& status) {
    // QTest::toString allocates the text, and the caller has to free it with delete[].
    return QTest::toString(describe(status));
}

char* toString(const InstallError& error) {
    // The error text goes in last, so a "%1" inside it stays as it is.
    return QTest::toString(QStringLiteral("%1: %2").arg(int(error.kind())).arg(error.text()));
}
