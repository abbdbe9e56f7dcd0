// The program's build settings (cmake/BuildSettings.cmake). Only their declarations live here:
// the values are compiled into one generated source of their own, so changing a setting (as
// the end-to-end and demo builds do) recompiles that one file and relinks, instead of every
// file that reads a setting.
#pragma once

namespace BuildSettings {

extern const char catalogURL[];
extern const char catalogPublicKey[];
extern const char teamID[];
extern const char webDomain[];
extern const char applicationsFolder[];
// Where the stand-in tools are built: "Contents/Helpers" of the build's program bundle. Only
// an executable outside any bundle (a test, a benchmark, a maker's tool) looks here; the
// program finds the helpers inside its own bundle.
extern const char buildHelpersFolder[];
extern const char anchorCertificatePEM[];
extern const char extraTlsRootPEM[];
extern const char programVersion[];
extern const char programBuild[];

} // namespace BuildSettings
