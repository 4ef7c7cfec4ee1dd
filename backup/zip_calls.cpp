/*
 * Forwards the entries of the default table to the LSZIP_ calls, turning the password and the zip
 * path into ANSI text first. One pointer holds the table in force: ZipWriter reads it and
 * SetZipWriterForTest swaps it.
 */
#include "backup/zip_calls.h"

#include <windows.h>

#include "base/secret.h"
#include "runtime/win32/wide.h"
#include "zip/lszip.h"
#include "zip/result.h"

namespace vk {

namespace {

void Reset() {
    (void)LSZIP_RESET();
}
int Include(const char* spec) {
    return LSZIP_INCLUDE(spec);
}
int Password(const char* password) {
    std::string ansi;
    // Text that ToAnsi refuses still goes on, in ShownAnsi's form; Execute gives up instead.
    if (!win::ToAnsi(password, ansi)) ansi = win::ShownAnsi(password);
    const int result = LSZIP_PASSWORD(ansi.c_str());
    base::Wipe(ansi);
    return result;
}
int Encryption(ZipEncryption method) {
    return LSZIP_ENCRYPTION(method == ZipEncryption::ZipCrypto ? "ZipCrypto" : "AES256");
}
int Init(std::uintptr_t hwnd) {
    return LSZIP_INIT(reinterpret_cast<HWND>(hwnd));
}
// The calls take text in the ANSI code page; the program carries UTF-8.
int Execute(const char* zipPath, int a, int b, int options) {
    std::string ansi;
    if (!win::ToAnsi(zipPath, ansi)) return vkzip::VKZ_ERR_CREATE;  // a folder the calls cannot name
    return LSZIP_EXECUTE(ansi.c_str(), a, b, options);
}

constexpr ZipWriterCalls kDefault = {Reset, Include, Password, Encryption, Init, Execute};
const ZipWriterCalls* g_calls = &kDefault;

}  // namespace

const ZipWriterCalls& ZipWriter() {
    return *g_calls;
}

const ZipWriterCalls* SetZipWriterForTest(const ZipWriterCalls* calls) {
    const ZipWriterCalls* previous = g_calls;
    // Null selects the default, so ZipWriter can always dereference the pointer. The table is not
    // copied and must outlive its use.
    g_calls = calls ? calls : &kDefault;
    return previous;
}

}  // namespace vk
