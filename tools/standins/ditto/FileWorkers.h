#pragma once

#include "UnpackPlan.h"

#include <string>
#include <vector>

class RawNameSource;

// Writes the data of an archive's files on several threads at once: inflating is the work, and
// entries are independent once the plan has settled what lands where. Each worker has its own
// reader of the archive (a sibling of `source`) and its own writer, and takes the next run of
// neighbouring files until none is left, so that it reads the archive forward and the cores
// stay busy to the end whatever the sizes. Memory stays that of a reader per worker.
namespace FileWorkers {

// Writes `files` (in the archive's order) relative to the working folder with `writeFlags`,
// on at most `workers` threads, the calling one among them. Every parent folder either
// exists already or is made by the writer; no symbolic link of the archive exists yet, so none
// can lead a write astray. Each file's write-back is started as soon as its data is written,
// on a thread of its own (WriteBackQueue). The first failure stops every worker; once all have
// stopped it is thrown as ToolFailure.
void write(const RawNameSource& source, const std::string& archivePath,
           const std::vector<PlannedFile>& files, int writeFlags, unsigned workers);

} // namespace FileWorkers
