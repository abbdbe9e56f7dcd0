/*
 * Turns one pass over an archive's headers into lists of what to write. Each entry is checked and
 * then added to a landing tree, while its details are kept aside under its index. After the pass
 * the tree says which indices survived, and only their details move into the plan. A ToolFailure
 * on the way becomes part of the plan instead of leaving the function.
 */
#include "UnpackPlan.h"

#include "AppleDouble.h"
#include "ArchiveCopy.h"
#include "EntryCheck.h"
#include "LandingTree.h"
#include "PathRules.h"
#include "ToolFailure.h"

#include <unordered_map>

namespace UnpackPlanner {

namespace {

// Whatever is neither a folder nor a link takes the file's rules in the tree.
LandingTree::Kind kindOf(archive_entry* entry) {
    switch (archive_entry_filetype(entry)) {
    case AE_IFDIR:
        return LandingTree::Kind::folder;
    case AE_IFLNK:
        return LandingTree::Kind::link;
    default:
        return LandingTree::Kind::file;
    }
}

} // namespace

UnpackPlan plan(archive* reader, const std::string& archivePath) {
    UnpackPlan result;
    LandingTree tree;
    // Every entry that could land, by index; those another entry replaced are dropped below.
    // Files keep only what their workers need, folders and links their whole header.
    std::unordered_map<std::size_t, ArchiveEntryCopy> headers;
    std::unordered_map<std::size_t, PlannedFile> files;
    try {
        archive_entry* entry = nullptr;
        // Counts every header, even those skipped below, so an index is the entry's place in the
        // whole archive and can be found again by counting headers.
        for (std::size_t index = 0;; ++index) {
            const int status = archive_read_next_header(reader, &entry);
            if (status == ARCHIVE_EOF) {
                break;
            }
            if (status < ARCHIVE_WARN) {
                ArchiveCopy::fail(reader, "can't read " + archivePath);
            }
            const char* rawName = archive_entry_pathname(entry);
            const std::string name = rawName ? rawName : "";
            // The folder itself keeps its own mode: a private folder stays private.
            if (PathRules::namesFolderItself(name)) {
                continue;
            }
            EntryCheck::check(entry, name);
            // AppleDouble files and "__MACOSX" folders become attributes later, never files.
            if (AppleDouble::isMetadata(name)) {
                result.holdsAppleDouble =
                    result.holdsAppleDouble || AppleDouble::ownerOf(name).has_value();
                continue;
            }
            const LandingTree::Kind kind = kindOf(entry);
            // Comes before the details are stored, so an entry the tree refuses leaves none
            // behind.
            tree.add(index, name, kind);
            if (kind == LandingTree::Kind::file) {
                files.insert_or_assign(index, PlannedFile{index, name, archive_entry_size(entry)});
            } else {
                // The reader reuses its entry for the next header, so a folder or link needs a
                // copy of its own.
                ArchiveEntryCopy copy(archive_entry_clone(entry));
                if (!copy) {
                    throw ToolFailure("out of memory");
                }
                headers.insert_or_assign(index, std::move(copy));
            }
        }
    } catch (const ToolFailure& failure) {
        // The entries added before the failure are still in the tree, and the lists below are
        // built from them.
        result.refusal = failure.what();
    }
    result.implicitFolders = tree.implicitFolders();
    for (const std::size_t index : tree.landing(LandingTree::Kind::folder)) {
        result.folders.push_back(std::move(headers.at(index)));
    }
    for (const std::size_t index : tree.landing(LandingTree::Kind::link)) {
        result.links.push_back(std::move(headers.at(index)));
    }
    // If entries 3 and 7 are both files named "a", both are in `files`, but the tree lists only 7,
    // so 3 is dropped here.
    for (const std::size_t index : tree.landing(LandingTree::Kind::file)) {
        result.files.push_back(std::move(files.at(index)));
    }
    return result;
}

} // namespace UnpackPlanner
