/*
 * Serves one fixed sentence as both the user's text and the exception's `what()`, which therefore
 * allocates nothing.
 */
#include <catalog/CatalogError.h>

namespace {
constexpr char badSignatureSentence[] =
    "The product list didn't pass its safety check, so Ostrel won't use it.";
}

QString CatalogError::errorDescription() const {
    return QString::fromUtf8(badSignatureSentence);
}

const char* CatalogError::what() const noexcept {
    return badSignatureSentence;
}
