#pragma once

// macOS: the Security framework's SecStaticCodeCheckValidity (OpenSSL's CMS here).

#include <QByteArray>
#include <QString>

// The code-signature check of a bundle. A signed bundle carries, in "Contents/_CodeSignature",
// the list of its files (see CodeManifest) and a detached CMS signature of that list with the
// signer's certificate chain ("CodeSignature", DER).
namespace CodeSignature {

// Whether the bundle at `bundle` is intact and meets `requirement`:
// - every nested bundle passes this same check first;
// - the CMS signature over the file list is valid and has exactly one signer;
// - the signer's chain ends in a certificate of `anchorPEM`, and the signer's own certificate
//   allows code signing (key usage digital signature, extended key usage code signing);
// - the files, their executable bits, the folders and the links match the list exactly,
//   compared by their names' bytes, nothing added or missing; no symbolic link points outside
//   the bundle; nothing is set-user-ID, set-group-ID or writable by group or others;
// - the requirement text holds for the signer (see CodeRequirement).
// Anything that cannot be read fails the check.
bool isValid(const QString& bundle, const QString& requirement, const QByteArray& anchorPEM);

} // namespace CodeSignature
