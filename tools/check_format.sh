#!/usr/bin/env bash
# Fails when clang-format (Debian 12's clang-format 14, with the project's .clang-format) would change
# a C or C++ file of the tree; names the files. tools/setup.sh installs it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
version=$(clang-format --version 2>/dev/null || true)
case "$version" in
  *"version 14."*) ;;
  *) echo "check_format: clang-format 14 is needed (found: ${version:-none}); run tools/setup.sh" >&2; exit 1 ;;
esac
mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h' '*.hpp')
changed=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || changed+=("$f")
done
if ((${#changed[@]})); then
  printf 'check_format: clang-format would change %s\n' "${changed[@]}" >&2
  echo "check_format: ${#changed[@]} file(s); run clang-format -i on them" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files as clang-format leaves them"
