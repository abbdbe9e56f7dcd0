/*
 * Turns a failure's case and its one text into the sentence the user reads. The constructor hands
 * that sentence to TextError, and errorDescription() builds it again from the stored pair, so the
 * two agree.
 */
#include "InstallError.h"

QString InstallError::describe(Case c, const QString& text) {
    switch (c) {
    case Case::damaged:
        return text + QStringLiteral(" arrived damaged, so it wasn't installed. Try again.");
    case Case::notOurs:
        return text + QStringLiteral(" isn't signed by Velkaro Audio, so it wasn't installed.");
    case Case::wrongContents:
        return text + QStringLiteral(" isn't what the product list said it should be, so it "
                                     "wasn't installed.");
    case Case::cantWrite:
        return QStringLiteral("Ostrel can't write to ") + text +
               QStringLiteral(". This Mac account may need to be an administrator.");
    // The text is already a whole sentence here, as with unpackFailedMessage(), so nothing is
    // added to it.
    case Case::stepFailed:
        return text;
    case Case::ownFolder:
        return QStringLiteral("Ostrel can't write to its own folder ") + text +
               QStringLiteral(". Check that the disk isn't full and that you can change that "
                              "folder, then try again.");
    case Case::inTheWay:
        return QStringLiteral("Ostrel can't use ") + text +
               QStringLiteral(" because something else is in its place. Move it to the Trash "
                              "and try again.");
    case Case::notListed:
        return text +
               QStringLiteral(" was copied, but your Mac isn't showing its plugin to music "
                              "programs yet. Press START again. If it's still missing, restart "
                              "your Mac and press START once more.");
    }
    // Each case returns above, so only a value outside the enumeration gets here. Leaving out a
    // default label lets the compiler warn about a case added without a sentence.
    return text;
}
