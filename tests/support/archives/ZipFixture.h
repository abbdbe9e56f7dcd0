#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Builds a real zip archive entry by entry. Names, modes and link targets are written exactly
// as given, so a test can also make archives no honest archiver would: "../x", "/abs", links
// that lead out of the folder they are unpacked into.
//
//     ZipFixture zip;
//     zip.folder("Pack").file("Pack/run", "#!/bin/sh\n", 0755).symlink("Pack/here", "run");
//     QVERIFY(zip.write(folder.filePath("pack.zip")));
//
// Entries are written in the order they were added; a file entry made from disk (`tree`) is
// streamed from its file when the archive is written.
class ZipFixture {
public:
    // A regular file holding `content`, with permission bits `mode`.
    ZipFixture& file(const QString& name, const QByteArray& content = {}, int mode = 0644);
    // A folder entry; zip names folders with a trailing "/", which is added here.
    ZipFixture& folder(const QString& name, int mode = 0755);
    // A symbolic link to `target`, stored as given (relative or absolute).
    ZipFixture& symlink(const QString& name, const QString& target);
    // A file or a link whose name is stored as these exact bytes, which need not be UTF-8.
    ZipFixture& rawFile(const QByteArray& name, const QByteArray& content = {});
    ZipFixture& rawSymlink(const QByteArray& name, const QString& target);
    // Everything below the folder `source` on disk (folders, files, symbolic links as links,
    // with their modes), each named `prefix` + "/" + its path below `source`; `prefix` itself
    // is added as a folder first.
    ZipFixture& tree(const QString& source, const QString& prefix);

    // Writes the archive to `zipPath`, replacing any file there. False when it failed.
    bool write(const QString& zipPath) const;

    // The entry names added so far, in order.
    QStringList names() const;

private:
    enum class Type { file, folder, symlink };
    struct Entry {
        Type type = Type::file;
        QString name;
        int mode = 0;
        QByteArray content;
        QString diskFile; // when set, the file's content is read from here
        QString linkTarget;
        QByteArray rawName; // when set, the name's exact bytes
    };

    QList<Entry> m_entries;
};
