/*
 * Checks a backup by running the extraction with its recover, save and extract steps off, then
 * turns the result into a verdict, a message and a record entry. An observer forwards progress to
 * the caller's display and holds back the failure, which CheckBackup sorts into damaged or not
 * checked. For a read from the medium, a file system wrapper is put in force for the run alone and
 * notes how the archive was opened. Only a whole archive is opened again, to count its files.
 */
#include "restore/backup_check.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "zip/files.h"
#include "zip/lsuz.h"
#include "zip/reader.h"
#include "zip/result.h"

namespace vk {

namespace {

// Passes the progress on to the display and keeps the failure for the caller.
class CheckObserver : public ExtractionObserver {
  public:
    explicit CheckObserver(ExtractionObserver& display) : display_(display) {}
    void Opened(const std::string& a, const std::string& d) override { display_.Opened(a, d); }
    void Step(std::string_view title) override { display_.Step(title); }
    bool Progress(int percent, std::string_view name) override { return display_.Progress(percent, name); }
    void Closing() override { display_.Closing(); }

    void CannotOpen(const std::string&) override {
        failed = true;
        cannotOpen = true;
        reason = "it cannot be opened (moved, renamed or deleted)";
    }
    void Refused(const std::string& text) override {
        failed = true;
        reason = text;
    }
    // The last reason recorded by the zip code comes first; the general text for the result code
    // stands in when there is none. The code itself is kept because CheckBackup tells password
    // failures apart by it.
    void ExtractFailed(int r) override {
        failed = true;
        result = r;
        reason = vkzip::LsuzLastReason();
        if (reason.empty()) reason = vkzip::ResultText(r);
    }
    void HeldOpen(const std::string&, const std::string&) override {}
    void NoRoom(const std::string&) override {}
    bool RestoreWithoutSafetyCopy() override { return false; }
    void Restored(const std::string&, bool) override {}

    bool failed = false;
    bool cannotOpen = false;
    int result = 0;
    std::string reason;

  private:
    // Borrowed: the display has to outlive the observer, which CheckBackup keeps only for its own
    // call.
    ExtractionObserver& display_;
};

namespace zf = vkzip::files;

// The archive's name as the file system compares it: no blanks around it, separators alike, case
// folded.
std::string SameFileKey(std::string path) {
    // Compares text only: " c:/b/a.zip" and "C:\b\A.ZIP" give the same key, but a relative path is
    // not resolved to its full form.
    path = LeftTrim(Clip(path));
    for (char& c : path)
        if (c == '/') c = '\\';
    return zf::FoldName(path);
}

// While it is in force, the archive (and nothing else) is opened past the file cache wherever the
// extraction opens it for reading; `cached` notes an open that the volume made through the cache.
class FromMediumFiles : public zf::ForwardingFileSystem {
  public:
    FromMediumFiles(zf::FileSystem& inner, const std::string& archive)
        : ForwardingFileSystem(inner), archive_(SameFileKey(archive)) {}
    std::unique_ptr<zf::InFile> OpenRead(const std::string& path, zf::Share share, int& result) override {
        // Any other file, and the archive opened with another share mode, goes to the inner file
        // system unchanged and leaves both flags alone.
        if (share != zf::Share::Readers || SameFileKey(path) != archive_)
            return inner_.OpenRead(path, share, result);
        bool uncached = false;
        std::unique_ptr<zf::InFile> in = inner_.OpenUncached(path, uncached, result);
        if (in) {
            opened = true;
            // Stays set once set: a single open through the cache among several is enough to make
            // CheckBackup report fromMedium as false.
            if (!uncached) cached = true;
        }
        return in;
    }
    // Atomic, so opens on different threads can set the flags without a lock.
    std::atomic<bool> opened{false};
    std::atomic<bool> cached{false};

  private:
    const std::string archive_;
};

// Keeps the trailing separator, so "C:\b\a.zip" gives "C:\b\"; a bare file name gives an empty
// string.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Size(std::uint64_t bytes) {
    constexpr double kMB = 1024.0 * 1024.0;
    char buf[32];
    // The limit is 10485760 bytes: 1572864 prints as "1.5 MB", while exactly 10485760 already
    // prints as "10 MB".
    if (bytes < 10 * 1024 * 1024)
        std::snprintf(buf, sizeof buf, "%.1f MB", bytes / kMB);
    else
        std::snprintf(buf, sizeof buf, "%.0f MB", bytes / kMB);
    return buf;
}

}  // namespace

BackupCheck CheckBackup(const std::string& archivePath, const base::SecretText& password,
                        ExtractionObserver& display, CheckRead read) {
    BackupCheck check;
    std::unique_ptr<FromMediumFiles> medium;
    // Declared after the wrapper it refers to, so that it is destroyed first on every way out, an
    // exception included.
    std::unique_ptr<zf::ScopedFiles> scoped;
    if (read == CheckRead::FromMedium) {
        medium = std::make_unique<FromMediumFiles>(zf::Files(), archivePath);
        scoped = std::make_unique<zf::ScopedFiles>(*medium);
    }
    ExtractionRequest request;
    request.archivePath = archivePath;
    request.destination = FolderOf(archivePath);  // read only: nothing is written there
    request.password = password;
    request.backupFolder = FolderOf(archivePath);
    request.steps.recover = false;
    request.steps.saveReplaced = false;
    request.steps.extract = false;
    CheckObserver observer(display);
    const ExtractionOutcome outcome = ExtractionRun(request, observer);
    // Ends the wrapper's time in force before its flags are read and before the archive is opened
    // again for counting.
    scoped.reset();
    check.fromMedium = medium && medium->opened && !medium->cached;
    if (!outcome.checked) {
        check.reason = observer.reason;
        // An archive that is gone says nothing about its contents, so a failure in the middle of
        // the run counts as damage only if the file still exists and the password was not the
        // cause.
        if (observer.cannotOpen || !Exists(archivePath)) {
            check.outcome = CheckOutcome::NotChecked;
            if (!observer.cannotOpen) check.reason = "it vanished during the check";
        } else if (observer.result == vkzip::VKZ_ERR_PASSWORD_REQUIRED ||
                   observer.result == vkzip::VKZ_ERR_WRONG_PASSWORD) {
            check.outcome = CheckOutcome::NotChecked;
            check.needsPassword = true;
            check.reason = observer.result == vkzip::VKZ_ERR_WRONG_PASSWORD ? "the password is wrong"
                                                                            : "needs the password";
        } else {
            check.outcome = CheckOutcome::Damaged;
        }
        // CheckText adds its own full stop, so one at the end of the reason would be doubled.
        if (!check.reason.empty() && check.reason.back() == '.') check.reason.pop_back();
        return check;
    }
    check.outcome = CheckOutcome::Whole;
    vkzip::ZipReader reader;
    // The verdict is settled by now; if this open fails, only the counts stay at zero.
    if (reader.Open(archivePath) >= 0)
        for (const vkzip::ZipEntry& e : reader.Entries())
            if (!e.folder) {
                ++check.files;
                check.bytes += e.uncompressedSize;
            }
    return check;
}

std::string CheckText(const std::string& archiveName, const BackupCheck& check) {
    switch (check.outcome) {
        case CheckOutcome::Whole:
            return archiveName + " is whole: " + std::to_string(check.files) +
                   (check.files == 1 ? " file, " : " files, ") + Size(check.bytes) + ".";
        case CheckOutcome::Damaged:
            return archiveName + " is damaged: " + check.reason + ".|It cannot be restored.";
        case CheckOutcome::NotChecked:
        default:
            return archiveName + " was not checked: " + check.reason + ".";
    }
}

CheckEntry CheckEntryOf(const std::string& archiveName, const BackupCheck& check) {
    // The time is that of this call, not of the check's start, so the entry belongs right after
    // the check.
    return {archiveName, NowForTheRecord(), check.outcome,
            check.outcome == CheckOutcome::Whole ? std::string() : check.reason};
}

std::string NowForTheRecord() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    char buf[32];
    // Zero-padded with the largest unit first, as in "2026-01-05 09:07:03", so sorting the strings
    // sorts the times.
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    return buf;
}

}  // namespace vk
