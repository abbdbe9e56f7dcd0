#pragma once

#include <QString>
#include <QStringList>
#include <catalog/Catalog.h>
#include <optional>

// The program's own bundle may be replaced or removed only by the program's own entry. No
// other entry's part target or `replaces` path may be it, hold it or lie inside it: the
// running bundle, or the program's copy in the Applications folder.
//
// The places it lives are resolved once, when it is made (as written and, where they exist,
// through any links), and then asked about every entry of a run or a catalog.
class OwnBundle {
public:
    // The places the program lives: the running bundle, its namesake in `applications` (where
    // moving to the Applications folder puts it), and where the own entry's parts go there.
    static QStringList locations(const QString& applications,
                                 const std::optional<QString>& runningBundle,
                                 const std::optional<CatalogItem>& own);

    explicit OwnBundle(const QStringList& locations);

    // The first part target or `replaces` location of `item` (its path joined to
    // `applications`) that is, holds or lies inside one of the locations. Compared as the
    // Mac's file system compares names: letter case and Unicode composition do not tell two
    // names apart.
    std::optional<QString> firstReaching(const CatalogItem& item,
                                         const QString& applications) const;

private:
    QStringList m_forms;
};
