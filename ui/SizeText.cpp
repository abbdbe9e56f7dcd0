/*
 * Formats a byte count as file size text in capitals.
 */
#include <platform/ByteCountFormatter.h>
#include <ui/SizeText.h>

QString sizeText(std::int64_t bytes) {
    return ByteCountFormatter::file(bytes).toUpper();
}
