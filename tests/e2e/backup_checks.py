#!/usr/bin/env python3
"""Checks of backup archives for the end-to-end scenarios.

  backup_checks.py members ZIP               member names, one a line, sorted (folders end in /)
  backup_checks.py same ZIP MEMBER FILE      exit 0 when the member's bytes equal FILE's
  backup_checks.py encrypted ZIP             exit 0 when every file member is encrypted
"""
import sys
import zipfile


def main(argv):
    cmd, path = argv[1], argv[2]
    with zipfile.ZipFile(path) as z:
        if cmd == "members":
            for name in sorted(z.namelist()):
                print(name)
            return 0
        if cmd == "same":
            with open(argv[4], "rb") as f:
                want = f.read()
            got = z.read(argv[3])
            if got != want:
                print(f"{argv[3]}: {len(got)} bytes differ from {argv[4]} ({len(want)} bytes)", file=sys.stderr)
                return 1
            return 0
        if cmd == "encrypted":
            plain = [i.filename for i in z.infolist() if not i.is_dir() and not (i.flag_bits & 1)]
            if plain:
                print("not encrypted: " + ", ".join(plain), file=sys.stderr)
                return 1
            return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
