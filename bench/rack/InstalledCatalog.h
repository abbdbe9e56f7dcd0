#pragma once

#include <CatalogSigning.h>
#include <LocalHttpServer.h>
#include <QTemporaryDir>
#include <installer/Places.h>
#include <rack/RackOptions.h>

// The stage of the refresh benchmarks: a signed catalog of `productCount` apps, each
// carrying one plugin and two pack expansions, served from 127.0.0.1; folders where all of
// it is installed and current, every plugin in the registry stand-in; and empty folders.
// Making it sets XDG_DATA_HOME, where the stand-ins keep their lists, to a folder of its own.
class InstalledCatalog {
public:
    static constexpr int productCount = 300;

    InstalledCatalog();

    QTemporaryDir root;
    LocalHttpServer server;
    CatalogSigning signer;
    Places installed;
    Places empty;

    // A rack's options for refreshing this catalog into `places`; the program's own entry
    // and the host check are left out.
    RackOptions options(const Places& places) const;
};
