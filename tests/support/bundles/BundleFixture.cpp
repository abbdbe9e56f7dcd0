/*
 * Lays out app, plugin and framework bundles on disk, with their information lists encoded by
 * libplist. infoListBytes makes the bytes, writeInfoList picks their place in a bundle, and
 * writeFile creates the folders on the way, so no bundle folder needs a step of its own. An
 * exception part way leaves on disk whatever was already written.
 */
#include "BundleFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <memory>
#include <plist/plist.h>
#include <stdexcept>

namespace BundleFixture {

namespace {

// An unset value writes no key at all, while a set but empty one writes an empty string. The
// dictionary takes ownership of the new node, so only the dictionary is freed.
void setText(plist_t dict, const char* key, const std::optional<QString>& value) {
    if (value) {
        plist_dict_set_item(dict, key, plist_new_string(value->toUtf8().constData()));
    }
}

} // namespace

QByteArray infoListBytes(const Info& info, const std::optional<QString>& executable) {
    // plist_t is a void pointer, hence the void type here. plist_free releases the dictionary with
    // everything in it, also when the encoding error below is thrown.
    const std::unique_ptr<void, decltype(&plist_free)> dict(plist_new_dict(), &plist_free);
    setText(dict.get(), "CFBundleIdentifier", info.identifier);
    setText(dict.get(), "CFBundleShortVersionString", info.version);
    setText(dict.get(), "CFBundleVersion", info.build);
    setText(dict.get(), "CFBundleExecutable", executable);

    char* raw = nullptr;
    uint32_t length = 0;
    if (info.encoding == Encoding::binary) {
        plist_to_bin(dict.get(), &raw, &length);
    } else {
        plist_to_xml(dict.get(), &raw, &length);
    }
    // raw stays null when encoding fails, so one check serves both encoders.
    if (!raw) {
        throw std::runtime_error("libplist could not encode an information list");
    }
    // QByteArray makes its own copy, which is why libplist's buffer can be freed right after.
    QByteArray bytes(raw, static_cast<qsizetype>(length));
    std::free(raw);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw std::runtime_error("cannot create the folder of " + path.toStdString());
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

void writeInfoList(const QString& bundle, const QByteArray& bytes) {
    writeFile(QDir(bundle).filePath(QStringLiteral("Contents/Info.plist")), bytes);
}

QString addPlugin(const QString& bundle, const Plugin& plugin) {
    QString path = QDir(bundle).filePath(QStringLiteral("Contents/PlugIns/") + plugin.name +
                                         QStringLiteral(".appex"));
    // No executable is passed, so a plugin's list has no "CFBundleExecutable", and no program is
    // written for it.
    writeInfoList(path, infoListBytes(plugin.info));
    return path;
}

QString addFramework(const QString& bundle, const QString& name, const QString& identifier) {
    const QString path = QDir(bundle).filePath(QStringLiteral("Contents/Frameworks/") + name +
                                               QStringLiteral(".framework"));
    const QString version = path + QStringLiteral("/Versions/A");
    writeFile(version + QStringLiteral("/Resources/Info.plist"),
              infoListBytes({.identifier = identifier, .version = QStringLiteral("1.0")}));
    const QString library = version + u'/' + name;
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the "E" of "ELF" would become part of "\x7f".
    writeFile(library, QByteArrayLiteral("\x7f"
                                         "ELF library ") +
                           name.toUtf8());
    QFile::setPermissions(library, QFile::permissions(library) | QFile::ExeOwner);
    // The targets are relative to the folder each link lies in, so the framework can be moved or
    // copied whole. QFile::link does not replace an existing name, so adding the same framework
    // twice to a bundle throws.
    const bool linked =
        QFile::link(QStringLiteral("A"), path + QStringLiteral("/Versions/Current")) &&
        QFile::link(QStringLiteral("Versions/Current/") + name, path + u'/' + name) &&
        QFile::link(QStringLiteral("Versions/Current/Resources"),
                    path + QStringLiteral("/Resources"));
    if (!linked) {
        throw std::runtime_error("cannot link inside " + path.toStdString());
    }
    return path;
}

QString makeApp(const QString& path, const App& app) {
    // completeBaseName drops only the last suffix: "Synth.app" gives "Synth" and "Synth 2.1.app"
    // gives "Synth 2.1". The same name goes into the list and onto the program, so the two agree.
    const QString executable =
        app.executable.isEmpty() ? QFileInfo(path).completeBaseName() : app.executable;
    writeInfoList(path, infoListBytes(app.info, executable));

    const QString program = QDir(path).filePath(QStringLiteral("Contents/MacOS/") + executable);
    writeFile(program, QByteArrayLiteral("#!/bin/sh\nexit 0\n"));
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner | QFile::ExeGroup |
                                       QFile::ExeOther);

    for (const Plugin& plugin : app.plugins) {
        addPlugin(path, plugin);
    }
    if (app.storeReceipt) {
        writeFile(QDir(path).filePath(QStringLiteral("Contents/_MASReceipt/receipt")),
                  QByteArrayLiteral("receipt"));
    }
    return path;
}

} // namespace BundleFixture
