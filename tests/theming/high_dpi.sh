#!/usr/bin/env bash
# The themed gallery (its entries, sheets, list headers, drop lists and spin boxes) and the program's three windows
# at 144 DPI: the screen's LogPixels is set for the test processes started here and put back to 96
# however this ends. Screenshots get "_144dpi" in their names.
set -euo pipefail
: "${VK_THEMING_TESTS:?VK_THEMING_TESTS must name the folder of the theming tests}"
key='HKCU\Control Panel\Desktop'
wine reg add "$key" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
trap 'wine reg add "$key" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1 || true' EXIT
wine "$VK_THEMING_TESTS/theming_gallery_test.exe" --gtest_brief=1 \
    --gtest_filter='ThemedGallery.EveryEntryIsRingedByTheEditFrame:ThemedGallery.ClassicLookIsExactlyThePlainLook'
wine "$VK_THEMING_TESTS/theming_program_windows_test.exe" --gtest_brief=1 \
    --gtest_filter='ProgramWindows.ThemedLookRingsEveryEntryOfTheThreeWindows:ProgramWindows.ClassicLookLeavesTheThreeWindowsPlain:ProgramWindows.EveryOutcomeShowsWholeOnTheProgressLine*'
wine "$VK_THEMING_TESTS/theming_sheet_look_test.exe" --gtest_brief=1 \
    --gtest_filter='SheetLook.EveryCaptionLiesInsideTheTabStrip:SheetLook.TheSelectedTabIsWhiteInsideAndADisabledCaptionGrey:SheetLook.TheFocusedSheet*'
wine "$VK_THEMING_TESTS/theming_list_test.exe" --gtest_brief=1 \
    --gtest_filter='ThemedList.TitlesKeepThePlainMarginAndGroupsTheirSeparators'
wine "$VK_THEMING_TESTS/theming_drop_gallery_test.exe" --gtest_brief=1 \
    --gtest_filter='ThemedDropGallery.TheDropButtonIsHot*:ThemedDropGallery.TheOpenList*:ThemedDropGallery.SpinArrows*:ThemedDropGallery.TheDropCombo*:ThemedDropGallery.ClassicScreenshots'
