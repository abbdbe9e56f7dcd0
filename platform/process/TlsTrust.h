#pragma once

// macOS: the same Qt call, QSslConfiguration::addCaCertificates.

#include <QByteArray>

// The TLS trust of every HTTPS connection the program makes. A build may name one extra root
// certificate (the build setting OSTREL_EXTRA_TLS_ROOT, empty in a shipped build), which is
// then trusted alongside the system's roots: a local test or demonstration server can serve
// the catalog over real HTTPS without the program gaining any switch a user could flip.
namespace TlsTrust {

// Adds the certificates of `pem` to the roots every later connection trusts. Call once at
// start, before the first request. An empty or unreadable text adds nothing.
void addRoots(const QByteArray& pem);

// addRoots with the build's extra root.
void addBuildRoot();

} // namespace TlsTrust
