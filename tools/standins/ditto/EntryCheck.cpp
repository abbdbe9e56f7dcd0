#include "EntryCheck.h"

#include "PathRules.h"
#include "ToolFailure.h"

#include <platform/codesign/Utf8.h>
#include <sys/stat.h>

namespace EntryCheck {

void check(archive_entry* entry, const std::string& name) {
    if (!PathRules::isInsideName(name)) {
        throw ToolFailure("refused an entry outside the destination: " + name);
    }
    // Names are compared as bytes later on; one that is not UTF-8 could pass for another.
    if (!isValidUtf8(name)) {
        throw ToolFailure("refused an entry whose name is not UTF-8: " + name);
    }
    if (archive_entry_hardlink(entry)) {
        throw ToolFailure("refused a hard link: " + name);
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        break;
    case AE_IFLNK: {
        const char* target = archive_entry_symlink(entry);
        if (!target || !PathRules::isInsideLink(name, target)) {
            throw ToolFailure("refused a symbolic link leading outside the destination: " + name);
        }
        break;
    }
    default:
        throw ToolFailure("refused a special file: " + name);
    }
    // A downloaded file never becomes set-user-ID or set-group-ID, nor writable by anyone but
    // its owner.
    archive_entry_set_perm(entry, archive_entry_perm(entry) &
                                      ~mode_t(S_ISUID | S_ISGID | S_IWGRP | S_IWOTH));
}

} // namespace EntryCheck
