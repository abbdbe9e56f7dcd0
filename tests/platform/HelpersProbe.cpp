// Prints where this program finds its helpers, and which executable plays the unpacking tool.
#include <QCoreApplication>
#include <cstdio>
#include <platform/process/SystemTools.h>

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    std::printf("%s\n%s\n", qPrintable(SystemTools::helpersFolder()),
                qPrintable(SystemTools::program(SystemTools::ditto())));
    return 0;
}
