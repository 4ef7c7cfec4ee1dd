/*
 * Sets up the zip writer, writes one archive into the backup folder and notes the attempt in the
 * settings. The writer keeps its settings between calls, so a quiet write resets it first, then
 * gives the include specification and password, and resets it again on every return. RecordRun
 * comes after the write and leaves its failure text for RecordProblem.
 */
#include "backup/archive_write.h"

#include "app/password.h"
#include "app/settings.h"
#include "app/state.h"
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
    // 128 + 16 = 144; the two values share no bit, so adding them sets both options.
    return kOptionsPlain + kOptionPassword;
}

int ExecuteWrite(const std::string& zipPath, int options) {
    // A path of 254 characters is still passed on, one of 255 is not; the reset below runs either
    // way, so no password stays set.
    const int result = base::CharacterCount(zipPath) > kZipPathMax
                           ? vkzip::VKZ_ERR_CREATE
                           : ZipWriter().execute(zipPath.c_str(), 2, 9, options);
    ZipWriter().reset();
    return result;
}

namespace {

std::string& Problem() {
    static std::string text;
    return text;
}

}  // namespace

bool RecordRun(std::string_view destination, bool verified) {
    bool written = settings::SetBackupFolder(destination);
    const Time now = Clock();
    const Date today = Today();
    // The setter stands before `&& written` so that it still runs when an earlier one failed.
    written = settings::SetLastBackup(today, now) && written;
    if (verified) written = settings::SetVerifiedBackup(today, now) && written;
    Problem() = written ? std::string()
                        : "the settings file " + IniFilePath(GLO.INIFILE) +
                              " could not be written, so this backup was not recorded there";
    return written;
}

std::string RecordProblem() {
    return Problem();
}

int WriteArchiveQuietly(std::string_view password, std::string_view destination, std::string_view archiveName,
                        std::string_view fileSpec, bool& ran) {
    ran = false;
    const ZipWriterCalls& zip = ZipWriter();
    zip.reset();
    // A refused include specification is never recorded, so an earlier run's text would otherwise
    // be reported for this one.
    Problem().clear();
    const std::string include = Cut(fileSpec, kIncludeMax);
    if (zip.include(include.c_str()) == 0) {
        zip.reset();
        return vkzip::VKZ_ERR_ARGUMENT;
    }
    const int options = ApplyPassword(ArchivePassword(password));
    ran = true;
    return ExecuteWrite(ArchivePath(destination, archiveName), options);
}

}  // namespace vk
