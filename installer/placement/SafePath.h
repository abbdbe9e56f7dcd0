#pragma once

#include <QString>

// Catalog texts become paths below the installer's folders. These checks keep a catalog from
// pointing the installer anywhere else: whoever joins such a text to a folder checks it first.

// A path that stays below the folder it is joined to: not empty, not absolute, made of
// non-empty components separated by "/", none of them "." or "..", and no NUL character
// (which would cut the path short when it reaches the system). Example: "Velkaro/Synth.app".
bool isSafeRelativePath(const QString& path);

// A single entry name in a folder: a safe relative path without any "/". Example: "Tape Loops".
bool isSafeFolderName(const QString& name);
