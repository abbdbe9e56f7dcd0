#pragma once

// macOS: NSWorkspace runningApplications (/proc here).

#include <QStringList>

// The application bundles of the programs running now, in the order the system lists them.
// On macOS the workspace knows them; on Linux they are the processes whose executable lies
// inside an application bundle ("Name.app/Contents/MacOS/..."), in process-number order.
// Reading each bundle's identifier is left to the caller, which owns the bundle reader.
namespace RunningApplications {

QStringList bundles();

} // namespace RunningApplications
