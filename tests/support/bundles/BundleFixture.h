#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Builds app bundles for tests, in a folder the test owns (usually a QTemporaryDir).
//
//   BundleFixture::App app;
//   app.info = {.identifier = u"com.velkaro.synth"_s, .version = u"1.2"_s, .build = u"10"_s};
//   app.plugins = {{.name = u"Synth"_s, .info = {.identifier = u"com.velkaro.synth.au"_s}}};
//   const QString bundle = BundleFixture::makeApp(dir.filePath(u"Synth.app"_s), app);
//
// makes Synth.app/Contents/Info.plist (XML, or binary with .encoding = Encoding::binary),
// Synth.app/Contents/MacOS/Synth (a small executable shell script, also named by the
// list's "CFBundleExecutable"), and Synth.app/Contents/PlugIns/Synth.appex with its own
// Contents/Info.plist. Every key of an Info is written only when its field is set, so any of
// them can be left out. `storeReceipt` adds Contents/_MASReceipt/receipt.
//
// The functions throw std::runtime_error when the disk refuses; Qt Test reports that as a
// failure of the test that called them.
namespace BundleFixture {

enum class Encoding { xml, binary };

// The keys of an information list: "CFBundleIdentifier", "CFBundleShortVersionString",
// "CFBundleVersion".
struct Info {
    std::optional<QString> identifier{};
    std::optional<QString> version{};
    std::optional<QString> build{};
    Encoding encoding = Encoding::xml;
};

// A plugin bundle, made as Contents/PlugIns/<name>.appex.
struct Plugin {
    QString name{};
    Info info{};
};

struct App {
    Info info{};
    QList<Plugin> plugins{};
    bool storeReceipt = false;
    // The executable's file name; empty means the bundle's name without ".app".
    QString executable{};
};

// Creates the bundle folder at `path` (and any folders above it) and returns `path`.
QString makeApp(const QString& path, const App& app);

// Adds one plugin to an existing bundle and returns the plugin's path.
QString addPlugin(const QString& bundle, const Plugin& plugin);

// Adds a framework in the usual versioned shape and returns its path:
// Contents/Frameworks/<name>.framework/Versions/A/{<name>, Resources/Info.plist},
// Versions/Current -> A, <name> -> Versions/Current/<name>,
// Resources -> Versions/Current/Resources.
QString addFramework(const QString& bundle, const QString& name, const QString& identifier);

// The bytes of an information list with the given keys, in the given encoding.
QByteArray infoListBytes(const Info& info, const std::optional<QString>& executable = {});

// Replaces a bundle's Contents/Info.plist with these exact bytes (for unreadable lists).
void writeInfoList(const QString& bundle, const QByteArray& bytes);

// Writes `bytes` to `path`, creating the folders above it.
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace BundleFixture
