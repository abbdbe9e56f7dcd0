// Prints the installer's digest of one file, like `sha256sum FILE`, so that a script can time
// both on the same file.

#include <cstdio>
#include <installer/SystemError.h>
#include <installer/proofs/FileDigest.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_sha256 FILE\n", stderr);
        return 2;
    }
    try {
        const QString file = QString::fromLocal8Bit(argv[1]);
        std::printf("%s  %s\n", FileDigest::sha256(file).toLatin1().constData(), argv[1]);
    } catch (const SystemError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
