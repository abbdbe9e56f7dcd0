#pragma once

#include <QString>
#include <rack/download/AnswerFault.h>
#include <rack/download/DownloadError.h>

// The sentences that tell the user why the product list or a download gave nothing, each
// saying what happened and what the user can do about it. Only a cause the user cannot tell
// apart from a broken connection gets the advice to check the internet.
namespace FailureSentences {

// The offline sentence for a product list whose catalog or signature answer had `fault`
// (never none), with the answer's HTTP `status` (0 for none).
QString productList(AnswerFault fault, int status);

// What the temporary folder looked like after a download could not be saved there.
struct TemporaryFolder {
    bool writable = true; // it exists, is a folder and may be written to
    bool fits = true;     // the archive fits in the room left on its volume, or that is unknown

    bool operator==(const TemporaryFolder&) const = default;
};

// The sentence for the download of the item `name` that ended with `error` (not a stop);
// `temporary` matters only when the file could not be saved.
QString download(const QString& name, const DownloadError& error, const TemporaryFolder& temporary);

} // namespace FailureSentences
