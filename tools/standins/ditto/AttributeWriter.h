#pragma once

#include "AppleDouble.h"

#include <string>
#include <vector>

// Sets the attributes of an AppleDouble file on the file or folder they belong to, as Linux
// user attributes ("com.apple.FinderInfo" becomes "user.com.apple.FinderInfo", as the xattr
// stand-in names them).
namespace AttributeWriter {

// Sets `attributes` on `path` (relative to the working folder) when it is a file or a folder
// reached without passing through a symbolic link. What the file system does not take (no
// user attributes, a value too large) is dropped, as the system's copy tool drops what a
// volume cannot hold. The entry's mode is left as it was.
void apply(const std::string& path, const std::vector<AppleDouble::Attribute>& attributes);

} // namespace AttributeWriter
