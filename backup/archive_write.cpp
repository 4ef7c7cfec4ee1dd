#include "backup/archive_write.h"

#include "app/password.h"
#include "app/settings.h"
#include "backup/zip_calls.h"
#include "base/text.h"
#include "runtime/datetime.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "zip/result.h"

namespace vk {

namespace {

constexpr std::size_t kIncludeMax = 1023;
constexpr int kOptionsPlain = 128;
constexpr int kOptionPassword = 16;

}  // namespace

std::string ArchivePath(std::string_view destination, std::string_view archiveName) {
    return AddBackslash(destination) + Clip(archiveName);
}

int ApplyPassword(const base::SecretText& secret) {
    if (secret.empty()) return kOptionsPlain;
    (void)ZipWriter().password(secret.c_str());
    (void)ZipWriter().encryption(settings::Encryption());
    return kOptionsPlain + kOptionPassword;
}

int ExecuteWrite(const std::string& zipPath, int options) {
    const int result = base::CharacterCount(zipPath) > kZipPathMax
                           ? vkzip::VKZ_ERR_CREATE
                           : ZipWriter().execute(zipPath.c_str(), 2, 9, options);
    ZipWriter().reset();
    return result;
}

void RecordRun(std::string_view destination, bool verified) {
    (void)settings::SetBackupFolder(destination);
    const Time now = Clock();
    const Date today = Today();
    (void)settings::SetLastBackup(today, now);
    if (verified) (void)settings::SetVerifiedBackup(today, now);
}

int WriteArchiveQuietly(std::string_view password, std::string_view destination, std::string_view archiveName,
                        std::string_view fileSpec) {
    const ZipWriterCalls& zip = ZipWriter();
    zip.reset();
    const std::string include = Cut(fileSpec, kIncludeMax);
    if (zip.include(include.c_str()) == 0) {
        zip.reset();
        return vkzip::VKZ_ERR_ARGUMENT;
    }
    const int options = ApplyPassword(ArchivePassword(password));
    const int result = ExecuteWrite(ArchivePath(destination, archiveName), options);
    RecordRun(Cut(destination, 255), result >= 0);
    return result;
}

}  // namespace vk
