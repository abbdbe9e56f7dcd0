#pragma once

#include <QString>
#include <cstdint>

// A download size as the rack prints it: the desktop's file-size wording, in capitals, so it
// sits with the other panel labels ("1.5 MB", "ZERO KB").
QString sizeText(std::int64_t bytes);
