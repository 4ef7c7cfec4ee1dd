#!/usr/bin/env bash
# Writes the peer corpus: small archives made by the zip writers Debian gives us (Info-ZIP zip,
# 7-Zip, Python's zipfile, Go's archive/zip, libarchive's bsdtar, Java's jar) and a few forms that
# none of them writes, made byte by byte. Then records what Info-ZIP unzip, 7-Zip and Python say of
# each archive in peers.tsv. The archives, payload/, contents.tsv and peers.tsv are committed; the
# table test (tests/zip/peers_test.cpp) reads them, so neither the tests nor CI need these tools.
#
#   bash tests/zip/peers/make_peers.sh        (needs zip unzip p7zip-full python3 golang-go
#                                              libarchive-tools zstd and a JDK; see the check below)
#
# Every archive holds members taken from payload/ (or member names mapped onto payload files in
# contents.tsv), so the test can compare the restored bytes with the originals.
# A new run writes new salts (AES), new check headers (traditional encryption) and the time of
# the run for members read from a pipe, so some archives change; their verdicts do not.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export TZ=UTC LC_ALL=C.UTF-8
for tool in zip unzip 7z python3 go bsdtar jar zstd; do
    command -v "$tool" >/dev/null || {
        echo "make_peers: $tool is missing (apt-get install zip unzip p7zip-full python3 golang-go libarchive-tools default-jdk-headless zstd)" >&2
        exit 1
    }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$here"
rm -f "$out"/*.zip "$out"/contents.tsv "$out"/peers.tsv
PASSWORD=peer-secret

# ---- payload: the bytes every archive carries (deterministic, small) ----
pay="$here/payload"
rm -rf "$pay"
mkdir -p "$pay/notes"
python3 - "$pay" <<'EOF'
import os, random, sys
p = sys.argv[1]
open(os.path.join(p, "hello.txt"), "w").write("Hello from another writer.\n")
open(os.path.join(p, "notes", "readme.txt"), "w").write(
    "".join("Removal job %d, crew of %d, truck %d\n" % (i, i % 4 + 1, i % 7) for i in range(60)))
open(os.path.join(p, "empty.txt"), "w").close()
# Above one deflate window: a random block repeated at a distance beyond 32 KiB, then a long run
# of zeros, so a Deflate64 writer uses its long distances and its long lengths.
r = random.Random(19)
block = bytes(r.getrandbits(8) for _ in range(40000))
open(os.path.join(p, "wide.bin"), "wb").write(block + block + bytes(90000) + block[:5000])
EOF
touch -d '2024-03-07 09:05:30' "$pay"/*.txt "$pay"/notes/*.txt "$pay"/wide.bin "$pay/notes"

contents=()
# record ARCHIVE MEMBER PAYLOAD: the member restores to the bytes of payload/PAYLOAD
record() { contents+=("$1	$2	$3"); }
# Each archive is made in its own copy of the payload, so that writers may be given odd names.
stage() {
    rm -rf "$work/s"
    mkdir -p "$work/s"
    cp -a "$pay"/. "$work/s/"
    cd "$work/s"
    # Fixed times (access times too, which Info-ZIP and bsdtar record), so a new run changes little.
    find . -exec touch -h -d '2024-03-07 09:05:30' {} +
}
small=(hello.txt notes/readme.txt empty.txt)
record_small() {
    record "$1" hello.txt hello.txt
    record "$1" notes/readme.txt notes/readme.txt
    record "$1" empty.txt empty.txt
}

# ---- Info-ZIP zip ----
stage
zip -q -X "$out/infozip-files.zip" "${small[@]}" && record_small infozip-files.zip
zip -q -r "$out/infozip-folder.zip" notes hello.txt && {
    record infozip-folder.zip notes/ /
    record infozip-folder.zip notes/readme.txt notes/readme.txt
    record infozip-folder.zip hello.txt hello.txt
}
zip -q -0 "$out/infozip-store.zip" "${small[@]}" && record_small infozip-store.zip
zip -q -fz "$out/infozip-fz.zip" "${small[@]}" && record_small infozip-fz.zip
zip -q -fd "$out/infozip-fd.zip" "${small[@]}" && record_small infozip-fd.zip
zip -q -e -P "$PASSWORD" "$out/infozip-e.zip" "${small[@]}" && record_small infozip-e.zip
zip -q -z "$out/infozip-comment.zip" hello.txt <<<"A set kept by another tool" && record infozip-comment.zip hello.txt hello.txt
# From a pipe into a pipe: the member "-", streamed with a data descriptor (24 bytes: the local
# header carries a ZIP64 field because the size was not known).
cat hello.txt | zip -q | cat >"$out/infozip-pipe.zip" && record infozip-pipe.zip - hello.txt
# From a file into a file: no descriptor, the ZIP64 field only in the local header.
zip -q <notes/readme.txt >"$out/infozip-stdin.zip" && record infozip-stdin.zip - notes/readme.txt
cat hello.txt | zip -q -fz- | cat >"$out/infozip-pipe-fz-.zip" && record infozip-pipe-fz-.zip - hello.txt
ln -s hello.txt link.txt
touch -h -d '2024-03-07 09:05:30' link.txt
zip -q -y "$out/infozip-symlink.zip" hello.txt link.txt
cp -p hello.txt 'a:b.txt'
cp -p hello.txt 'aux.txt'
zip -q "$out/infozip-unsafe-colon.zip" hello.txt 'a:b.txt'
zip -q "$out/infozip-unsafe-device.zip" hello.txt aux.txt
# On a UTF-8 system zip 3.0 stores UTF-8 names as they are, without the UTF-8 flag (host Unix).
mkdir 'café'
cp -p notes/readme.txt 'café/naïve.txt'
touch -d '2024-03-07 09:05:30' 'café' 'café/naïve.txt'
zip -q -r "$out/infozip-unix-utf8.zip" 'café' && {
    record infozip-unix-utf8.zip 'café/' /
    record infozip-unix-utf8.zip 'café/naïve.txt' notes/readme.txt
}
# A self-extractor: a program stub in front of the archive, its offsets not moved along (as a plain
# `cat stub archive` leaves them), and moved along by zip -A.
python3 -c 'import sys; sys.stdout.write(("MZ stub of a self-extracting program\n" * 100)[:3000])' >"$work/stub"
cat "$work/stub" "$out/infozip-files.zip" >"$out/infozip-sfx-unadjusted.zip" && record_small infozip-sfx-unadjusted.zip
cp "$out/infozip-sfx-unadjusted.zip" "$out/infozip-sfx-adjusted.zip"
zip -q -A "$out/infozip-sfx-adjusted.zip" && record_small infozip-sfx-adjusted.zip

# ---- 7-Zip ----
stage
sz() { 7z a -tzip -bd -bso0 -bsp0 "$@"; }
sz -mm=Deflate "$out/7z-deflate.zip" "${small[@]}" && record_small 7z-deflate.zip
sz -mm=Deflate64 "$out/7z-deflate64.zip" "${small[@]}" wide.bin && {
    record_small 7z-deflate64.zip
    record 7z-deflate64.zip wide.bin wide.bin
}
sz -mm=Deflate64 -mx=9 "$out/7z-deflate64-mx9.zip" wide.bin && record 7z-deflate64-mx9.zip wide.bin wide.bin
sz -mm=Deflate "$out/7z-deflate-wide.zip" wide.bin && record 7z-deflate-wide.zip wide.bin wide.bin
sz -mm=Copy "$out/7z-store.zip" "${small[@]}" && record_small 7z-store.zip
# Methods we do not read (on a file large enough that 7-Zip does not fall back to storing it).
sz -mm=BZip2 "$out/7z-bzip2.zip" notes/readme.txt
sz -mm=LZMA "$out/7z-lzma.zip" notes/readme.txt
sz -mm=PPMd "$out/7z-ppmd.zip" notes/readme.txt
sz -mm=XZ "$out/7z-xz.zip" notes/readme.txt
sz -mm=Deflate -mem=AES128 -p"$PASSWORD" "$out/7z-aes128.zip" "${small[@]}" && record_small 7z-aes128.zip
sz -mm=Deflate -mem=AES192 -p"$PASSWORD" "$out/7z-aes192.zip" "${small[@]}" && record_small 7z-aes192.zip
sz -mm=Deflate -mem=AES256 -p"$PASSWORD" "$out/7z-aes256.zip" "${small[@]}" && record_small 7z-aes256.zip
sz -mm=Deflate64 -mem=AES256 -p"$PASSWORD" "$out/7z-aes256-deflate64.zip" wide.bin &&
    record 7z-aes256-deflate64.zip wide.bin wide.bin
sz -mm=Deflate -mem=ZipCrypto -p"$PASSWORD" "$out/7z-zipcrypto.zip" "${small[@]}" && record_small 7z-zipcrypto.zip
cp -p hello.txt 'Grüße.txt'
sz -mcu=on "$out/7z-mcu.zip" 'Grüße.txt' && record 7z-mcu.zip 'Grüße.txt' hello.txt
cp -p hello.txt 'con.txt'
sz "$out/7z-unsafe-device.zip" hello.txt con.txt

# ---- Python zipfile ----
stage
python3 - "$out" <<'EOF'
import io, os, sys, zipfile
out = sys.argv[1]
def data(name):
    with open(name, "rb") as f:
        return f.read()
small = ["hello.txt", "notes/readme.txt", "empty.txt"]
stamp = (2024, 3, 7, 9, 5, 30)
def info(name, method):
    # A ZipInfo made by hand carries mode 0: no Unix file type bits at all.
    z = zipfile.ZipInfo(name, stamp)
    z.compress_type = method
    return z
for archive, method in (("python-stored.zip", zipfile.ZIP_STORED),
                        ("python-deflated.zip", zipfile.ZIP_DEFLATED)):
    with zipfile.ZipFile(os.path.join(out, archive), "w") as zf:
        for n in small:
            zf.write(n, compress_type=method)
with zipfile.ZipFile(os.path.join(out, "python-mode0.zip"), "w") as zf:
    for n in small:
        zf.writestr(info(n, zipfile.ZIP_DEFLATED), data(n))
with zipfile.ZipFile(os.path.join(out, "python-zip64.zip"), "w") as zf:
    for n in small:
        with zf.open(info(n, zipfile.ZIP_DEFLATED), "w", force_zip64=True) as w:
            w.write(data(n))
class Pipe(io.RawIOBase):
    # A stream that cannot seek or tell, like a pipe: zipfile then writes data descriptors.
    def __init__(self):
        self.buf = bytearray()
    def writable(self):
        return True
    def write(self, b):
        self.buf += b
        return len(b)
for archive, force in (("python-pipe.zip", False), ("python-pipe-zip64.zip", True)):
    p = Pipe()
    with zipfile.ZipFile(p, "w", zipfile.ZIP_DEFLATED) as zf:
        for n in small:
            with zf.open(info(n, zipfile.ZIP_DEFLATED), "w", force_zip64=force) as w:
                w.write(data(n))
    with open(os.path.join(out, archive), "wb") as f:
        f.write(p.buf)
with zipfile.ZipFile(os.path.join(out, "python-empty.zip"), "w") as zf:
    pass
with zipfile.ZipFile(os.path.join(out, "python-empty-comment.zip"), "w") as zf:
    zf.comment = b"nothing in here yet"
with zipfile.ZipFile(os.path.join(out, "python-comment.zip"), "w") as zf:
    zf.comment = b"Kept by another tool"
    zf.write("hello.txt")
with zipfile.ZipFile(os.path.join(out, "python-bzip2.zip"), "w") as zf:
    zf.write("hello.txt", compress_type=zipfile.ZIP_BZIP2)
with zipfile.ZipFile(os.path.join(out, "python-lzma.zip"), "w") as zf:
    zf.write("hello.txt", compress_type=zipfile.ZIP_LZMA)
with zipfile.ZipFile(os.path.join(out, "python-traversal.zip"), "w") as zf:
    zf.writestr(info("hello.txt", zipfile.ZIP_DEFLATED), data("hello.txt"))
    zf.writestr(info("../evil.txt", zipfile.ZIP_DEFLATED), data("hello.txt"))
# Made on Unix: the mode says a regular file, the DOS bits are all set (as some writers leave them).
with zipfile.ZipFile(os.path.join(out, "python-unix-dos-bits.zip"), "w") as zf:
    z = info("hello.txt", zipfile.ZIP_DEFLATED)
    z.create_system = 3
    z.external_attr = (0o100664 << 16) | 0xFFFF
    zf.writestr(z, data("hello.txt"))
# Made on DOS: a folder marked only by its attribute, without the trailing slash.
with zipfile.ZipFile(os.path.join(out, "python-dos-folder.zip"), "w") as zf:
    z = info("notes", zipfile.ZIP_STORED)
    z.create_system = 0
    z.external_attr = 0x10
    zf.writestr(z, b"")
    z = info("notes/readme.txt", zipfile.ZIP_DEFLATED)
    z.create_system = 0
    z.external_attr = 0x20
    zf.writestr(z, data("notes/readme.txt"))
with zipfile.ZipFile(os.path.join(out, "python-unsafe-question.zip"), "w") as zf:
    zf.writestr(info("hello.txt", zipfile.ZIP_DEFLATED), data("hello.txt"))
    zf.writestr(info("why?.txt", zipfile.ZIP_DEFLATED), data("hello.txt"))
EOF
for a in python-stored.zip python-deflated.zip python-mode0.zip python-zip64.zip python-pipe.zip python-pipe-zip64.zip; do
    record_small "$a"
done
record python-comment.zip hello.txt hello.txt
record python-unix-dos-bits.zip hello.txt hello.txt
record python-dos-folder.zip notes/ /
record python-dos-folder.zip notes/readme.txt notes/readme.txt

# ---- Go archive/zip: a streaming writer (data descriptors on every file) ----
stage
mkdir -p "$work/go"
cat >"$work/go/main.go" <<'EOF'
package main

import (
	"archive/zip"
	"os"
	"time"
)

// Writes the files named after the first argument into a zip archive on standard output;
// -store stores them, -nonutf8 leaves the UTF-8 flag off, a name given as "member=file" takes
// another member name.
func main() {
	w := zip.NewWriter(os.Stdout)
	method := zip.Deflate
	stamp := time.Date(2024, 3, 7, 9, 5, 30, 0, time.UTC)
	nonUTF8 := false
	for _, arg := range os.Args[1:] {
		if arg == "-store" {
			method = zip.Store
			continue
		}
		if arg == "-nonutf8" {
			nonUTF8 = true
			continue
		}
		if len(arg) > 9 && arg[:9] == "-comment=" {
			w.SetComment(arg[9:])
			continue
		}
		member, file := arg, arg
		for i := 0; i < len(arg); i++ {
			if arg[i] == '=' {
				member, file = arg[:i], arg[i+1:]
			}
		}
		if member[len(member)-1] == '/' {
			if _, err := w.Create(member); err != nil {
				panic(err)
			}
			continue
		}
		b, err := os.ReadFile(file)
		if err != nil {
			panic(err)
		}
		h := &zip.FileHeader{Name: member, Method: method, Modified: stamp, NonUTF8: nonUTF8}
		h.SetMode(0644)
		f, err := w.CreateHeader(h)
		if err != nil {
			panic(err)
		}
		if _, err := f.Write(b); err != nil {
			panic(err)
		}
	}
	if err := w.Close(); err != nil {
		panic(err)
	}
}
EOF
(cd "$work/go" && GO111MODULE=off GOCACHE="$work/gocache" go build -o peerzip main.go)
"$work/go/peerzip" "${small[@]}" | cat >"$out/go-stream.zip" && record_small go-stream.zip
"$work/go/peerzip" -store "${small[@]}" | cat >"$out/go-store.zip" && record_small go-store.zip
"$work/go/peerzip" -comment="Written by a Go program" notes/ notes/readme.txt hello.txt | cat >"$out/go-folder.zip" && {
    record go-folder.zip notes/ /
    record go-folder.zip notes/readme.txt notes/readme.txt
    record go-folder.zip hello.txt hello.txt
}
"$work/go/peerzip" hello.txt 'nul.txt=hello.txt' | cat >"$out/go-unsafe-device.zip"
"$work/go/peerzip" hello.txt 'C:/hello.txt=hello.txt' | cat >"$out/go-unsafe-drive.zip"
# A UTF-8 name without the flag (host Unix), as Go writes when told the name is not UTF-8.
"$work/go/peerzip" -nonutf8 'Grüße/привет.txt=hello.txt' | cat >"$out/go-unix-utf8.zip" &&
    record go-unix-utf8.zip 'Grüße/привет.txt' hello.txt
# Bytes after the end record, as in Go's own test archive of trailing junk.
{ "$work/go/peerzip" "${small[@]}"; printf 'trailing junk that is not a zip record\n'; } >"$out/go-trailing-junk.zip" &&
    record_small go-trailing-junk.zip

# ---- libarchive bsdtar ----
stage
bsdtar -a -cf "$out/bsdtar-file.zip" "${small[@]}" && record_small bsdtar-file.zip
bsdtar --format zip -cf - "${small[@]}" | cat >"$out/bsdtar-pipe.zip" && record_small bsdtar-pipe.zip
bsdtar -a --options zip:zip64 -cf "$out/bsdtar-zip64.zip" "${small[@]}" && record_small bsdtar-zip64.zip
bsdtar --format zip --options zip:zip64 -cf - "${small[@]}" | cat >"$out/bsdtar-pipe-zip64.zip" &&
    record_small bsdtar-pipe-zip64.zip
bsdtar -a --options zip:compression=store -cf "$out/bsdtar-store.zip" "${small[@]}" && record_small bsdtar-store.zip
cp -p hello.txt 'tail.'
bsdtar -a -cf "$out/bsdtar-unsafe-dot.zip" hello.txt 'tail.'
rm 'tail.'
# The folder itself: "./", "./notes/", "./hello.txt", ...
bsdtar --format zip -cf "$out/bsdtar-dot.zip" . && {
    record_small bsdtar-dot.zip
    record bsdtar-dot.zip notes/ /
    record bsdtar-dot.zip wide.bin wide.bin
}

# ---- Java jar ----
stage
jar --create --file "$out/jar-manifest.zip" "${small[@]}" && {
    record_small jar-manifest.zip
    record jar-manifest.zip META-INF/ /
    record jar-manifest.zip META-INF/MANIFEST.MF @manifest
}
jar --create --no-manifest --file "$out/jar-plain.zip" "${small[@]}" && record_small jar-plain.zip
jar --create --no-manifest --no-compress --file "$out/jar-store.zip" "${small[@]}" && record_small jar-store.zip
cp -p hello.txt 'prn.txt'
jar --create --no-manifest --file "$out/jar-unsafe-device.zip" hello.txt prn.txt

# ---- forms no writer here makes, written byte by byte ----
stage
zstd -q -19 notes/readme.txt -o readme.zst
python3 - "$out" <<'EOF'
import os, struct, sys, zlib
out = sys.argv[1]
text = open("hello.txt", "rb").read()
crc = zlib.crc32(text)
comp = zlib.compressobj(9, zlib.DEFLATED, -15)
packed = comp.compress(text) + comp.flush()
dostime, dosdate = (9 << 11) | (5 << 5) | 15, (44 << 9) | (3 << 5) | 7

def local(name, flags, c, u, crc_, extra=b""):
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 45 if extra else 20, flags, 8, dostime, dosdate,
                       crc_, c, u, len(name), len(extra)) + name + extra

def central(name, flags, c, u, offset, extra=b""):
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (3 << 8) | 45, 45 if extra else 20, flags, 8,
                       dostime, dosdate, crc, c, u, len(name), len(extra), 0, 0, 0,
                       0o100644 << 16, offset) + name + extra

def end(count, cd_size, cd_offset):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, cd_size, cd_offset, 0)

def zip64_end(count, cd_size, cd_offset, where):
    rec = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, (3 << 8) | 45, 45, 0, 0, count, count, cd_size, cd_offset)
    return rec + struct.pack("<IIQI", 0x07064B50, 0, where, 1)

name = b"hello.txt"
# Data descriptors without their optional signature: 12 bytes, and 20 with ZIP64 sizes.
for archive, wide in (("crafted-descriptor-12.zip", False), ("crafted-descriptor-20.zip", True)):
    extra = struct.pack("<HHQQ", 1, 16, 0, 0) if wide else b""
    size = 0xFFFFFFFF if wide else 0
    body = local(name, 8, size, size, 0, extra) + packed
    body += struct.pack("<IQQ", crc, len(packed), len(text)) if wide else struct.pack("<III", crc, len(packed), len(text))
    cd = central(name, 8, len(packed), len(text), 0)
    open(os.path.join(out, archive), "wb").write(body + cd + end(1, len(cd), len(body)))

# The form of 3D-print package writers: ZIP64 end records whose classic fields are all 0xFF, the
# ZIP64 field only in the local header, real values in the central header.
body = local(name, 0, 0xFFFFFFFF, 0xFFFFFFFF, crc, struct.pack("<HHQQ", 1, 16, len(text), len(packed))) + packed
cd = central(name, 0, len(packed), len(text), 0)
tail = zip64_end(1, len(cd), len(body), len(body) + len(cd))
tail += struct.pack("<IHHHHIIH", 0x06054B50, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
open(os.path.join(out, "crafted-zip64-ff.zip"), "wb").write(body + cd + tail)

# Two central headers share one member: its bytes would be written twice over (how overlapping
# members multiply their output).
body = local(name, 0, len(packed), len(text), crc) + packed
cd = central(name, 0, len(packed), len(text), 0) + central(name, 0, len(packed), len(text), 0)
open(os.path.join(out, "crafted-overlap.zip"), "wb").write(body + cd + end(2, len(cd), len(body)))

# Local and central headers name different files.
body = local(b"other.txt", 0, len(packed), len(text), crc) + packed
cd = central(name, 0, len(packed), len(text), 0)
open(os.path.join(out, "crafted-name-mismatch.zip"), "wb").write(body + cd + end(1, len(cd), len(body)))

# Local and central headers disagree on the size.
body = local(name, 0, len(packed), len(text) + 1, crc) + packed
cd = central(name, 0, len(packed), len(text), 0)
open(os.path.join(out, "crafted-size-mismatch.zip"), "wb").write(body + cd + end(1, len(cd), len(body)))

# A Zstandard member (no writer here puts one in a zip; the frame is real).
frame = open("readme.zst", "rb").read()
plain = open("notes/readme.txt", "rb").read()
zname = b"readme.txt"
body = struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, 0, 93, dostime, dosdate, zlib.crc32(plain), len(frame),
                   len(plain), len(zname), 0) + zname + frame
cd = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (3 << 8) | 63, 63, 0, 93, dostime, dosdate, zlib.crc32(plain),
                 len(frame), len(plain), len(zname), 0, 0, 0, 0, 0o100644 << 16, 0) + zname
open(os.path.join(out, "crafted-zstd.zip"), "wb").write(body + cd + end(1, len(cd), len(body)))

# Bytes after the end record.
body = local(name, 0, len(packed), len(text), crc) + packed
cd = central(name, 0, len(packed), len(text), 0)
open(os.path.join(out, "crafted-trailing.zip"), "wb").write(body + cd + end(1, len(cd), len(body)) + b"tail")
EOF
for a in crafted-descriptor-12.zip crafted-descriptor-20.zip crafted-zip64-ff.zip crafted-trailing.zip; do
    record "$a" hello.txt hello.txt
done
unzip -p "$out/jar-manifest.zip" META-INF/MANIFEST.MF >"$work/manifest"

{
    echo "# archive	member	payload file ('/' a folder, '@manifest' the jar's own manifest, kept beside)"
    printf '%s\n' "${contents[@]}"
} >"$out/contents.tsv"
cp "$work/manifest" "$out/payload/manifest.mf"
sed -i 's/\t@manifest$/\tmanifest.mf/' "$out/contents.tsv"

# ---- what the peers say ----
short() { tr '\n' ' ' | sed 's/  */ /g; s/^ //; s/ $//' | cut -c1-90; }
verdict_unzip() {
    local o rc=0
    o=$(unzip -t -P "$PASSWORD" "$1" 2>&1) || rc=$?
    if [ "$rc" -eq 0 ]; then echo ok; else echo "fail $rc: $(grep -v -e '^Archive:' -e '^ *testing:.*OK$' <<<"$o" | short)"; fi
}
verdict_7z() {
    local o rc=0
    o=$(7z t -p"$PASSWORD" -bd "$1" 2>&1) || rc=$?
    if [ "$rc" -eq 0 ]; then echo ok; else echo "fail $rc: $(grep -i -e error -e unsupported -e 'can not' -e 'not' <<<"$o" | grep -v '^Errors:' | short)"; fi
}
verdict_python() {
    python3 - "$1" "$PASSWORD" <<'EOF'
import sys, zipfile
try:
    with zipfile.ZipFile(sys.argv[1]) as zf:
        zf.setpassword(sys.argv[2].encode())
        bad = zf.testzip()
        print("ok" if bad is None else "fail: bad CRC in " + bad)
except Exception as e:
    print("fail: %s: %s" % (type(e).__name__, str(e)[:70]))
EOF
}
{
    echo "# archive	unzip -t	7z t	python zipfile testzip"
    echo "# $(unzip -v | head -1 | short); $(7z | sed -n 2p | short); Python $(python3 -c 'import sys;print(sys.version.split()[0])')"
    cd "$out"
    for f in "$out"/*.zip; do
        b=$(basename "$f")
        printf "%s\t%s\t%s\t%s\n" "$b" "$(verdict_unzip "$b")" "$(verdict_7z "$b")" "$(verdict_python "$b")"
    done
} >"$out/peers.tsv"
echo "make_peers: $(ls "$out"/*.zip | wc -l) archives, $(du -cb "$out"/*.zip | tail -1 | cut -f1) bytes"
