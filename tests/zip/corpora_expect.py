#!/usr/bin/env python3
"""Writes tests/zip/corpora.tsv: for every archive of the shared corpora (../shared/corpora beside the
source tree, written by others), what Python's zipfile, 7-Zip and Info-ZIP unzip make of it, and the
files that the peers restore from it: the name as Windows shows it, the name as a POSIX restore writes
it, the size and the CRC-32 of the bytes. The archives are not copied; corpora_test.cpp reads them
where they lie and holds our restore to this table.

    python3 tests/zip/corpora_expect.py      (needs python3, 7z; the verdicts come from the corpora)

Names: UTF-8 where the archive flags them, where Info-ZIP's Unicode path field (0x7075) was made from
the stored name, or where a Unix or macOS writer stored valid UTF-8; otherwise code page 437, the
DOS code page of a Windows set up for English. '\\' is a separator and leading "./" are dropped.
The bytes come from zipfile, or from 7-Zip where zipfile cannot read the archive (AES, Deflate64).
"""
import os
import subprocess
import sys
import tempfile
import zipfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
corpora = os.path.normpath(os.path.join(here, "..", "..", "..", "shared", "corpora"))


def verdicts():
    rows = []
    with open(os.path.join(corpora, "libzip-regress.expect")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            name, expect, password = line.split()
            rows.append(("libzip-regress/" + name, expect, "" if password == "-" else password))
    with open(os.path.join(corpora, "verdicts.tsv")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cells = line.rstrip("\n").split("\t")
            name, password, py, sz, uz = cells[:5]
            folder = next(d for d in ("infozip", "libarchive-test") if os.path.exists(os.path.join(corpora, d, name)))
            oks = [v == "ok" for v in (py, sz, uz)]
            expect = "accept" if all(oks) else "refuse" if not any(oks) else "any"
            rows.append((folder + "/" + name, expect, "" if password == "-" else password))
    return rows


def is_utf8(b):
    try:
        b.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def unicode_path(raw, extra):
    pos = 0
    while pos + 4 <= len(extra):
        fid = int.from_bytes(extra[pos:pos + 2], "little")
        n = int.from_bytes(extra[pos + 2:pos + 4], "little")
        data = extra[pos + 4:pos + 4 + n]
        pos += 4 + n
        if fid == 0x7075 and len(data) >= 5 and data[0] == 1:
            if int.from_bytes(data[1:5], "little") == zlib.crc32(raw) and data[5:] and is_utf8(data[5:]):
                return data[5:]
    return None


def normalised(name):
    name = name.replace(b"\\", b"/")
    while name.startswith(b"./"):
        name = name[2:].lstrip(b"/")
    return name


def names(info):
    raw = info.orig_filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
    up = unicode_path(raw, info.extra)
    if up is not None:
        return normalised(up).decode("utf-8"), normalised(up)
    if info.flag_bits & 0x800 or (info.create_system in (3, 19) and is_utf8(raw)):
        return normalised(raw).decode("utf-8"), normalised(raw)
    return normalised(raw).decode("cp437"), normalised(raw)


def marked_folder(info):
    # By the attributes of the system that made the archive: the Unix mode (without one, the DOS
    # bits), or the DOS attributes.
    mode = info.external_attr >> 16
    if info.create_system in (3, 19) and mode & 0o170000:
        return mode & 0o170000 == 0o040000
    return info.create_system in (0, 3, 6, 10, 14, 19) and bool(info.external_attr & 0x10)


def with_zipfile(path, password):
    out = []
    with zipfile.ZipFile(path) as zf:
        for info in zf.infolist():
            if info.is_dir() or info.file_size == 0 and marked_folder(info):
                continue
            data = zf.read(info, pwd=password.encode() or None)
            windows, posix = names(info)
            out.append((windows, posix, data))
    return out


def with_7z(path, password):
    out = []
    with tempfile.TemporaryDirectory() as d:
        r = subprocess.run(["7z", "x", "-y", "-bd", "-p" + password, "-o" + d, path], capture_output=True)
        if r.returncode != 0:
            raise RuntimeError("7z: %d" % r.returncode)
        for root, _, files in os.walk(d):
            for f in files:
                p = os.path.join(root, f)
                rel = os.path.relpath(p, d).encode("utf-8", "surrogateescape")
                out.append((rel.decode("utf-8", "replace"), rel, open(p, "rb").read()))
    return out


def main():
    lines = ["# archive\tpeers\tpassword\t(then per restored file) windows name (UTF-8, hex)\tposix name (hex)\tsize\tcrc32\tthe name to read",
             "# written by corpora_expect.py; peers: accept = zipfile, 7-Zip and unzip all read it, refuse = "
             "none does, any = they disagree"]
    for archive, expect, password in verdicts():
        path = os.path.join(corpora, archive)
        lines.append("A\t%s\t%s\t%s" % (archive, expect, password or "-"))
        members = None
        for reader in (with_zipfile, with_7z):
            try:
                members = reader(path, password)
                break
            except Exception:
                continue
        for windows, posix, data in sorted(members or []):
            shown = "".join(c if c.isprintable() else "?" for c in windows)
            lines.append("M\t%s\t%s\t%d\t%08x\t%s" % (windows.encode("utf-8", "surrogateescape").hex(), posix.hex(),
                                                        len(data), zlib.crc32(data), shown))
    with open(os.path.join(here, "corpora.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
