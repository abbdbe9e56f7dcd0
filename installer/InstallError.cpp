#include "InstallError.h"

QString InstallError::errorDescription() const {
    switch (m_case) {
    case Case::damaged:
        return m_text + QStringLiteral(" arrived damaged, so it wasn't installed. Try again.");
    case Case::notOurs:
        return m_text + QStringLiteral(" isn't signed by Velkaro Audio, so it wasn't installed.");
    case Case::wrongContents:
        return m_text + QStringLiteral(" isn't what the product list said it should be, so it "
                                       "wasn't installed.");
    case Case::cantWrite:
        return QStringLiteral("Ostrel can't write to ") + m_text +
               QStringLiteral(". This Mac account may need to be an administrator.");
    case Case::stepFailed:
        return m_text;
    case Case::ownFolder:
        return QStringLiteral("Ostrel can't write to its own folder ") + m_text +
               QStringLiteral(". Check that the disk isn't full and that you can change that "
                              "folder, then try again.");
    case Case::inTheWay:
        return QStringLiteral("Ostrel can't use ") + m_text +
               QStringLiteral(" because something else is in its place. Move it to the Trash "
                              "and try again.");
    case Case::notListed:
        return m_text +
               QStringLiteral(" was copied, but your Mac isn't showing its plugin to music "
                              "programs yet. Press START again. If it's still missing, restart "
                              "your Mac and press START once more.");
    }
    return m_text;
}

const char* InstallError::what() const noexcept {
    m_what = errorDescription().toUtf8();
    return m_what.constData();
}
