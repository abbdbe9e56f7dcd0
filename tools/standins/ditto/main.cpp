// Stand-in for the system's unpacking and copying tool; see README.md for what it does.

#include "ToolFailure.h"
#include "TreeCopier.h"
#include "ZipUnpacker.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fputs("usage: ditto -x -k ARCHIVE DEST\n       ditto SRC DST\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Names in archives are UTF-8; so are the names written to disk.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // The same zone as with TZ unset, named: the C library then reads the zone file once,
    // instead of looking at it again (under a lock all workers share) at every entry's time.
    if (!std::getenv("TZ")) {
        ::setenv("TZ", ":/etc/localtime", 0);
    }
    std::vector<std::string> options;
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        (argument.size() > 1 && argument.front() == '-' ? options : operands).push_back(argument);
    }
    const bool unpacks = options == std::vector<std::string>{"-x", "-k"} ||
                         options == std::vector<std::string>{"-k", "-x"} ||
                         options == std::vector<std::string>{"-xk"};
    if ((!options.empty() && !unpacks) || operands.size() != 2) {
        return usage();
    }
    try {
        if (unpacks) {
            ZipUnpacker::unpack(operands[0], operands[1]);
        } else {
            TreeCopier::copy(operands[0], operands[1]);
        }
    } catch (const ToolFailure& failure) {
        std::fprintf(stderr, "ditto: %s\n", failure.what());
        return 1;
    }
    return 0;
}
