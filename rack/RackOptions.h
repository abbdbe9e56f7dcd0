#pragma once

#include <QString>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>
#include <installer/Installer.h>
#include <memory>
#include <optional>
#include <platform/desktop/Desktop.h>
#include <rack/download/TransferLimits.h>
#include <rack/run/DeadRuns.h>
#include <rack/run/VolumeSpare.h>

// What a rack is wired to. The program uses the defaults: the built-in catalog address and
// key, this machine's folders, the running bundle and the real desktop. Tests replace them
// with a local server, a key of their own, pretend folders and a desktop they can watch.
struct RackOptions {
    // The built-in catalog address: https, on the maker's download host, "/ostrel/catalog.json".
    static QUrl defaultCatalog();

    QUrl catalogURL = defaultCatalog();
    QString publicKey = defaultPublicKey();
    // The installer every operation uses; its places are the folders the rack writes to.
    Installer installer = standardInstaller();
    // Where the running program's bundle is; none when it does not run from one.
    std::optional<QString> runningBundle = defaultRunningBundle();
    // How long either catalog request may go without an answer.
    std::chrono::milliseconds fetchTimeout{60000};
    // How long a download may go without receiving anything.
    std::chrono::milliseconds downloadIdleLimit{60000};
    // Any transfer (catalog, signature, archive) whose average rate over the last
    // `slowWindow` is below `slowBytesPerSecond` is given up, judged from the window's end on.
    std::chrono::milliseconds slowWindow{60000};
    std::int64_t slowBytesPerSecond = 1024;
    // The most bytes read of "catalog.json" and "catalog.sig"; real ones are far smaller.
    std::int64_t catalogByteLimit = std::int64_t{16} * 1024 * 1024;
    std::int64_t signatureByteLimit = std::int64_t{4} * 1024;
    // How long fetching "catalog.json", and again "catalog.sig", may take in all, however
    // steadily the server sends: a pulsing server must not keep the window loading for hours.
    std::chrono::milliseconds catalogDeadline{120000};
    // The time now, in seconds since 1970 UTC, against which a catalog's "expires" is judged.
    std::function<std::int64_t()> now = &defaultNow;
    // The volume that holds a path (or its nearest existing ancestor) and its free bytes;
    // none when it cannot be measured.
    std::function<std::optional<VolumeSpare::Volume>(const QString&)> volumeSpare =
        defaultVolumeSpare();
    // Finishes or undoes what dead install runs left (DeadRuns); the first refresh runs it on
    // a worker and waits for it before it reads what is installed.
    std::function<void(const Places&, const std::optional<QString>&)> recoverDeadRuns =
        &DeadRuns::recover;
    // The name of an open music program that hosts the maker's plugins, if any. It may
    // block; the rack asks it on a worker thread and counts no answer within
    // HostCheck::answerLimit as none.
    std::function<std::optional<QString>()> openHost = defaultOpenHost();
    std::shared_ptr<Desktop> desktop = std::make_shared<SystemDesktop>();

    // The limits of one transfer that may be silent for `idle`, with no bound on its size.
    TransferLimits transferLimits(std::chrono::milliseconds idle) const;

    static QString defaultPublicKey();
    static std::int64_t defaultNow();
    static Installer standardInstaller();
    static std::optional<QString> defaultRunningBundle();
    static std::function<std::optional<VolumeSpare::Volume>(const QString&)> defaultVolumeSpare();
    static std::function<std::optional<QString>()> defaultOpenHost();
};
