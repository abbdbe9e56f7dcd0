#include "Installer.h"

#include <platform/CodeSignature.h>

bool Installer::passesCodeCheck(const QString& bundle) const {
    return CodeSignature::isValid(bundle, requirement, anchor);
}
