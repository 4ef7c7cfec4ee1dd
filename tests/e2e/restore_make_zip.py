#!/usr/bin/env python3
"""Archives for the restore scenarios, made with Python's zipfile.

  restore_make_zip.py ZIP NAME=TEXT...        members with these names and contents, as given
  restore_make_zip.py --bad-crc ZIP NAME=TEXT...   the same with the last member's CRC wrong
  restore_make_zip.py --truncate ZIP NAME=TEXT...  the same cut in the middle
  restore_make_zip.py --check ZIP MEMBER FILE  exit 0 when the member's bytes equal FILE's
"""
import struct
import sys
import zipfile


def make(path, members):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for spec in members:
            name, _, text = spec.partition("=")
            z.writestr(zipfile.ZipInfo(name, (2024, 3, 7, 9, 5, 30)), text)


def main(argv):
    mode = None
    if argv[1].startswith("--"):
        mode = argv.pop(1)
    if mode == "--check":
        with zipfile.ZipFile(argv[1]) as z, open(argv[3], "rb") as f:
            return 0 if z.read(argv[2]) == f.read() else 1
    path, members = argv[1], argv[2:]
    make(path, members)
    data = bytearray(open(path, "rb").read())
    if mode == "--bad-crc":
        with zipfile.ZipFile(path) as z:
            info = z.infolist()[-1]
        for offset in (info.header_offset + 14, data.rfind(b"PK\x01\x02") + 16):
            crc = struct.unpack_from("<I", data, offset)[0] ^ 0x5A5A5A5A
            struct.pack_into("<I", data, offset, crc)
    elif mode == "--truncate":
        data = data[: len(data) // 2]
    open(path, "wb").write(bytes(data))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
