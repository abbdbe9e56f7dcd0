/*
 * Loads the bundled fonts and names their families for code that sets text.
 */
#include "PanelFonts.h"

#include <QFontDatabase>

namespace PanelFonts {

bool install() {
    const QString files[] = {
        QStringLiteral(":/ostrel/fonts/Comfortaa-Bold.ttf"),
        QStringLiteral(":/ostrel/fonts/Comfortaa-Regular.ttf"),
        QStringLiteral(":/ostrel/fonts/DejaVuSansMono-Bold.ttf"),
        QStringLiteral(":/ostrel/fonts/DejaVuSansMono.ttf"),
    };
    bool all = true;
    for (const QString& file : files) {
        // The load stands before `&& all`, so one failure does not skip the remaining files; a
        // negative id means failure.
        all = QFontDatabase::addApplicationFont(file) >= 0 && all;
    }
    return all;
}

QString rounded() {
    return QStringLiteral("Comfortaa");
}

QString mono() {
    return QStringLiteral("DejaVu Sans Mono");
}

} // namespace PanelFonts
