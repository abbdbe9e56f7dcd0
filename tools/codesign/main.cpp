// ostrel-codesign: signs a bundle the way the program checks it.
//
//   ostrel-codesign --key KEY.pem --cert LEAF.pem [--chain CHAIN.pem] BUNDLE
//       Signs every nested bundle (plugins, frameworks), then BUNDLE itself, replacing earlier
//       signatures. CHAIN.pem holds the intermediate certificates, nearest the leaf first.
//   ostrel-codesign --verify --anchor ROOT.pem --requirement TEXT BUNDLE
//       Exits 0 when BUNDLE passes the check, 1 when it does not.
//
// Exit status 2 for a usage error, 1 for any other failure (with a message on stderr).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <optional>
#include <platform/codesign/CodeSignature.h>
#include <platform/codesign/CodeSigner.h>
#include <platform/files/BoundedFileBytes.h>

namespace {

// Prints through a fixed "%s" format, so a percent sign in a path or error text is never taken as
// a conversion. Handing `status` back lets each caller report and leave main in one return
// statement.
int fail(const QString& message, int status) {
    std::fprintf(stderr, "ostrel-codesign: %s\n", qPrintable(message));
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    // process() below needs an application object, and QCoreApplication is enough because nothing
    // here opens a window.
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Signs or checks a bundle."));
    parser.addHelpOption();
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Private key (PEM)."),
                                 QStringLiteral("KEY.pem"));
    const QCommandLineOption certificate(QStringLiteral("cert"),
                                         QStringLiteral("Signing certificate (PEM)."),
                                         QStringLiteral("LEAF.pem"));
    const QCommandLineOption chain(QStringLiteral("chain"),
                                   QStringLiteral("Intermediate certificates (PEM)."),
                                   QStringLiteral("CHAIN.pem"));
    const QCommandLineOption verify(QStringLiteral("verify"),
                                    QStringLiteral("Check the bundle instead of signing it."));
    const QCommandLineOption anchor(QStringLiteral("anchor"),
                                    QStringLiteral("Trusted root certificate (PEM)."),
                                    QStringLiteral("ROOT.pem"));
    const QCommandLineOption requirement(QStringLiteral("requirement"),
                                         QStringLiteral("Code requirement text."),
                                         QStringLiteral("TEXT"));
    // The parser declares neither mode's options as required, since signing and checking need
    // different sets; each branch below tests its own.
    parser.addOptions({key, certificate, chain, verify, anchor, requirement});
    parser.addPositionalArgument(QStringLiteral("BUNDLE"), QStringLiteral("The bundle folder."));
    // Prints its own message and ends the process on an unknown option or --help, so the code
    // below sees only arguments that parsed.
    parser.process(application);

    const QStringList bundles = parser.positionalArguments();
    // Zero bundles and two bundles are both refused here, which is what makes first() below valid.
    if (bundles.size() != 1) {
        return fail(QStringLiteral("give exactly one bundle"), 2);
    }
    const QString& bundle = bundles.first();

    // The checking mode is decided first and returns on every path, so with --verify any signing
    // options given as well are ignored.
    if (parser.isSet(verify)) {
        if (!parser.isSet(anchor) || !parser.isSet(requirement)) {
            return fail(QStringLiteral("--verify needs --anchor and --requirement"), 2);
        }
        // The root certificate is read with the same Kind::key as the private key and the other
        // certificates below.
        const std::optional<QByteArray> anchorPEM =
            BoundedFile::bytesOf(parser.value(anchor), BoundedFile::Kind::key);
        if (!anchorPEM) {
            return fail(QStringLiteral("cannot read %1").arg(parser.value(anchor)), 1);
        }
        // A rejected bundle and an unreadable anchor both end with status 1; only the message on
        // stderr tells them apart.
        if (!CodeSignature::isValid(bundle, parser.value(requirement), *anchorPEM)) {
            return fail(QStringLiteral("%1 does not pass the check").arg(bundle), 1);
        }
        return 0;
    }

    // --chain is left out of this test because a leaf may be signed without intermediates.
    if (!parser.isSet(key) || !parser.isSet(certificate)) {
        return fail(QStringLiteral("signing needs --key and --cert"), 2);
    }
    SigningIdentity identity;
    // Pairs each option with the identity field its file fills, so all three share one read and
    // one error message. The pairs hold pointers, which makes the assignment at the end write
    // straight into `identity`.
    for (const auto& [option, target] : {std::pair{&key, &identity.privateKeyPEM},
                                         std::pair{&certificate, &identity.certificatePEM},
                                         std::pair{&chain, &identity.chainPEM}}) {
        // Only --chain can be unset here, because the key and certificate were required above; its
        // field then stays as SigningIdentity leaves it.
        if (!parser.isSet(*option)) {
            continue;
        }
        const std::optional<QByteArray> bytes =
            BoundedFile::bytesOf(parser.value(*option), BoundedFile::Kind::key);
        if (!bytes) {
            return fail(QStringLiteral("cannot read %1").arg(parser.value(*option)), 1);
        }
        *target = *bytes;
    }
    // Signing starts only after every given file has been read, so an unreadable path stops the
    // tool before the bundle is touched.
    try {
        CodeSigner::sign(bundle, identity);
    } catch (const CodeSigningError& error) {
        return fail(QString::fromStdString(error.what()), 1);
    }
    return 0;
}
