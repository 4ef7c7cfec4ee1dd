#!/usr/bin/env bash
# Builds every preset at every build type (Debug, RelWithDebInfo, Release) with warnings as errors,
# each in build/matrix/<preset>-<type>; stops at the first that does not build.
#   tools/build_matrix.sh [PRESET...]    default: native native-release win32
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$VK_ROOT"
jobs="${JOBS:-$(nproc)}"
presets=("$@")
((${#presets[@]})) || presets=(native native-release win32)
for preset in "${presets[@]}"; do
  for type in Debug RelWithDebInfo Release; do
    dir="build/matrix/$preset-$type"
    echo "build_matrix: $preset at $type"
    cmake --preset "$preset" -B "$dir" -DCMAKE_BUILD_TYPE="$type" >/dev/null
    cmake --build "$dir" -j "$jobs" >"$dir.log" 2>&1 || { tail -30 "$dir.log" >&2; echo "build_matrix: $preset at $type does not build (log: $dir.log)" >&2; exit 1; }
  done
done
echo "build_matrix: every preset builds at every build type"
