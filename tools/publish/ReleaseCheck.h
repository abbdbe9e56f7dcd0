#pragma once

#include <QString>
#include <QStringList>
#include <catalog/Catalog.h>
#include <installer/Installer.h>

// Proves that a release archive holds what its catalog item announces, with the same readers,
// unpacking tool and signature check the program uses when it installs the item. Each
// function returns the problems found, one sentence each; none means the archive is sound.
namespace ReleaseCheck {

// Every bundle of the item's parts passes the installer's own proof (BundleProof): it sits
// at its path in the archive, reached without any link, carries the part's identifier and
// exactly the item's version and build, and passes the code check of the given installer
// (its requirement and anchor: the maker's Developer ID), plugins included.
QStringList app(const CatalogItem& item, const QString& zip, const Installer& installer);

// The archive installs as a pack: one top folder and no symbolic links, tried as a practice
// installation into a throwaway folder.
QStringList pack(const CatalogItem& item, const QString& zip);

} // namespace ReleaseCheck
