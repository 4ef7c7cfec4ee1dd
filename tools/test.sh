#!/usr/bin/env bash
# Sets up, builds and runs every test of both presets: native (with sanitizers) and win32 (under Wine and Xvfb).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$VK_ROOT/tools/setup.sh"
cd "$VK_ROOT"
jobs=$(nproc)

# The form of the tree: every file as clang-format leaves it, no library including or linking a
# layer above it. In CI (CI=true) a skipped test or end-to-end case fails too (tests/support/test_main.cpp,
# vk_skip_case in tests/e2e/lib.sh).
form_rc=0
bash "$VK_ROOT/tools/check_format.sh" || form_rc=$?
python3 "$VK_ROOT/tools/check_layers.py" "$VK_ROOT" || form_rc=$?

cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
native_rc=0
ctest --preset native || native_rc=$?
fuzz_rc=0
bash "$VK_ROOT/tools/fuzz.sh" || fuzz_rc=$?

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
win_rc=0
# One persistent wineserver for the run makes each Wine start cheap.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wineserver -p
  # Start the Wine services now, detached from the pipes of ctest, or ctest waits for them.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  # The prefix is reused from run to run: every run starts in the themed look at 96 DPI, whatever
  # a test that failed half-way left behind.
  wine reg add "HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager" /v ThemeActive /t REG_SZ /d 1 /f \
    </dev/null >/dev/null 2>&1 || true
  wine reg add "HKCU\Control Panel\Desktop" /v LogPixels /t REG_DWORD /d 96 /f </dev/null >/dev/null 2>&1 || true
  wine build/win32/tools/vkdrive/vkdrive.exe look themed </dev/null >/dev/null 2>&1 || true
  rc=0
  ctest --preset win32 || rc=$?
  wineserver -k || true
  exit $rc' || win_rc=$?

echo "form: exit $form_rc; native: ctest exit $native_rc; fuzz: exit $fuzz_rc; win32: ctest exit $win_rc"
[ "$form_rc" -eq 0 ] && [ "$native_rc" -eq 0 ] && [ "$fuzz_rc" -eq 0 ] && [ "$win_rc" -eq 0 ]
