/*
 * Runs the command-line tool that makes keys and signs and checks catalogs. run() parses the
 * arguments, matches the command with the exact options and files it takes, and calls keygen(),
 * pubkey(), sign() or verify(). The last two share reportDropped(), which reads the catalog and
 * lists the entries that would be left out. Results go to m_out and complaints to m_err; the exit
 * status is 0 for success, 1 for a failed command and 2 for wrong usage.
 */
#include "CatalogTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <catalog/Base64.h>
#include <catalog/Catalog.h>
#include <catalog/CatalogDocument.h>
#include <catalog/CatalogError.h>
#include <catalog/Ed25519SigningKey.h>
#include <fcntl.h>
#include <optional>
#include <platform/files/BoundedFileBytes.h>
#include <platform/files/ReplacedFile.h>
#include <unistd.h>

namespace {

constexpr char usageText[] =
    "usage:\n"
    "  ostrel-catalog keygen --private-key FILE\n"
    "      Makes a new key pair, writes the private key to FILE (mode 0600, never\n"
    "      overwritten) and prints the base64 public key.\n"
    "  ostrel-catalog pubkey --private-key FILE\n"
    "      Prints the base64 public key of the private key in FILE.\n"
    "  ostrel-catalog sign --private-key FILE [--allow-dropped] CATALOG.json\n"
    "      Writes catalog.sig beside CATALOG.json. Refuses a catalog the program cannot\n"
    "      read whole: it lists every entry the program would leave out and why, and\n"
    "      signs nothing unless told --allow-dropped.\n"
    "  ostrel-catalog verify --public-key BASE64 CATALOG.json SIGFILE\n"
    "      Prints \"verified\" when the signature checks out and the program reads every\n"
    "      entry; otherwise says what is wrong and exits with status 1.\n";

// Arguments sorted by kind but not yet checked against the command. The keys are optional so that
// run() can tell an option that was not given from an empty value.
struct CommandLine {
    QString command;
    std::optional<QString> privateKey;
    std::optional<QString> publicKey;
    QStringList files;
    bool allowDropped = false;
};

std::optional<CommandLine> parse(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    CommandLine line{arguments.first(), {}, {}, {}, false};
    // Options and files may come in any order after the command. For sign --private-key k.pem
    // c.json, index 1 is the option, ++index takes k.pem as its value whatever it looks like, and
    // c.json lands in files. A repeated key option keeps the last value.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        const bool isPrivate = argument == u"--private-key";
        if (isPrivate || argument == u"--public-key") {
            if (index + 1 >= arguments.size()) {
                return std::nullopt;
            }
            (isPrivate ? line.privateKey : line.publicKey) = arguments[++index];
        } else if (argument == u"--allow-dropped") {
            line.allowDropped = true;
        } else if (argument.startsWith(u"--")) {
            // An unknown option is wrong usage, not a file name; a file whose name starts with two
            // dashes can be given as ./--name.
            return std::nullopt;
        } else {
            line.files.append(argument);
        }
    }
    return line;
}

// Creates the file only if it does not exist yet, readable by its owner alone from the first
// byte on, so an existing key is never lost and the secret is never world-readable.
bool writeNewPrivateFile(const QString& path, const QByteArray& contents) {
    const QByteArray nativePath = QFile::encodeName(path);
    // O_EXCL makes the existence test and the creation one step, so a file that appears after the
    // check in keygen() is still not overwritten. It also refuses a symbolic link at the path,
    // even one that points nowhere.
    const int descriptor =
        ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    qsizetype written = 0;
    while (written < contents.size()) {
        // write() may take fewer bytes than asked; the loop then goes on from the first unwritten
        // byte. An error or a zero leaves the count short, which the check after close() catches.
        const ssize_t step = ::write(descriptor, contents.constData() + written,
                                     static_cast<size_t>(contents.size() - written));
        if (step <= 0) {
            break;
        }
        written += step;
    }
    // close() can report an error that write() did not, so its result counts too. It runs before
    // the check so that the descriptor is released on both outcomes.
    const bool closed = ::close(descriptor) == 0;
    // A partial key file left in place would make the next keygen refuse the path.
    if (written != contents.size() || !closed) {
        ::unlink(nativePath.constData());
        return false;
    }
    return true;
}

} // namespace

int CatalogTool::run(const QStringList& arguments) {
    const std::optional<CommandLine> line = parse(arguments);
    if (!line) {
        return usage();
    }
    // A command given a key option it has no use for ends in usage(), so a mix-up is reported and
    // not ignored.
    const bool onlyPrivateKey = line->privateKey && !line->publicKey;
    if (line->command != u"sign" && line->allowDropped) {
        return usage();
    }
    if (line->command == u"keygen" && onlyPrivateKey && line->files.isEmpty()) {
        return keygen(*line->privateKey);
    }
    if (line->command == u"pubkey" && onlyPrivateKey && line->files.isEmpty()) {
        return pubkey(*line->privateKey);
    }
    if (line->command == u"sign" && onlyPrivateKey && line->files.size() == 1) {
        return sign(*line->privateKey, line->files[0], line->allowDropped);
    }
    if (line->command == u"verify" && line->publicKey && !line->privateKey &&
        line->files.size() == 2) {
        return verify(*line->publicKey, line->files[0], line->files[1]);
    }
    return usage();
}

int CatalogTool::keygen(const QString& privateKeyFile) {
    // This check gives the clearer message; the guarantee itself lies in writeNewPrivateFile().
    if (QFileInfo::exists(privateKeyFile)) {
        return fail(QStringLiteral("%1 already exists; not replacing a key").arg(privateKeyFile));
    }
    const Ed25519SigningKey key = Ed25519SigningKey::generate();
    if (!writeNewPrivateFile(privateKeyFile, key.privatePem())) {
        return fail(QStringLiteral("cannot write the private key to %1").arg(privateKeyFile));
    }
    // Printed only after the private key has been written, so no public key is handed out whose
    // private half was not stored.
    print(m_out, QString::fromLatin1(Base64::encode(key.publicKey())));
    return 0;
}

int CatalogTool::pubkey(const QString& privateKeyFile) {
    const std::optional<QByteArray> pem =
        BoundedFile::bytesOf(privateKeyFile, BoundedFile::Kind::key);
    // A file that cannot be read and one that is no key end alike: key stays empty and both get
    // the same message.
    const auto key = pem ? Ed25519SigningKey::fromPem(*pem) : std::nullopt;
    if (!key) {
        return fail(QStringLiteral("%1 holds no Ed25519 private key").arg(privateKeyFile));
    }
    print(m_out, QString::fromLatin1(Base64::encode(key->publicKey())));
    return 0;
}

int CatalogTool::sign(const QString& privateKeyFile, const QString& catalogFile,
                      bool allowDropped) {
    const std::optional<QByteArray> pem =
        BoundedFile::bytesOf(privateKeyFile, BoundedFile::Kind::key);
    const auto key = pem ? Ed25519SigningKey::fromPem(*pem) : std::nullopt;
    if (!key) {
        return fail(QStringLiteral("%1 holds no Ed25519 private key").arg(privateKeyFile));
    }
    const std::optional<QByteArray> catalog =
        BoundedFile::bytesOf(catalogFile, BoundedFile::Kind::catalog);
    if (!catalog) {
        return fail(QStringLiteral("cannot read %1").arg(catalogFile));
    }
    // reportDropped() stands first so that its list is printed even with --allow-dropped; the
    // other way round, && would skip the call.
    if (!reportDropped(catalogFile, *catalog) && !allowDropped) {
        return fail(QStringLiteral("not signed: the program would not use all of %1 (sign with "
                                   "--allow-dropped to sign it all the same)")
                        .arg(catalogFile));
    }
    // The signature goes into the catalog's own directory under a fixed name: out/c.json gives
    // out/catalog.sig, and an earlier signature there is replaced.
    const QString signatureFile =
        QFileInfo(catalogFile).dir().filePath(QStringLiteral("catalog.sig"));
    // Replaced, never written through: a link planted at the name stays where it points.
    const QByteArray signature = Base64::encode(key->sign(*catalog)) + '\n';
    if (!ReplacedFile::write(QFile::encodeName(signatureFile).constData(),
                             signature.toStdString())) {
        return fail(QStringLiteral("cannot write %1").arg(signatureFile));
    }
    print(m_out, QStringLiteral("signed: %1").arg(signatureFile));
    return 0;
}

int CatalogTool::verify(const QString& publicKey, const QString& catalogFile,
                        const QString& signatureFile) {
    const std::optional<QByteArray> catalog =
        BoundedFile::bytesOf(catalogFile, BoundedFile::Kind::catalog);
    if (!catalog) {
        return fail(QStringLiteral("cannot read %1").arg(catalogFile));
    }
    const std::optional<QByteArray> signature =
        BoundedFile::bytesOf(signatureFile, BoundedFile::Kind::catalogSignature);
    if (!signature) {
        return fail(QStringLiteral("cannot read %1").arg(signatureFile));
    }
    try {
        // A failure here arrives as an exception, so the next line runs only for an accepted
        // catalog. The two exception types keep a failed check apart from a catalog that passed it
        // but cannot be read.
        const Catalog verified = Catalog::verified(*catalog, *signature, publicKey);
        if (!reportDropped(catalogFile, *catalog)) {
            return fail(QStringLiteral("The signature is good, but the program would not use "
                                       "all of %1")
                            .arg(catalogFile));
        }
        print(m_out, QStringLiteral("verified"));
        return 0;
    } catch (const CatalogError& error) {
        return fail(error.errorDescription());
    } catch (const CatalogReadError& error) {
        return fail(QStringLiteral("The signature is good, but the catalog cannot be read: %1")
                        .arg(error.detail()));
    }
}

// True means that nothing is left out. False covers both a catalog that cannot be read at all and
// one that loses entries; the details have been printed to m_err by then.
bool CatalogTool::reportDropped(const QString& catalogFile, const QByteArray& catalog) {
    QList<CatalogDocument::Dropped> dropped;
    try {
        CatalogDocument::read(catalog, dropped);
    } catch (const CatalogReadError& error) {
        print(m_err, QStringLiteral("The program cannot read %1 at all: %2")
                         .arg(catalogFile, error.detail()));
        return false;
    }
    if (dropped.isEmpty()) {
        return true;
    }
    // The two-argument arg() fills both places in one pass, so a "%1" inside the file name stays
    // as it is.
    print(m_err, QStringLiteral("The program would leave out %1 of %2:")
                     .arg(dropped.size() == 1 ? QStringLiteral("1 entry")
                                              : QStringLiteral("%1 entries").arg(dropped.size()),
                          catalogFile));
    for (const CatalogDocument::Dropped& entry : dropped) {
        print(m_err, QStringLiteral("  %1: %2").arg(entry.where, entry.why));
    }
    return false;
}

int CatalogTool::usage() {
    std::fputs(usageText, m_err);
    return 2;
}

int CatalogTool::fail(const QString& message) {
    print(m_err, message);
    return 1;
}

void CatalogTool::print(std::FILE* stream, const QString& line) {
    // The converted bytes are a temporary that lives until the end of this statement, so the
    // pointer stays valid while fputs() reads it.
    std::fputs((line + u'\n').toLocal8Bit().constData(), stream);
}
