/*
 * Upper-cases the platform formatter's file-size text for the panel labels.
 */
#include "SizeText.h"

#include <platform/desktop/ByteCountFormatter.h>

QString sizeText(std::int64_t bytes) {
    return ByteCountFormatter::file(bytes).toUpper();
}
