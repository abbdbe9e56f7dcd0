#pragma once

#include <QByteArray>

// Whether the desktop asks programs to keep still. On Linux the GNOME setting
// org.gnome.desktop.interface enable-animations is the one widely used switch; without it
// (no gsettings, another desktop) motion stays on.
bool systemReducesMotion();

// Reads the output of `gsettings get org.gnome.desktop.interface enable-animations`.
bool reducesMotionFromGSettings(const QByteArray& output);
