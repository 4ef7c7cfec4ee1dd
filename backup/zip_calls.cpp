/*
 * Hands the progress window's zip calls on to the LSZIP_ functions, and their int results back
 * unchanged. Callers reach them through ZipWriter(), which reads the table pointer afresh each
 * time, so a table installed by SetZipWriterForTest serves from the next ZipWriter() call on.
 */
#include "backup/zip_calls.h"

#include <windows.h>

#include "zip/lszip.h"

namespace vk {

namespace {

void Reset() {
    (void)LSZIP_RESET();
}
int Include(const char* spec) {
    return LSZIP_INCLUDE(spec);
}
// The calls take UTF-8, as the program carries its text: nothing is converted on the way.
int Password(const char* password) {
    return LSZIP_PASSWORD(password);
}
int Encryption(ZipEncryption method) {
    // Any method other than ZipCrypto goes out as AES256.
    return LSZIP_ENCRYPTION(method == ZipEncryption::ZipCrypto ? "ZipCrypto" : "AES256");
}
int Init(std::uintptr_t hwnd) {
    return LSZIP_INIT(reinterpret_cast<HWND>(hwnd));
}
int Execute(const char* zipPath, int a, int b, int options) {
    return LSZIP_EXECUTE(zipPath, a, b, options);
}

constexpr ZipWriterCalls kDefault = {Reset, Include, Password, Encryption, Init, Execute};
const ZipWriterCalls* g_calls = &kDefault;

}  // namespace

const ZipWriterCalls& ZipWriter() {
    return *g_calls;
}

const ZipWriterCalls* SetZipWriterForTest(const ZipWriterCalls* calls) {
    const ZipWriterCalls* previous = g_calls;
    // Null selects the default table, so g_calls is never null and ZipWriter() may dereference it
    // unchecked. Only the address is kept: the caller's table must outlive its use.
    g_calls = calls ? calls : &kDefault;
    return previous;
}

}  // namespace vk
