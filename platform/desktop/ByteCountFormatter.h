#pragma once

// macOS: NSByteCountFormatter with NSByteCountFormatterCountStyleFile.

#include <QString>
#include <cstdint>

// Sizes written the way the desktop's file views write them: decimal units (1 KB is 1000
// bytes), "Zero KB" for nothing, whole bytes and kilobytes, megabytes with one decimal,
// gigabytes and above with two, trailing zeros dropped ("3 GB", "1.5 MB", "1 byte").
namespace ByteCountFormatter {

QString file(std::int64_t bytes);

} // namespace ByteCountFormatter
