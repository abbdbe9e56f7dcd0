/*
 * Turns the way a product list or a download failed into one finished sentence for the user. Both
 * functions switch on the cause and return early where it has its own wording; the remaining
 * causes break out to a general sentence after the switch. Nothing is kept between calls, and the
 * wording for damaged or failed archives comes from InstallStep, so both places speak alike.
 */
#include "FailureSentences.h"

#include <rack/run/InstallStep.h>

namespace {

// Starts with a space because it is appended after a sentence that already ends in a full stop.
const QString tellMaker = QStringLiteral(" If it keeps happening, please tell Velkaro Audio.");

QString answered(int status) {
    return QStringLiteral(" (it answered ") + QString::number(status) + QStringLiteral(")");
}

} // namespace

namespace FailureSentences {

QString productList(AnswerFault fault, int status) {
    switch (fault) {
    case AnswerFault::insecureRedirect:
        return QStringLiteral("The server sent Ostrel to an address that isn't secure for the "
                              "product list, so Ostrel didn't follow it. Try again later.") +
               tellMaker;
    case AnswerFault::notFound:
        return QStringLiteral("The product list isn't on the server") + answered(status) +
               QStringLiteral(". Try again later.") + tellMaker;
    case AnswerFault::serverTrouble:
        return QStringLiteral("The server of the product list has a problem right now") +
               answered(status) + QStringLiteral(". Try again in a few minutes.");
    // Rack also passes other, with status 0, when working out the rows throws, so no status is
    // printed here.
    case AnswerFault::none:
    case AnswerFault::other:
        break;
    }
    return QStringLiteral("Ostrel can't reach the product list. Check your internet and try "
                          "again.");
}

QString download(const QString& name, const DownloadError& error,
                 const TemporaryFolder& temporary) {
    using Case = DownloadError::Case;
    // The detail is text whose meaning depends on the case: "503" gives 503, while "the transfer
    // ended early" gives 0. Only the notFound and serverTrouble sentences use the number.
    const int status = error.detail().toInt();
    switch (error.kind()) {
    case Case::tooLarge:
    case Case::undecodable:
        // More bytes than the catalog announces cannot be the archive it names, and a body
        // that does not decode is no archive at all.
        return InstallStep::damaged(name);
    case Case::insecureRedirect:
        return QStringLiteral("The server sent Ostrel to an address that isn't secure for ") +
               name + QStringLiteral(", so it wasn't downloaded. Try again later.") + tellMaker;
    case Case::notFound:
        return name + QStringLiteral(" isn't on the server") + answered(status) +
               QStringLiteral(". Try again later.") + tellMaker;
    case Case::serverTrouble:
        return QStringLiteral("The server has a problem sending ") + name + answered(status) +
               QStringLiteral(". Try again in a few minutes.");
    case Case::cantSave:
        // Tested before the room, so a folder that is both unwritable and full gets the restart
        // advice.
        if (!temporary.writable) {
            return QStringLiteral("Ostrel can't write to the temporary folder, so ") + name +
                   QStringLiteral(" wasn't downloaded. Restart your Mac and try again.");
        }
        if (!temporary.fits) {
            return QStringLiteral("There isn't enough room on your Mac to download ") + name +
                   QStringLiteral(". Clear some space and press START again.");
        }
        // Also reached when the room left is unknown, since fits is then true.
        return name + QStringLiteral(" couldn't be saved on your Mac. Try again.");
    case Case::stopped:
    case Case::badURL:
    case Case::transport:
    case Case::tooSlow:
    case Case::badServerResponse:
        break;
    }
    return InstallStep::downloadFailed(name);
}

} // namespace FailureSentences
