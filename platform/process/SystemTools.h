#pragma once

// macOS: the system tools at their own paths (/usr/bin/ditto, pluginkit, lsregister, open, xattr).

#include <QString>
#include <chrono>

// The system tools the installer and the rack run, named by the paths they have on macOS.
// Callers always speak these paths and the tools' own argument lists; `program` says which
// executable plays each one on the platform the program was built for.
namespace SystemTools {

QString ditto();
QString xattr();
QString pluginkit();
QString lsregister();
QString pgrep();
QString shell();
QString open();

// The executable that plays the tool at `path` here. On macOS that is `path` itself; on Linux
// the stand-in of that name in `helpersFolder()`, or the system's own equivalent where Linux
// has one. A path the table does not know is returned unchanged.
QString program(const QString& path);

// Where the stand-ins live: "Contents/Helpers" of the application bundle that holds the
// running executable, so a shipped program only ever runs the helpers it was signed with.
// An executable outside any bundle (a test, a benchmark or one of the maker's tools, run from
// the build folder) uses the folder in the environment variable OSTREL_TEST_HELPERS when it
// is set, so a test can put a fake tool in place, and otherwise the helpers of the build's
// own program bundle.
QString helpersFolder();

// How long one run of the tool at `path` may take before it is stopped. Tools that answer a
// question get seconds; the unpacking and copying tool, which may move gigabytes, gets an
// hour, so that only a tool that hangs ever meets its limit.
std::chrono::milliseconds timeLimit(const QString& path);

} // namespace SystemTools
