#pragma once

#include <QString>

namespace CodeCheck {

// The code requirement every bundle the program installs or moves must meet: signed through
// the platform's root as a Developer ID application of the maker's team.
const QString& developerID();

} // namespace CodeCheck
