#pragma once

#include <QByteArray>
#include <QString>

// The code-signature check of a bundle. A signed bundle carries, in "Contents/_CodeSignature",
// the list of its files (see CodeManifest) and a detached CMS signature of that list with the
// signer's certificate chain ("CodeSignature", DER).
namespace CodeSignature {

// Whether the bundle at `bundle` is intact and meets `requirement`:
// - every nested bundle passes this same check first;
// - the CMS signature over the file list is valid and has exactly one signer;
// - the signer's chain ends in a certificate of `anchorPEM`;
// - the files match the list exactly, nothing added or missing, and no symbolic link points
//   outside the bundle;
// - the requirement text holds for the signer (see CodeRequirement).
// Anything that cannot be read fails the check.
bool isValid(const QString& bundle, const QString& requirement, const QByteArray& anchorPEM);

} // namespace CodeSignature
