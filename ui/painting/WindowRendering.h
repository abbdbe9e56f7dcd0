#pragma once

// How the program's windows are drawn; chosen once, before the first window exists.
namespace WindowRendering {

// On Linux the windows are drawn by the processor unless the user names a graphics backend
// in the environment (QT_QUICK_BACKEND or QSG_RHI_BACKEND); elsewhere Qt's own choice holds.
void choose();

} // namespace WindowRendering
