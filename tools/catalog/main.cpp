/*
 * Drops the program name and lets CatalogTool's result become the process exit status.
 */
#include "CatalogTool.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int index = 1; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    return CatalogTool(stdout, stderr).run(arguments);
}
