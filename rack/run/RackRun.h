#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <catalog/Catalog.h>
#include <cstdint>
#include <installer/Installer.h>
#include <memory>
#include <optional>
#include <rack/RackFailure.h>
#include <rack/RackOptions.h>
#include <rack/download/StopToken.h>
#include <rack/download/TransferLimits.h>

// One install run of the rack's queue: it waits its turn for the install lock, recovers what
// a dead run left, then downloads and installs each item in order, saying what it does and
// how far it is. The rack starts it and shows how it ended.
class RackRun : public QObject {
    Q_OBJECT

public:
    // What a run works on, fixed when it begins; the run never looks at the rack's queue again.
    struct Plan {
        QList<CatalogItem> queue;
        std::int64_t total = 1;
        // The program's own entry, and where in the queue its update is (none when not queued).
        std::optional<CatalogItem> own;
        std::optional<qsizetype> ownUpdate;
        std::optional<QString> ownLocation;
        // Where the program itself lives, which only its own entry may replace.
        QStringList ownBundles;
        Installer installer;
        TransferLimits limits;
    };

    // How a run ended: why it failed (none when it did not), what the user must read, and
    // whether the program's own update was installed.
    struct Ending {
        std::optional<RackFailure> failure;
        QStringList notes;
        bool ownInstalled = false;
    };

    // The options are the rack's and outlive this.
    explicit RackRun(const RackOptions& options, QObject* parent = nullptr);

    // Empty when this went away meanwhile.
    QCoro::Task<std::optional<Ending>> work(std::shared_ptr<const Plan> plan,
                                            std::shared_ptr<StopToken> stop);

signals:
    void messageChanged(const QString& message);
    void progressed(double progress);

private:
    const RackOptions& m_options;
};
