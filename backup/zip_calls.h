// The zip-writing calls the progress window makes, behind a table of functions so that tests can
// record the calls and script their results. The default table calls the LSZIP_ call set.
#pragma once
#include <cstdint>

#include "app/settings.h"

namespace vk {

struct ZipWriterCalls {
    void (*reset)();
    int (*include)(const char* spec);
    int (*password)(const char* password);
    int (*encryption)(ZipEncryption method);
    // Progress notifications go to this window (HWND); 1 on success.
    int (*init)(std::uintptr_t hwnd);
    int (*execute)(const char* zipPath, int a, int b, int options);
};

const ZipWriterCalls& ZipWriter();
// Tests: installs a table (nullptr restores the default one). Returns the previous one.
const ZipWriterCalls* SetZipWriterForTest(const ZipWriterCalls* calls);

}  // namespace vk
