// The two halves of bench/run-install-pack that need the program's own code:
//   bench_install_pack catalog ZIP URL FOLDER
//       writes FOLDER/catalog.json (one pack, "Field Kit", whose archive is ZIP served at URL)
//       and FOLDER/catalog.sig, signed with a fresh key, and prints the key's public half
//   bench_install_pack install CATALOG_URL PUBLIC_KEY CA_PEM ROOT
//       a rack over fresh install places under ROOT (the CA_PEM root trusted) refreshes the
//       catalog, then START is pressed; prints the seconds from START to the window's "done"
//       (the run ended and the refresh that follows it shown), as the user waits for it
// Downloads go to TMPDIR, as in the program.

#include <CatalogSigning.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>
#include <installer/Installer.h>
#include <installer/proofs/FileDigest.h>
#include <platform/process/TlsTrust.h>
#include <rack/Rack.h>

namespace {

// Both halves rely on these two values: catalog() writes them into the pack's entry, and install()
// looks for the same id in the records and the same folder under places.packs. A catalog written
// before a change here no longer matches that check.
const QString packID = QStringLiteral("field-kit");
const QString packFolder = QStringLiteral("Field Kit");

// True only when the whole array was accepted, since a short write or an error's -1 differs from
// the size. An existing file is overwritten; a missing folder is not created, so opening fails.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

int catalog(const QString& zip, const QString& url, const QString& folder) {
    QString sha256;
    try {
        // The digest and the size below describe the archive as it is now, so ZIP must not change
        // between this run and the install.
        sha256 = FileDigest::sha256(zip);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const QJsonObject pack{
        {QStringLiteral("id"), packID},
        {QStringLiteral("name"), packFolder},
        {QStringLiteral("kind"), QStringLiteral("pack")},
        {QStringLiteral("summary"), QStringLiteral("Two thousand field recordings.")},
        {QStringLiteral("version"), QStringLiteral("1.0")},
        {QStringLiteral("build"), 1},
        {QStringLiteral("file"), QJsonObject{{QStringLiteral("url"), url},
                                             {QStringLiteral("sha256"), sha256},
                                             {QStringLiteral("size"), QFileInfo(zip).size()}}},
        {QStringLiteral("folder"), packFolder}};
    // These exact bytes are both written and signed. Serialising again or reformatting the file
    // afterwards would break the signature, which Catalog::verified checks over the bytes as they
    // stand.
    const QByteArray json =
        QJsonDocument(QJsonObject{{QStringLiteral("products"), QJsonArray{pack}}}).toJson();
    const CatalogSigning signer;
    const QDir out(folder);
    if (!writeFile(out.filePath(QStringLiteral("catalog.json")), json) ||
        !writeFile(out.filePath(QStringLiteral("catalog.sig")), signer.signatureFile(json))) {
        std::fprintf(stderr, "cannot write the catalog into %s\n", qPrintable(folder));
        return 1;
    }
    // Printed only once both files are written, so a failed run leaves standard output empty.
    std::printf("%s\n", qPrintable(signer.publicKey()));
    return 0;
}

int install(QCoreApplication& app, const QString& catalogURL, const QString& publicKey,
            const QString& caPem, const QString& root) {
    QFile ca(caPem);
    if (!ca.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(caPem));
        return 1;
    }
    TlsTrust::addRoots(ca.readAll());
    RackOptions options;
    options.catalogURL = QUrl(catalogURL);
    options.publicKey = publicKey;
    options.installer.places =
        Places{root + QStringLiteral("/Applications"), root + QStringLiteral("/Packs"),
               root + QStringLiteral("/Support")};
    options.runningBundle = std::nullopt;
    options.openHost = [] { return std::optional<QString>(); };
    Rack rack(options);

    // An invalid clock means START has not been pressed yet, so it also serves as the handler's
    // first state.
    QElapsedTimer clock;
    bool working = false;
    bool refreshedAfter = false;
    int result = 1;
    // A good run passes through Ready (clock starts), Working (working is set), Loading
    // (refreshedAfter is set) and then Ready again, which ends it. The Loading of the first
    // refresh does not count, because the clock is not yet valid then.
    QObject::connect(&rack, &Rack::phaseChanged, &app, [&] {
        const Rack::PhaseKind kind = rack.phaseKind();
        if (!clock.isValid()) {
            // The catalog is shown: the user presses START.
            if (kind == Rack::Ready) {
                if (rack.queue().size() != 1) {
                    std::fprintf(stderr, "the pack is not queued\n");
                    app.exit(1);
                    return;
                }
                clock.start();
                // The zero timer lets this handler return before the rack starts, instead of
                // calling back into it during its own signal. The clock is already running, so
                // another Ready cannot press START twice.
                QTimer::singleShot(0, &rack, &Rack::start);
            } else if (kind == Rack::Offline) {
                std::fprintf(stderr, "offline: %s\n", qPrintable(rack.offlineText()));
                app.exit(1);
            }
            return;
        }
        working = working || kind == Rack::Working;
        refreshedAfter = refreshedAfter || (working && kind == Rack::Loading);
        if (refreshedAfter && kind != Rack::Loading) {
            // Taken before the checks below, so that reading the records and the disk does not add
            // to the figure.
            const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            const Installer installer{options.installer.places};
            const bool installed =
                installer.records().contains(packID) &&
                QFileInfo(options.installer.places.packs + QLatin1Char('/') + packFolder).isDir();
            // Leaving Loading does not prove success, as the phase may also be Offline. The run
            // passes only with no notice, the pack in the records and its folder on disk.
            if (rack.hasNotice() || !installed) {
                std::fprintf(stderr, "the install failed: %s\n",
                             rack.hasNotice() ? qPrintable(rack.notice().text) : "nothing placed");
                app.exit(1);
                return;
            }
            std::printf("%.3f\n", seconds);
            result = 0;
            app.exit(0);
        }
    });
    // Ten minutes for everything, the first refresh included, so a phase that never comes cannot
    // hang the caller.
    QTimer::singleShot(600000, &app, [&] {
        std::fprintf(stderr, "timed out\n");
        app.exit(1);
    });
    rack.refresh();
    // Zero needs both a clean exit code and result, which is cleared only after the time is
    // printed.
    return app.exec() == 0 ? result : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("catalog")) {
        return catalog(arguments.at(2), arguments.at(3), arguments.at(4));
    }
    if (arguments.size() == 6 && arguments.at(1) == QLatin1String("install")) {
        return install(app, arguments.at(2), arguments.at(3), arguments.at(4), arguments.at(5));
    }
    std::fprintf(stderr, "usage: bench_install_pack catalog ZIP URL FOLDER\n"
                         "       bench_install_pack install CATALOG_URL PUBLIC_KEY CA_PEM ROOT\n");
    // Wrong usage gives 2, apart from the 1 of a failed run.
    return 2;
}
