// ostrel-publish: turns a folder of release zips and a description into a signed catalog.
//
//   ostrel-publish --private-key KEY.pem --base-url https://HOST/PATH/ [--expires-in DAYS]
//                  DESCRIPTION.json FOLDER
//
// The catalog is stamped "published" now; with --expires-in it also "expires" DAYS later, and
// the maker must publish again before then. Exit status 0 when "catalog.json" and
// "catalog.sig" were written into FOLDER, 1 when publishing was refused (every problem is
// printed; nothing is written), 2 for a usage error.

#include "Publisher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <ostrel/BuildSettings.h>

namespace {

void print(std::FILE* stream, const QString& line) {
    std::fputs((line + u'\n').toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Checks release archives against a description and publishes a signed "
                       "catalog beside them."));
    parser.addHelpOption();
    const QCommandLineOption privateKey(QStringLiteral("private-key"),
                                        QStringLiteral("The catalog signing key (PEM)."),
                                        QStringLiteral("KEY.pem"));
    const QCommandLineOption baseURL(QStringLiteral("base-url"),
                                     QStringLiteral("The https address FOLDER is served from."),
                                     QStringLiteral("URL"));
    const QCommandLineOption expiresIn(
        QStringLiteral("expires-in"),
        QStringLiteral("Programs refuse the catalog DAYS after now; publish again before then."),
        QStringLiteral("DAYS"));
    parser.addOptions({privateKey, baseURL, expiresIn});
    parser.addPositionalArgument(QStringLiteral("DESCRIPTION"),
                                 QStringLiteral("The release description (JSON)."));
    parser.addPositionalArgument(QStringLiteral("FOLDER"),
                                 QStringLiteral("The folder of release zips."));
    parser.process(application);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2 || !parser.isSet(privateKey) || !parser.isSet(baseURL)) {
        print(stderr, parser.helpText());
        return 2;
    }
    PublishRequest request{positional[0], positional[1], parser.value(baseURL),
                           parser.value(privateKey)};
    if (parser.isSet(expiresIn)) {
        bool isNumber = false;
        const int days = parser.value(expiresIn).toInt(&isNumber);
        if (!isNumber || days < 1 || days > Publisher::longestExpiry) {
            print(stderr, QStringLiteral("ostrel-publish: --expires-in takes 1 to %1 days")
                              .arg(Publisher::longestExpiry));
            return 2;
        }
        request.expiresInDays = days;
    }
    const PublishResult result = Publisher::publish(request);
    if (!result.problems.isEmpty()) {
        print(stderr, QStringLiteral("ostrel-publish: refused, nothing was written:"));
        for (const QString& problem : result.problems) {
            print(stderr, QStringLiteral("  - %1").arg(problem));
        }
        return 1;
    }
    print(stdout, QStringLiteral("published: %1").arg(result.catalogFile));
    print(stdout, QStringLiteral("signed:    %1").arg(result.signatureFile));
    if (result.publicKey != QLatin1String(BuildSettings::catalogPublicKey)) {
        print(stdout, QStringLiteral("note: this key's public half (%1) is not the one built "
                                     "into this Ostrel")
                          .arg(result.publicKey));
    }
    return 0;
}
