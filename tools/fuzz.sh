#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, starting from the committed
# seeds in fuzz/seeds/<target> (the zip reader also from tests/zip/peers; new finds go to
# build/fuzz/corpus/<target>, kept between runs).
#   tools/fuzz.sh                  30 s per target (VK_FUZZ_SECONDS overrides), as in CI
#   tools/fuzz.sh --minutes N      N minutes per target, for longer local runs
#   tools/fuzz.sh ... TARGET...    only the named targets (e.g. zipreader_fuzz)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$VK_ROOT"
seconds="${VK_FUZZ_SECONDS:-30}"
only=()
while (($#)); do
  case "$1" in
    --minutes)
      [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "fuzz: --minutes takes a whole number" >&2; exit 2; }
      seconds=$(($2 * 60))
      shift 2 ;;
    -h|--help) sed -n 2,6p "$0"; exit 0 ;;
    *) only+=("$1"); shift ;;
  esac
done
dir=build/fuzz
cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVK_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for f in fuzz/*_fuzz.cpp; do
  [ -e "$f" ] || continue
  t="$(basename "$f" .cpp)"
  if ((${#only[@]})) && [[ ! " ${only[*]} " =~ " $t " ]]; then continue; fi
  targets+=("$t")
done
if ((${#targets[@]} == 0)); then
  echo "fuzz: no targets"
  exit 0
fi
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  seeds="fuzz/seeds/$t"
  mkdir -p "$corpus"
  [ -d "$seeds" ] || { echo "fuzz: $t has no seeds in $seeds" >&2; exit 1; }
  more=()
  if [ "$t" = zipreader_fuzz ]; then
    # The reader also starts from the peer corpus, the archives that other writers made (without
    # the payload beside them, which is no archive and would raise the input size limit).
    rm -rf "$dir/peers" && mkdir -p "$dir/peers" && cp tests/zip/peers/*.zip "$dir/peers/"
    more+=("$dir/peers")
  fi
  echo "fuzz: $t for ${seconds}s from $(find "$seeds" "${more[@]}" -type f | wc -l) seeds"
  "$dir/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" "$seeds" \
    "${more[@]}" \
    2>"$dir/$t.log" || {
    tail -n 40 "$dir/$t.log"
    echo "fuzz: $t FAILED"
    exit 1
  }
  echo "fuzz: $t ok ($(grep -c . "$dir/$t.log" || true) log lines)"
done
