// The zip-writing call set of the program: settings by call, then one LSZIP_EXECUTE that writes the
// archive. docs/zip-result-codes.md describes the arguments and results. Texts are UTF-8.
#pragma once
#ifdef _WIN32
#include <windows.h>
#endif

// The include specification ("*.* DATA\*.*"), relative to the current folder. 1, or 0 when refused
// (empty or blank, absolute paths, drives, "..", wildcards in a folder part).
[[nodiscard]] int LSZIP_INCLUDE(const char* spec);
// The password for the next archive (used with option 16). 1, or 0 for a missing or empty one.
[[nodiscard]] int LSZIP_PASSWORD(const char* password);
// How a password protects the archive: "AES256" (default) or "ZipCrypto". 1, or 0 when unknown.
[[nodiscard]] int LSZIP_ENCRYPTION(const char* method);
// Compression threads: 0 = one per processor (default), at most 64. 1, or 0 when out of range.
[[nodiscard]] int LSZIP_THREADS(int count);
// Writes the archive: `recurse` 2 (no sub-folders beyond the patterns' own, relative names), `level`
// 0-9, `options` 128 (verify before naming the archive) and 16 (protect with the password).
// The number of members written, or a negative result code.
[[nodiscard]] int LSZIP_EXECUTE(const char* zipPath, int recurse, int level, int options);
// Clears every setting (the password wiped) back to the defaults. Always 1.
int LSZIP_RESET();
#ifdef _WIN32
// Progress messages for `window` during LSZIP_EXECUTE, sent from the calling thread: "LSZP" with the
// percentage in wParam, "LSZI" with the current member's name (UTF-8, zero-terminated) in lParam.
// 1, or 0 when `window` is not a window.
[[nodiscard]] int LSZIP_INIT(HWND window);
#endif
