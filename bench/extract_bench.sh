#!/usr/bin/env bash
# Extraction speed (with verification) of vkzip against Info-ZIP unzip on the same archive.
# usage: bench/extract_bench.sh [BUILD_DIR]   (a native build with the vkzip target)
# The data set is made here: data files like the companion application's (compressible records,
# some incompressible bytes, many small files and a few large ones), about 300 MB in all.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/native}"
cmake --build "$build" --target vkzip >/dev/null
vkzip="$build/tools/vkzip/vkzip"
work="$(mktemp -d "${TMPDIR:-/tmp}/vk-extract-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/DATA"
python3 - "$work/src" <<'PY'
import os, random, sys
random.seed(7)
src = sys.argv[1]
def records(n):
    parts = []
    for i in range(n):
        parts.append(("JOB%08d|%s|%s|vol=%d|truck=%d|crew=%s\n" % (
            i, random.choice(["Leeds", "York", "Hull", "Ripon"]), random.choice(["load", "unload"]),
            random.randint(1, 2000), random.randint(1, 12), random.choice(["A", "B", "C"]) * 3)).encode())
    return b"".join(parts)
for i in range(4):
    open(os.path.join(src, "DATA", "diary%d.tps" % i), "wb").write(records(600000))
for i in range(2):
    open(os.path.join(src, "DATA", "blob%d.wld" % i), "wb").write(os.urandom(30 << 20))
for i in range(400):
    open(os.path.join(src, "DATA", "small%03d.tps" % i), "wb").write(records(random.randint(10, 2000)))
PY
(cd "$work/src" && zip -q -r "$work/set.zip" . && zip -q -r -P bench "$work/pw.zip" .)
total=$(du -sb "$work/src" | cut -f1)
echo "data set: $((total / 1048576)) MiB in $(find "$work/src" -type f | wc -l) files; archive $(($(stat -c %s "$work/set.zip") / 1048576)) MiB"

best() {  # best wall time of 3 runs of "$@" (each into a fresh folder), in seconds
    local b=999999
    for _ in 1 2 3; do
        rm -rf "$work/out"
        mkdir -p "$work/out"
        sync
        local t0 t1
        t0=$(date +%s.%N)
        "$@" >/dev/null
        t1=$(date +%s.%N)
        b=$(python3 -c "print(min($b, $t1 - $t0))")
    done
    echo "$b"
}
u=$(best unzip -q -o "$work/set.zip" -d "$work/out")
v=$(best "$vkzip" extract "$work/set.zip" "$work/out")
ut=$(best unzip -q -t "$work/set.zip")
vt=$(best "$vkzip" test "$work/set.zip")
up=$(best unzip -q -o -P bench "$work/pw.zip" -d "$work/out")
vp=$(VKZIP_PASSWORD=bench best "$vkzip" extract "$work/pw.zip" "$work/out")
python3 - "$u" "$v" "$ut" "$vt" "$up" "$vp" "$total" <<'PY'
import sys
u, v, ut, vt, up, vp, total = map(float, sys.argv[1:])
mb = total / 1048576
print("extract: unzip %.2f s (%.0f MiB/s), vkzip %.2f s (%.0f MiB/s), ratio vkzip/unzip %.2f" % (u, mb / u, v, mb / v, v / u))
print("test:    unzip %.2f s, vkzip %.2f s, ratio %.2f" % (ut, vt, vt / ut))
print("extract, traditional encryption: unzip %.2f s, vkzip %.2f s, ratio %.2f" % (up, vp, vp / up))
PY
