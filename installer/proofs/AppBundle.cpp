#include "AppBundle.h"

#include "InfoList.h"

#include <QDir>
#include <QFile>
#include <charconv>
#include <dirent.h>
#include <memory>

namespace {

QString infoListPath(const QString& bundle) {
    return QDir(bundle).filePath(QStringLiteral("Contents/Info.plist"));
}

// A build text counts only as a plain decimal integer: an optional sign, at least one ASCII
// digit, nothing else, within 64 bits. Anything else (dotted, lettered, spaced) is build 0.
std::int64_t buildNumber(const QString& text) {
    qsizetype start = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        start = 1;
    }
    if (text.size() == start) {
        return 0;
    }
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) {
            return 0;
        }
    }
    // from_chars takes a minus sign but not a plus sign.
    const QByteArray digits = text.mid(text.startsWith(QLatin1Char('+')) ? 1 : 0).toLatin1();
    std::int64_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (error != std::errc() || end != digits.constData() + digits.size()) {
        return 0;
    }
    return value;
}

} // namespace

namespace AppBundle {

std::optional<Version> version(const QString& app) {
    const std::optional<InfoList> info = InfoList::read(infoListPath(app));
    if (!info) {
        return std::nullopt;
    }
    const std::optional<QString> text = info->text(QStringLiteral("CFBundleShortVersionString"));
    if (!text) {
        return std::nullopt;
    }
    const QString build = info->text(QStringLiteral("CFBundleVersion")).value_or(QString());
    return Version(*text, buildNumber(build));
}

std::optional<QString> bundleID(const QString& app) {
    const std::optional<InfoList> info = InfoList::read(infoListPath(app));
    return info ? info->text(QStringLiteral("CFBundleIdentifier")) : std::nullopt;
}

QStringList plugins(const QString& app) {
    const QDir folder(QDir(app).filePath(QStringLiteral("Contents/PlugIns")));
    // The names alone, in the file system's order: nothing about an entry is looked at but its
    // name, so the folder is read directly rather than through QDir, which would look up
    // every entry (status detection reads every installed app's folder on each refresh).
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        ::opendir(QFile::encodeName(folder.path()).constData()), &::closedir);
    QStringList found;
    if (!listing) {
        return found;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.section(QLatin1Char('.'), -1) == u"appex" && name.contains(QLatin1Char('.'))) {
            found.append(folder.filePath(name));
        }
    }
    return found;
}

QStringList pluginIDs(const QString& app) {
    QStringList identifiers;
    for (const QString& plugin : plugins(app)) {
        if (const std::optional<QString> identifier = bundleID(plugin)) {
            identifiers.append(*identifier);
        }
    }
    return identifiers;
}

} // namespace AppBundle
