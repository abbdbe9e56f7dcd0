#!/usr/bin/python3
"""Zips a folder with Python's zipfile in the shapes other archivers give their zips.

    shaped_zip.py SOURCE OUT.zip [--descriptors] [--zip64] [--unicode-path-field]
                  [--appledouble beside|macosx]

Every entry below SOURCE is stored under its name as the file system gives it (so
decomposed names stay decomposed), folders as "name/", links as links. Non-ASCII names carry
the UTF-8 flag, as zipfile always sets it; --unicode-path-field clears that flag and adds
Info-ZIP's Unicode path field instead. --descriptors writes to a stream that cannot seek, so
every file's sizes follow its data in a data descriptor; --zip64 gives every file zip64
headers. --appledouble adds, for every file and folder, an AppleDouble file that carries the
extended attribute "com.velkaro.origin" and Finder information, either as "._name" beside it
or under a "__MACOSX" folder, as the system's archivers do.
"""
import argparse
import io
import os
import stat
import struct
import zipfile
import zlib

ATTRIBUTE_NAME = b"com.velkaro.origin"
ATTRIBUTE_VALUE = b"made by the maker"
FINDER_INFO = b"TEXTVLKR" + bytes(24)


def apple_double(attributes):
    """An AppleDouble file as macOS writes one: Finder information with the extended
    attributes in an "ATTR" block behind it, and an empty resource fork."""
    entries = b""
    names = []
    for name, _ in attributes:
        entry_size = (11 + len(name) + 1 + 3) & ~3
        names.append((name, entry_size))
    data_start = 120 + sum(size for _, size in names)
    data = b""
    for (name, entry_size), (_, value) in zip(names, attributes):
        entry = struct.pack(">IIHB", data_start + len(data), len(value), 0, len(name) + 1)
        entry += name + b"\0"
        entries += entry.ljust(entry_size, b"\0")
        data += value
    total = data_start + len(data)
    header = struct.pack(">II16sH", 0x00051607, 0x00020000, b"Mac OS X        ", 2)
    header += struct.pack(">III", 9, 50, total - 50)
    header += struct.pack(">III", 2, total, 0)
    attr = b"ATTR" + struct.pack(">IIII", 0, total, data_start, len(data)) + bytes(12)
    attr += struct.pack(">HH", 0, len(attributes))
    return header + FINDER_INFO + b"\0\0" + attr + entries + data


class Unseekable(io.RawIOBase):
    def __init__(self, target):
        self.target = target

    def writable(self):
        return True

    def write(self, data):
        return self.target.write(data)

    def flush(self):
        self.target.flush()


def entries(source):
    for folder, folders, files in os.walk(source):
        folders.sort()
        relative = os.path.relpath(folder, source)
        prefix = "" if relative == "." else relative + "/"
        for name in sorted(folders + files):
            yield prefix + name, os.path.join(folder, name)


def info(name, path):
    st = os.lstat(path)
    entry = zipfile.ZipInfo(name + ("/" if stat.S_ISDIR(st.st_mode) else ""))
    entry.create_system = 3
    entry.external_attr = (st.st_mode & 0xFFFF) << 16
    entry.compress_type = zipfile.ZIP_STORED if stat.S_ISLNK(st.st_mode) else zipfile.ZIP_DEFLATED
    return entry, st


def write(archive, entry, data, zip64):
    with archive.open(entry, "w", force_zip64=zip64) as out:
        out.write(data)


def clear_utf8_flags(path):
    """Rewrites the archive with Info-ZIP's Unicode path field (0x7075) on every entry, then
    clears the UTF-8 flag in every header, so that only the field says the names are UTF-8."""
    with zipfile.ZipFile(path) as source:
        entries = [(entry, source.read(entry)) for entry in source.infolist()]
    rebuilt = io.BytesIO()
    with zipfile.ZipFile(rebuilt, "w") as archive:
        for entry, data in entries:
            raw = entry.filename.encode("utf-8")
            field = struct.pack("<BI", 1, zlib.crc32(raw)) + raw
            entry.extra = struct.pack("<HH", 0x7075, len(field)) + field
            archive.writestr(entry, data)
    out = bytearray(rebuilt.getvalue())
    for signature, flags_at in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        at = out.find(signature)
        while at >= 0:
            out[at + flags_at + 1] &= ~0x08
            at = out.find(signature, at + 4)
    with open(path, "wb") as f:
        f.write(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("out")
    parser.add_argument("--descriptors", action="store_true")
    parser.add_argument("--zip64", action="store_true")
    parser.add_argument("--unicode-path-field", action="store_true")
    parser.add_argument("--appledouble", choices=["beside", "macosx"])
    options = parser.parse_args()
    with open(options.out, "wb") as raw:
        target = Unseekable(raw) if options.descriptors else raw
        with zipfile.ZipFile(target, "w") as archive:
            made_folders = set()
            for name, path in entries(options.source):
                entry, st = info(name, path)
                if stat.S_ISLNK(st.st_mode):
                    archive.writestr(entry, os.readlink(path))
                    continue
                if stat.S_ISDIR(st.st_mode):
                    archive.writestr(entry, b"")
                else:
                    with open(path, "rb") as f:
                        write(archive, entry, f.read(), options.zip64)
                if options.appledouble:
                    folder, _, base = name.rpartition("/")
                    double = (folder + "/" if folder else "") + "._" + base
                    if options.appledouble == "macosx":
                        parts = ("__MACOSX/" + double).split("/")[:-1]
                        for depth in range(1, len(parts) + 1):
                            made = "/".join(parts[:depth]) + "/"
                            if made not in made_folders:
                                made_folders.add(made)
                                archive.writestr(zipfile.ZipInfo(made), b"")
                        double = "__MACOSX/" + double
                    sidecar = zipfile.ZipInfo(double)
                    sidecar.external_attr = 0o644 << 16
                    write(archive, sidecar, apple_double([(ATTRIBUTE_NAME, ATTRIBUTE_VALUE)]),
                          options.zip64)
    if options.unicode_path_field:
        clear_utf8_flags(options.out)


if __name__ == "__main__":
    main()
