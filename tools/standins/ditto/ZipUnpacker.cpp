#include "ZipUnpacker.h"

#include "AppleDouble.h"
#include "ArchiveCopy.h"
#include "ArchiveHandles.h"
#include "AttributeWriter.h"
#include "FileWorkers.h"
#include "RawNameSource.h"
#include "ToolFailure.h"
#include "TreeCopier.h"
#include "UnpackPlan.h"

#include <archive_entry.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <platform/files/BoundedFile.h>
#include <platform/files/UniqueFd.h>
#include <platform/process/AvailableCores.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ArchiveCopy::fail;

// Entries are written by relative name from inside the folder, so that libarchive's own
// checks cover every component below it: absolute names, ".." and writing through a link.
constexpr int writeFlags = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                           ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                           ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;

// An archive with no entries is only its closing record, which the reader does not recognise
// as an archive at all; it is valid and unpacks to nothing.
bool isEmptyZip(int archive) {
    unsigned char record[23] = {};
    const ssize_t size = ::pread(archive, record, sizeof record, 0);
    static const unsigned char endOfArchive[22] = {'P', 'K', 5, 6};
    return size == 22 && std::memcmp(record, endOfArchive, 22) == 0;
}

// Writes a folder or a link from its header alone.
void writeHeader(archive* writer, archive_entry* entry) {
    const char* name = archive_entry_pathname(entry);
    if (archive_write_header(writer, entry) < ARCHIVE_WARN) {
        fail(writer, "can't unpack " + std::string(name ? name : ""));
    }
    if (archive_write_finish_entry(writer) < ARCHIVE_WARN) {
        fail(writer, "can't finish " + std::string(name ? name : ""));
    }
}

// Makes the folders that only hold other entries, as the writer would make them on its way to
// those entries (mode 0755 less the umask, never through a link), unless they exist already.
// The writer reads the umask by setting it to zero for a moment, so once workers write files on
// several threads none of them must be left to make a folder.
void makeImplicitFolders(archive* writer, const std::vector<std::string>& paths) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const std::string& path : paths) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 || errno != ENOENT) {
            continue;
        }
        const ArchiveEntryCopy folder(archive_entry_new());
        if (!folder) {
            throw ToolFailure("out of memory");
        }
        archive_entry_set_pathname(folder.get(), path.c_str());
        archive_entry_set_filetype(folder.get(), AE_IFDIR);
        archive_entry_set_perm(folder.get(), 0755 & ~mask);
        writeHeader(writer, folder.get());
    }
}

// The bytes of the current entry, or none when it holds more than `limit`.
std::optional<std::string> dataUpTo(archive* reader, std::size_t limit, const std::string& name) {
    std::string data;
    char chunk[64 * 1024];
    for (;;) {
        const la_ssize_t got = archive_read_data(reader, chunk, sizeof chunk);
        if (got < 0) {
            fail(reader, "can't read " + name);
        }
        if (got == 0) {
            return data;
        }
        if (data.size() + std::size_t(got) > limit) {
            return std::nullopt;
        }
        data.append(chunk, std::size_t(got));
    }
}

// A second pass, once every entry is in place whatever the archive's order: each AppleDouble
// file's attributes go onto the entry it belongs to; one without such an entry is dropped.
void foldAppleDoubles(RawNameSource& source, const std::string& archivePath) {
    ArchiveReader reader(archive_read_new());
    archive_read_support_format_zip_seekable(reader.get());
    if (source.openIn(reader.get()) != ARCHIVE_OK) {
        fail(reader.get(), "can't open " + archivePath);
    }
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            return;
        }
        if (status < ARCHIVE_WARN) {
            fail(reader.get(), "can't read " + archivePath);
        }
        const char* rawName = archive_entry_pathname(entry);
        const std::string name = rawName ? rawName : "";
        const std::optional<std::string> owner = AppleDouble::ownerOf(name);
        if (!owner || archive_entry_filetype(entry) != AE_IFREG) {
            continue;
        }
        const std::optional<std::string> bytes =
            dataUpTo(reader.get(), AppleDouble::largestFile, name);
        if (!bytes) {
            continue;
        }
        if (const auto attributes = AppleDouble::attributes(*bytes)) {
            AttributeWriter::apply(*owner, *attributes);
        }
    }
}

// The archive, opened once as a regular file reached without a link at its name: a pipe there
// would hold the tool and a link could swap in another file than the one checked.
UniqueFd openArchive(const std::string& path) {
    BoundedFile::Refusal refusal = BoundedFile::Refusal::none;
    const int fd = BoundedFile::openRegular(path.c_str(), refusal);
    if (fd < 0) {
        throw ToolFailure("can't open " + path +
                          (refusal == BoundedFile::Refusal::notAFile
                               ? std::string(": not a regular file")
                               : ": " + std::string(std::strerror(errno))));
    }
    return UniqueFd(fd);
}

} // namespace

namespace ZipUnpacker {

void unpack(const std::string& archivePath, const std::string& folder) {
    const UniqueFd archive = openArchive(archivePath);
    ArchiveReader reader(archive_read_new());
    // Only the reader that starts from the central directory at the end: reading the entries
    // one after another from the front would accept an archive whose end was cut off.
    archive_read_support_format_zip_seekable(reader.get());
    RawNameSource source(archive.get(), archivePath);
    if (source.openIn(reader.get()) != ARCHIVE_OK) {
        if (!isEmptyZip(archive.get())) {
            fail(reader.get(), "can't open " + archivePath);
        }
        TreeCopier::makeFolders(folder);
        return;
    }
    TreeCopier::makeFolders(folder);
    if (chdir(folder.c_str()) != 0) {
        throw ToolFailure("can't enter " + folder + ": " + std::strerror(errno));
    }

    UnpackPlan plan = UnpackPlanner::plan(reader.get(), archivePath);
    // Each worker reads the directory for itself; this copy of it is no longer needed.
    reader.reset();

    // Folders first, so that the files' workers find them made; links last, once every file is
    // written, so that no write can pass through one whatever the order of the archive.
    ArchiveWriter writer(archive_write_disk_new());
    archive_write_disk_set_options(writer.get(), writeFlags);
    for (const ArchiveEntryCopy& folder : plan.folders) {
        writeHeader(writer.get(), folder.get());
    }
    makeImplicitFolders(writer.get(), plan.implicitFolders);
    FileWorkers::write(source, archivePath, plan.files, writeFlags, AvailableCores::count());
    for (const ArchiveEntryCopy& link : plan.links) {
        writeHeader(writer.get(), link.get());
    }
    // Folder modes and times are set here, after their contents were written.
    if (archive_write_close(writer.get()) < ARCHIVE_WARN) {
        fail(writer.get(), "can't finish unpacking into " + folder);
    }
    if (plan.refusal) {
        throw ToolFailure(*plan.refusal);
    }
    if (plan.holdsAppleDouble) {
        foldAppleDoubles(source, archivePath);
    }
}

} // namespace ZipUnpacker
