#!/usr/bin/env bash
# What the read-back verification costs the writer on many tiny files: peak memory and time of
# writing COUNT files of 1 to 4 KB with verification against the same write without it, as ratios
# from one run (writes alternate; each figure is the median of RUNS).
#   bench/verify_bench.sh [COUNT] [RUNS]       default 100000 files, 3 runs
#   BUILD=folder     an existing release build (default build/native-release, configured here)
#   CREATE=program   the writer to measure instead of BUILD's vk_bench_create (a before/after pair)
#   THREADS=N        the writer's threads (default: one per processor it may use)
# Pin it to a few processors with taskset (e.g. taskset -c 10-14 bench/verify_bench.sh).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
COUNT="${1:-100000}"
RUNS="${2:-3}"
if [ -z "${CREATE:-}" ]; then
    BUILD="${BUILD:-}"
    if [ -z "$BUILD" ]; then
        BUILD="$ROOT/build/native-release"
        cmake --preset native-release -S "$ROOT" >/dev/null
    fi
    cmake --build "$BUILD" -j 8 --target vk_bench_create >/dev/null
    CREATE="$BUILD/bench/vk_bench_create"
fi
threads=()
[ -n "${THREADS:-}" ] && threads=(--threads "$THREADS")

W="$(mktemp -d /tmp/vkverify.XXXXXX)"
trap 'rm -rf "$W"' EXIT
# Tiny table-like files: blank-padded records, a little different in each file.
python3 - "$W/set/DATA" "$COUNT" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder)
rng = random.Random(29)
words = ["SMITH", "JONES", "HIGH STREET", "PIANO", "WARDROBE", "LONDON", "LEEDS", "BOXES X40", "VAN 7"]
for i in range(count):
    size = 1024 + rng.randrange(3072)
    data = bytearray()
    while len(data) < size:
        data += ("%08d %-20s %-14s" % (rng.randrange(10**8), rng.choice(words), rng.choice(words))).encode()
    with open(os.path.join(folder, "T%06d.TPS" % i), "wb") as f:
        f.write(data[:size])
PY
cd "$W/set"
echo "data set: $COUNT files, $(du -sb . | cut -f1) bytes; $(nproc) processors; load $(cut -d' ' -f1-3 /proc/loadavg)"

# one NAME ARGS...: one write; appends "seconds KB" to $W/NAME
one() {
    local name="$1"; shift
    rm -f "$W/out.zip"
    /usr/bin/time -f "%e %M" -a -o "$W/$name" "$CREATE" -9 "${threads[@]}" "$@" "$W/out.zip" "DATA/*.*" \
        >/dev/null 2>&1 || { echo "failed: $CREATE $*" >&2; exit 1; }
}
for ((r = 1; r <= RUNS; r++)); do
    one verified
    one plain --no-verify
done
median() { cut -d' ' -f"$2" "$W/$1" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
range() { cut -d' ' -f"$2" "$W/$1" | sort -n | awk '{a[NR]=$1} END {printf "%s-%s", a[1], a[NR]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf "%-22s %9s %14s %10s %16s\n" "write, level 9" "seconds" "range" "peak KB" "range"
for n in verified plain; do
    printf "%-22s %9s %14s %10s %16s\n" "$n" "$(median $n 1)" "$(range $n 1)" "$(median $n 2)" "$(range $n 2)"
done
echo "verification: time $(ratio "$(median verified 1)" "$(median plain 1)")x, peak memory $(ratio "$(median verified 2)" "$(median plain 2)")x"
