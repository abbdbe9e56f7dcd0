#pragma once

#include <QByteArray>

// Ed25519 signature checks over raw key and signature bytes, on OpenSSL.
namespace Ed25519 {

inline constexpr qsizetype publicKeySize = 32;
inline constexpr qsizetype seedSize = 32;
inline constexpr qsizetype signatureSize = 64;

// Whether `signature` is a valid signature of exactly `message` by `publicKey`. Keys and
// signatures of the wrong length simply do not verify.
bool verify(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& message);

} // namespace Ed25519
