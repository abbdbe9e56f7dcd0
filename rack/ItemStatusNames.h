#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <installer/ItemStatus.h>

// The status cases the rows carry, reachable from QML by name (ItemStatus.UpToDate). The
// installer stays free of QML: its gadget is named here, in the rack's QML module.
namespace ItemStatusNames {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(ItemStatusCases)
QML_NAMED_ELEMENT(ItemStatus)
} // namespace ItemStatusNames
