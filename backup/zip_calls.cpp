#include "backup/zip_calls.h"

#include "zip/result.h"

#if __has_include("zip/lszip.h")
#define VK_HAVE_LSZIP 1
#include <windows.h>

#include "zip/lszip.h"
#endif

namespace vk {

namespace {

#ifdef VK_HAVE_LSZIP
void Reset() {
    (void)LSZIP_RESET();
}
int Include(const char* spec) {
    return LSZIP_INCLUDE(spec);
}
int Password(const char* password) {
    return LSZIP_PASSWORD(password);
}
int Encryption(ZipEncryption method) {
    return LSZIP_ENCRYPTION(method == ZipEncryption::ZipCrypto ? "ZipCrypto" : "AES256");
}
int Init(std::uintptr_t hwnd) {
    return LSZIP_INIT(reinterpret_cast<HWND>(hwnd));
}
int Execute(const char* zipPath, int a, int b, int options) {
    return LSZIP_EXECUTE(zipPath, a, b, options);
}
#else
// The zip writer is not in this build yet: every write fails.
void Reset() {}
int Include(const char*) {
    return 1;
}
int Password(const char*) {
    return 1;
}
int Encryption(ZipEncryption) {
    return 1;
}
int Init(std::uintptr_t) {
    return 1;
}
int Execute(const char*, int, int, int) {
    return vkzip::VKZ_ERR_UNSUPPORTED;
}
#endif

constexpr ZipWriterCalls kDefault = {Reset, Include, Password, Encryption, Init, Execute};
const ZipWriterCalls* g_calls = &kDefault;

}  // namespace

const ZipWriterCalls& ZipWriter() {
    return *g_calls;
}

const ZipWriterCalls* SetZipWriterForTest(const ZipWriterCalls* calls) {
    const ZipWriterCalls* previous = g_calls;
    g_calls = calls ? calls : &kDefault;
    return previous;
}

}  // namespace vk
