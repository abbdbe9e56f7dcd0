/*
 * Gathers entries in memory through chained calls and turns them into a zip with libarchive only
 * when write runs. The adding methods append to m_entries and return the fixture, tree partly by
 * way of folder and symlink, and write walks that list in order. Files added by tree are held as
 * disk paths, so they must still exist when write is called. write leaves the list as it is, so
 * one fixture can be written more than once.
 */
#include "ZipFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As the deleter of the unique_ptr in write, this releases the libarchive writer on every early
// return.
struct WriterFree {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// readlink returns a byte count and adds no terminating zero, so the buffer is cut to that count.
// A failed call gives a null string.
QString linkTargetOf(const QString& path) {
    QByteArray buffer(4096, '\0');
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
    return length < 0 ? QString() : QFile::decodeName(buffer.left(length));
}

// Copies in 64 KiB chunks, so file size does not affect memory use: 150,000 bytes go through as
// 65,536, 65,536 and 18,928, and the next read returns 0 and ends the loop. The entry's header
// must already be written.
bool writeFileData(archive* writer, const QString& diskFile) {
    QFile file(diskFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray chunk(1 << 16, '\0');
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        // A count short of the whole chunk is a failure too, not only a negative one.
        if (archive_write_data(writer, chunk.constData(), size_t(got)) != got) {
            return false;
        }
    }
}

} // namespace

ZipFixture& ZipFixture::file(const QString& name, const QByteArray& content, int mode) {
    m_entries.append({Type::file, name, mode, content, {}, {}, {}});
    return *this;
}

ZipFixture& ZipFixture::folder(const QString& name, int mode) {
    // "Pack" and "Pack/" both become "Pack/", and names() reports the form with the slash.
    const QString withSlash = name.endsWith(QLatin1Char('/')) ? name : name + QLatin1Char('/');
    m_entries.append({Type::folder, withSlash, mode, {}, {}, {}, {}});
    return *this;
}

ZipFixture& ZipFixture::symlink(const QString& name, const QString& target) {
    m_entries.append({Type::symlink, name, 0777, {}, {}, target, {}});
    return *this;
}

ZipFixture& ZipFixture::rawFile(const QByteArray& name, const QByteArray& content) {
    // The exact bytes go in rawName, which write prefers. The decoded name is what names()
    // returns, with replacement characters where the bytes are not UTF-8.
    m_entries.append({Type::file, QString::fromUtf8(name), 0644, content, {}, {}, name});
    return *this;
}

ZipFixture& ZipFixture::rawSymlink(const QByteArray& name, const QString& target) {
    m_entries.append({Type::symlink, QString::fromUtf8(name), 0777, {}, {}, target, name});
    return *this;
}

ZipFixture& ZipFixture::tree(const QString& source, const QString& prefix) {
    folder(prefix);
    const QString base = QFileInfo(source).absoluteFilePath();
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The rest of the path brings its own leading slash: with base "/tmp/src" and prefix
        // "Pack", "/tmp/src/bin/run" becomes "Pack/bin/run". The prefix is therefore given without
        // a trailing slash. QDirIterator does not sort, so tests should not rely on the order of
        // these entries.
        const QString name = prefix + path.mid(base.size());
        struct stat info {};
        // lstat describes a link itself, where stat would report its target and the link would be
        // stored as a file or folder. Entries it cannot examine are left out.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            continue;
        }
        // Drops the file type bits and keeps the permission, set-id and sticky bits: 0100755
        // becomes 0755.
        const int mode = int(info.st_mode & 07777);
        if (S_ISLNK(info.st_mode)) {
            symlink(name, linkTargetOf(path));
        } else if (S_ISDIR(info.st_mode)) {
            folder(name, mode);
        } else {
            m_entries.append({Type::file, name, mode, {}, path, {}, {}});
        }
    }
    return *this;
}

bool ZipFixture::write(const QString& zipPath) const {
    std::unique_ptr<archive, WriterFree> writer(archive_write_new());
    archive_write_set_format_zip(writer.get());
    if (archive_write_open_filename(writer.get(), QFile::encodeName(zipPath).constData()) !=
        ARCHIVE_OK) {
        return false;
    }
    for (const Entry& item : m_entries) {
        std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        // Raw names must bypass the UTF-8 setter to reach libarchive byte for byte.
        if (item.rawName.isEmpty()) {
            archive_entry_set_pathname_utf8(entry.get(), item.name.toUtf8().constData());
        } else {
            archive_entry_set_pathname(entry.get(), item.rawName.constData());
        }
        // A fixed time keeps the entries' timestamps independent of the clock and of the files on
        // disk.
        archive_entry_set_mtime(entry.get(), 1700000000, 0);
        archive_entry_set_perm(entry.get(), mode_t(item.mode));
        switch (item.type) {
        case Type::folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            break;
        case Type::symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink_utf8(entry.get(), item.linkTarget.toUtf8().constData());
            break;
        case Type::file:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            // The header carries the size, so it has to be known before any data is written. For a
            // disk file it is looked up now, not when tree ran.
            archive_entry_set_size(entry.get(), item.diskFile.isEmpty()
                                                    ? item.content.size()
                                                    : QFileInfo(item.diskFile).size());
            break;
        }
        // Anything but ARCHIVE_OK ends the write, libarchive's warnings included.
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
            return false;
        }
        // Folders and links have no data. Empty content skips the data call, while an empty disk
        // file simply ends at its first read.
        if (item.type == Type::file) {
            if (!item.diskFile.isEmpty()) {
                if (!writeFileData(writer.get(), item.diskFile)) {
                    return false;
                }
            } else if (!item.content.isEmpty() &&
                       archive_write_data(writer.get(), item.content.constData(),
                                          size_t(item.content.size())) != item.content.size()) {
                return false;
            }
        }
    }
    // Closing writes the zip's central directory, so a late disk error may only show here. The
    // deleter would also close the archive, but its result would be lost.
    return archive_write_close(writer.get()) == ARCHIVE_OK;
}

QStringList ZipFixture::names() const {
    QStringList result;
    for (const Entry& item : m_entries) {
        result.append(item.name);
    }
    return result;
}
