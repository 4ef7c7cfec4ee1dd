#!/usr/bin/env bash
# Line coverage of the parsers by a fuzz corpus: builds the fuzz targets with clang's coverage
# instrumentation, runs each once over its inputs (no fuzzing) and reports the parser sources.
#   tools/fuzz_coverage.sh          the committed seeds only (fuzz/seeds/<target>)
#   tools/fuzz_coverage.sh --grown  the seeds plus what fuzzing found (build/fuzz/corpus/<target>)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$VK_ROOT"
grown=0
[ "${1:-}" = "--grown" ] && grown=1
dir=build/fuzz-coverage
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVK_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$dir" -j 6 --target zipreader_fuzz tablefile_fuzz journal_fuzz >/dev/null
report() {  # target, sources...
  local t="$1"; shift
  local inputs=("fuzz/seeds/$t")
  ((grown)) && [ -d "build/fuzz/corpus/$t" ] && inputs+=("build/fuzz/corpus/$t")
  rm -f "$dir/$t.profraw"
  LLVM_PROFILE_FILE="$dir/$t.profraw" "$dir/fuzz/$t" -runs=0 "${inputs[@]}" 2>/dev/null
  llvm-profdata merge -o "$dir/$t.profdata" "$dir/$t.profraw"
  llvm-cov report "$dir/fuzz/$t" -instr-profile="$dir/$t.profdata" "$@"
}
report zipreader_fuzz zip/format.cpp zip/reader.cpp
report tablefile_fuzz runtime/tables/tablefile.cpp
report journal_fuzz zip/journal.cpp
