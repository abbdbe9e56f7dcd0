#pragma once

#include <QString>

// The two typefaces the panels print with, carried in the program's resources so the look
// does not depend on what the machine has installed.
namespace PanelFonts {

// Registers both typefaces with the application; call once after the application exists.
// Returns false when one of them could not be loaded (the system's default face stands in).
bool install();

// A rounded face for titles.
QString rounded();
// A monospaced face for labels and keys.
QString mono();

} // namespace PanelFonts
