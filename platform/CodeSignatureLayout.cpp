/*
 * Lists the nested bundles of a bundle, PlugIns entries first and then Frameworks entries, each
 * group sorted by name; a folder that does not exist adds nothing.
 */
#include "CodeSignatureLayout.h"

#include <QDir>
#include <QFileInfo>

namespace CodeSignatureLayout {

QStringList nestedBundles(const QString& bundle) {
    // Hidden and System bring in dot-names and broken links, which a plain listing leaves out.
    const QDir::Filters everything =
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QStringList nested;
    const QDir plugIns(bundle + QStringLiteral("/Contents/PlugIns"));
    for (const QFileInfo& entry : plugIns.entryInfoList(everything, QDir::Name)) {
        if (entry.fileName().endsWith(QLatin1String(".appex"))) {
            nested.append(entry.filePath());
        }
    }
    const QDir frameworks(bundle + QStringLiteral("/Contents/Frameworks"));
    for (const QFileInfo& entry : frameworks.entryInfoList(everything, QDir::Name)) {
        if (entry.isDir()) {
            nested.append(entry.filePath());
        }
    }
    return nested;
}

} // namespace CodeSignatureLayout
