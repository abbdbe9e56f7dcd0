#pragma once

// What becomes of a downloaded archive once it is unpacked. A download that is not kept is
// removed then, before the unpacked item is forced to disk, so that the archive is never
// written out to disk only to be deleted.
enum class ArchiveAfterUnpacking { keep, removeOnceUnpacked };
