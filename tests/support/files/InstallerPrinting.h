#pragma once

#include <QMetaType>
#include <QString>
#include <installer/InstallError.h>
#include <installer/ItemStatus.h>

// Readable QCOMPARE failures for installer values, found by argument-dependent lookup.
QString describe(const ItemStatus& status);
char* toString(const ItemStatus& status);
char* toString(const InstallError& error);

Q_DECLARE_METATYPE(ItemStatus)
Q_DECLARE_METATYPE(InstallError)
