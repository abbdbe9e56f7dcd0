#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// A SHA-256 digest fed piece by piece, so bytes can be hashed as they pass by (a download as it
// is written, a file as it is read) instead of in a pass of their own.
class Sha256Digest {
public:
    // Throws SystemError when the crypto library offers no SHA-256.
    Sha256Digest();
    ~Sha256Digest();
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;

    void add(const char* data, qint64 size);
    // The digest of everything added, in lower-case hex. Ends the digest: add nothing after it.
    QString finish();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
