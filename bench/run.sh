#!/usr/bin/env bash
# Writing and extracting speed and archive size of our zip writer against Info-ZIP (zip -9, unzip)
# and 7-Zip (7z a -tzip -mx=9), as ratios, on a generated companion-application folder; peak memory of
# our writer on two data-set sizes; the same writes on two processors (taskset -c 0,1).
#   bench/run.sh [MEGABYTES]        default 300; the second set for the memory check is 3x larger
#   BUILD=folder   an existing release build (default build/native-release, configured here)
#   SKIP_7Z=1      leave out 7-Zip's level 9, which takes minutes
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MB="${1:-300}"
BUILD="${BUILD:-}"
if [ -z "$BUILD" ]; then
  BUILD="$ROOT/build/native-release"
  cmake --preset native-release -S "$ROOT" >/dev/null
fi
cmake --build "$BUILD" -j 8 --target vk_bench_gen vk_bench_create vkzip >/dev/null
GEN="$BUILD/bench/vk_bench_gen"
VK="$BUILD/bench/vk_bench_create"
VKZIP="$BUILD/tools/vkzip/vkzip"
for t in zip unzip 7z taskset /usr/bin/time; do command -v "$t" >/dev/null || { echo "missing: $t" >&2; exit 1; }; done

W="$(mktemp -d /tmp/vkbench.XXXXXX)"
trap 'rm -rf "$W"' EXIT
"$GEN" "$W/set" "$MB" 1
"$GEN" "$W/big" "$((MB * 3))" 2

# measure NAME COMMAND... : wall seconds and max RSS (KB) into $W/NAME.t
measure() {
  local name="$1"; shift
  /usr/bin/time -f "%e %M" -o "$W/$name.t" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
}
secs() { cut -d' ' -f1 "$W/$1.t"; }
rss() { cut -d' ' -f2 "$W/$1.t"; }
size() { stat -c %s "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
pct() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.3f%%", (a - b) * 100 / b }'; }

cd "$W/set"
input=$(du -sb . | cut -f1)
echo "data set: $(find . -type f | wc -l) files, $input bytes; $(nproc) processors; load $(cut -d' ' -f1-3 /proc/loadavg)"

measure zip9 zip -9 -q -r "$W/zip9.zip" .
measure vk "$VK" -9 "$W/vk.zip" "*.*" "DATA/*.*"
measure vknv "$VK" -9 --no-verify "$W/vknv.zip" "*.*" "DATA/*.*"
measure zip9_2 taskset -c 0,1 zip -9 -q -r "$W/zip9_2.zip" .
measure vk_2 taskset -c 0,1 "$VK" -9 "$W/vk_2.zip" "*.*" "DATA/*.*"
if [ -z "${SKIP_7Z:-}" ]; then measure s7 7z a -tzip -mx=9 "$W/s7.zip" .; fi

printf "\n%-34s %9s %12s %10s\n" "write, level 9" "seconds" "bytes" "RSS KB"
printf "%-34s %9s %12s %10s\n" "zip -9" "$(secs zip9)" "$(size "$W/zip9.zip")" "$(rss zip9)"
[ -z "${SKIP_7Z:-}" ] && printf "%-34s %9s %12s %10s\n" "7z a -tzip -mx=9" "$(secs s7)" "$(size "$W/s7.zip")" "$(rss s7)"
printf "%-34s %9s %12s %10s\n" "vaultkit (verified)" "$(secs vk)" "$(size "$W/vk.zip")" "$(rss vk)"
printf "%-34s %9s %12s %10s\n" "vaultkit (no verification)" "$(secs vknv)" "$(size "$W/vknv.zip")" "$(rss vknv)"
printf "%-34s %9s %12s %10s\n" "zip -9, 2 processors" "$(secs zip9_2)" "$(size "$W/zip9_2.zip")" "$(rss zip9_2)"
printf "%-34s %9s %12s %10s\n" "vaultkit, 2 processors" "$(secs vk_2)" "$(size "$W/vk_2.zip")" "$(rss vk_2)"
echo
echo "speed vs zip -9:            $(ratio "$(secs zip9)" "$(secs vk)")x   (2 processors: $(ratio "$(secs zip9_2)" "$(secs vk_2)")x)"
echo "size vs zip -9:             $(pct "$(size "$W/vk.zip")" "$(size "$W/zip9.zip")")"
if [ -z "${SKIP_7Z:-}" ]; then
  echo "speed vs 7z -mx=9:          $(ratio "$(secs s7)" "$(secs vk)")x"
  echo "size vs 7z -mx=9:           $(pct "$(size "$W/vk.zip")" "$(size "$W/s7.zip")")"
fi

measure unz unzip -q "$W/vk.zip" -d "$W/x_unzip"
if { "$VKZIP" 2>&1 || true; } | grep -q extract; then
  mkdir -p "$W/x_vk"
  measure vkx "$VKZIP" extract "$W/vk.zip" "$W/x_vk"
  echo "extract: unzip $(secs unz) s, vaultkit $(secs vkx) s: $(ratio "$(secs unz)" "$(secs vkx)")x"
fi

cd "$W/big"
measure vkbig "$VK" -9 "$W/vkbig.zip" "*.*" "DATA/*.*"
echo "peak memory of the writer: $(rss vk) KB for $MB MB, $(rss vkbig) KB for $((MB * 3)) MB ($(secs vkbig) s)"
