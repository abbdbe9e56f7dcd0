#include "FileDigest.h"

#include "Sha256Digest.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <installer/SystemError.h>
#include <platform/files/BoundedFile.h>
#include <platform/files/ReadAhead.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads of this size keep memory flat whatever the archive's size.
constexpr std::size_t chunkSize = std::size_t{1024} * 1024;

SystemError fileError(const QString& file, int error) {
    return SystemError(file + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

class OpenFile {
public:
    explicit OpenFile(int descriptor) : m_descriptor(descriptor) {}
    ~OpenFile() { ::close(m_descriptor); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace

QString FileDigest::sha256(const QString& file) {
    // An archive is streamed, never held, so it has no size bound; but a pipe or a link at its
    // name is refused rather than waited on or followed.
    BoundedFile::Refusal refusal = BoundedFile::Refusal::none;
    const int descriptor = BoundedFile::openRegular(QFile::encodeName(file).constData(), refusal);
    if (descriptor < 0) {
        if (refusal == BoundedFile::Refusal::notAFile) {
            throw SystemError(file + QStringLiteral(": not a regular file"));
        }
        throw fileError(file, errno);
    }
    const OpenFile input(descriptor);
    ReadAhead::sequential(descriptor);

    Sha256Digest digest;
    std::vector<char> chunk(chunkSize);
    for (;;) {
        const ssize_t got = ::read(descriptor, chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw fileError(file, errno);
        }
        if (got == 0) {
            break;
        }
        digest.add(chunk.data(), got);
    }
    return digest.finish();
}
