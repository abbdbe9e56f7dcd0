// ostrel-publish: turns a folder of release zips and a description into a signed catalog.
//
//   ostrel-publish --private-key KEY.pem --base-url https://HOST/PATH/ DESCRIPTION.json FOLDER
//
// Exit status 0 when "catalog.json" and "catalog.sig" were written into FOLDER, 1 when
// publishing was refused (every problem is printed; nothing is written), 2 for a usage error.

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
    parser.addOptions({privateKey, baseURL});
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
    const PublishResult result = Publisher::publish(
        {positional[0], positional[1], parser.value(baseURL), parser.value(privateKey)});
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
