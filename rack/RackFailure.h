#pragma once

#include <QString>

// Why a refresh or a run gave nothing: what kind of failure it was, and the sentence the user
// is told. The rack's coroutines end in one of these (or none); exceptions never leave them.
struct RackFailure {
    enum class Kind {
        unreachable,    // the product list or its signature had no complete good answer
        badSignature,   // the catalog's signature did not verify
        unreadable,     // a signed catalog whose document cannot be read, or another fault
        staleCatalog,   // a list older than one already accepted
        expiredCatalog, // a list held back past its end
        stopped,        // the user stopped the run
        download,       // an archive did not arrive whole
        install,        // the installer refused the item or could not place it
    };

    Kind kind = Kind::unreachable;
    QString sentence;

    bool operator==(const RackFailure&) const = default;
};
