#include "backup/backup.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/check_record.h"
#include "app/password.h"
#include "app/settings.h"
#include "app/startup_values.h"
#include "app/state.h"
#include "backup/archive_write.h"
#include "backup/backup_run.h"
#include "backup/copy_step.h"
#include "backup/progress_window.h"
#include "backup/prune_guard.h"
#include "backup/retention.h"
#include "backup/staging_lock.h"
#include "filesvc/filesvc.h"
#include "runtime/datetime.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/tables/table.h"
#include "runtime/text.h"
#include "runtime/win32/file_table.h"
#include "runtime/win32/services.h"
#include "zip/files.h"
#include "zip/result.h"

namespace vk {

namespace {

constexpr std::string_view kLeftOut = "upg_backup.tps";
constexpr std::size_t kMissingListed = 12;

// `folder` listed for each pattern in turn, into one directory list (plain files only).
std::vector<FFRecord> Listed(const std::string& folder, std::initializer_list<std::string_view> patterns) {
    std::vector<FFRecord> list;
    for (std::string_view pattern : patterns) Directory(list, AddBackslash(folder) + std::string(pattern), 0);
    return list;
}

// How far the staging has come: written by the thread that copies, read by the run's thread.
struct StagingProgress {
    std::mutex mutex;
    std::condition_variable changed;
    std::string file;  // being copied, as it is named in the set; blank between files
    std::uint64_t copied = 0, total = 0;
    bool done = false;

    void Begin(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        file = name;
    }
    void End(std::uint64_t bytes) {
        std::lock_guard<std::mutex> lock(mutex);
        file.clear();
        copied += bytes;
    }
    int Percent() const { return total == 0 ? 100 : static_cast<int>(copied * 100 / total); }
};

std::uint64_t SizeOf(const FFRecord& entry) {
    return static_cast<std::uint32_t>(entry.FILESIZE);
}

bool IsHelpFile(const std::string& name) {
    return name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".CHM";
}

// What one run put into the staging folder, and what it could not.
struct Staged {
    std::set<std::string> root, data;  // lower-case names copied in
    std::vector<std::string> missing;  // listed files that could not be copied, as in the archive
    std::vector<std::string> stale;    // files of an earlier run that could not be removed

    void Copy(const std::string& source, const std::string& folder, const std::string& name, bool inData,
              std::uint64_t bytes, StagingProgress& progress) {
        const std::string named = (inData ? "DATA\\" : "") + name;
        progress.Begin(named);
        if (CopyFileTo(source, AddBackslash(folder) + name)) {
            (inData ? data : root).insert(Lower(name));
        } else {
            missing.push_back(named);
        }
        progress.End(bytes);
    }
    // Copies every listed file except the one always left out.
    void CopyListed(const std::vector<FFRecord>& list, const std::string& from, const std::string& folder,
                    bool inData, StagingProgress& progress) {
        for (const FFRecord& entry : list) {
            std::string name = Clip(entry.FILENAME);
            if (Lower(name) != kLeftOut)
                Copy(AddBackslash(from) + name, folder, name, inData, SizeOf(entry), progress);
        }
    }
    // Anything else left in the staging folder (help files aside) would go into the set: a file of an
    // earlier run that could not be removed would come back on a restore.
    void FindStale(const std::string& folder, bool inData) {
        std::vector<FFRecord> list;
        Directory(list, AddBackslash(folder) + "*.*", 0);
        for (const FFRecord& entry : list) {
            std::string name = Clip(entry.FILENAME);
            if (IsHelpFile(name) || (inData ? data : root).count(Lower(name))) continue;
            stale.push_back((inData ? "DATA\\" : "") + name);
        }
    }
};

void AppendList(std::string& text, std::string_view heading, const std::vector<std::string>& names) {
    if (names.empty()) return;
    text += "||";
    text += heading;
    for (std::size_t i = 0; i < names.size() && i < kMissingListed; ++i) text += "|" + names[i];
    if (names.size() > kMissingListed)
        text += "|... and " + std::to_string(names.size() - kMissingListed) + " more";
}

// Fills the staging folder for one run: the program files when asked, the data files, the program
// folder's settings file. `inStaging`: the staging folder is the current folder afterwards (the
// include specification is relative to it). `progress` follows the copying.
Staged StageFiles(bool includeProgram, bool& inStaging, StagingProgress& progress) {
    const std::string staging = StagingFolder();
    const std::string stagingData = staging + "\\DATA";
    Staged staged;

    (void)MakeFolder(staging);
    EmptyFolder(staging);
    (void)MakeFolder(stagingData);
    EmptyFolder(stagingData);
    std::vector<FFRecord> programFiles;
    if (includeProgram) programFiles = Listed(GLO.PROGRAMPATH, {"*.exe", "*.dll", "*.tps"});
    const std::vector<FFRecord> dataFiles = Listed(GLO.DATAPATH, {"*.tps", "*.wld"});
    // The program folder's settings file is optional: without it the set holds the data files only.
    const std::vector<FFRecord> upg =
        includeProgram ? std::vector<FFRecord>{} : Listed(GLO.PROGRAMPATH, {"upg.tps"});
    {
        std::lock_guard<std::mutex> lock(progress.mutex);
        for (const std::vector<FFRecord>& list :
             {std::cref(programFiles), std::cref(dataFiles), std::cref(upg)})
            for (const FFRecord& entry : list) progress.total += SizeOf(entry);
    }
    staged.CopyListed(programFiles, GLO.PROGRAMPATH, staging, false, progress);
    staged.CopyListed(dataFiles, GLO.DATAPATH, stagingData, true, progress);
    if (!upg.empty())
        staged.Copy(AddBackslash(GLO.PROGRAMPATH) + "upg.tps", stagingData, "upg_progpath.tps", true,
                    SizeOf(upg.front()), progress);
    staged.FindStale(staging, false);
    staged.FindStale(stagingData, true);
    // The include specification is relative to the current folder: outside the staging folder it
    // would archive whatever lies there.
    inStaging = SetPath(staging);
    return staged;
}

// StageFiles on a thread of its own, so that the run's thread tells the observer how the copying
// goes while one file takes long (a window keeps answering). The copying begins before the observer
// is told that the staging has started: a window it opens then takes its time while files are
// already being copied, not before.
Staged StageAndReport(bool includeProgram, bool& inStaging, BackupObserver& observer) {
    StagingProgress progress;
    Staged staged;
    std::exception_ptr failure;
    std::thread copier([&] {
        try {
            staged = StageFiles(includeProgram, inStaging, progress);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(progress.mutex);
        progress.done = true;
        progress.changed.notify_all();
    });
    // What the observer throws waits for the copying to end: the thread must not outlive the run.
    std::exception_ptr told;
    try {
        observer.StagingStarted();
    } catch (...) {
        told = std::current_exception();
    }
    for (bool done = false; !done;) {
        std::string file;
        int percent = 0;
        {
            std::unique_lock<std::mutex> lock(progress.mutex);
            progress.changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return progress.done; });
            done = progress.done;
            file = progress.file;
            percent = progress.Percent();
        }
        if (told) continue;
        try {
            observer.Copying(file, percent);
        } catch (...) {
            told = std::current_exception();
        }
    }
    copier.join();
    if (failure) std::rethrow_exception(failure);
    if (told) std::rethrow_exception(told);
    return staged;
}

// LOC.ARCHIVENAME for a run now: the date is read again when the clock passes midnight in between.
// A name that an archive of the same second has already (a run that waited for another and follows
// it at once) waits for the next second, up to three times.
void NameArchive() {
    for (int tries = 0;; ++tries) {
        Date today = Today();
        Time now = Clock();
        if (Today() != today) {
            today = Today();
            now = Clock();
        }
        LOC.ARCHIVENAME = Cut(ArchiveName(GLO.PREFIX, today, now), 255);
        if (tries == 3 || !Exists(AddBackslash(LOC.DESTINATIONFOLDER) + LOC.ARCHIVENAME)) return;
        Sleep(350);
    }
}

// Why a staged set is incomplete, as the failure message goes on after its first lines.
std::string IncompleteText(const Staged& staged, bool inStaging, const std::string& staging) {
    std::string text;
    AppendList(text, "These files could not be copied and are not in a backup set:", staged.missing);
    AppendList(text, "These files of an earlier backup could not be removed from " + staging + ":",
               staged.stale);
    if (!inStaging) {
        // Nothing holds a file here: the folder the archive is written from could not be entered.
        text += "||The staging folder " + staging + " could not be opened, so no backup was written.";
    } else {
        text += "||Close the program that holds them and run the backup again.";
    }
    return text.substr(2);  // the first "||" is the caller's to put
}

std::string LockTimeoutText(const std::string& staging, std::chrono::milliseconds wait) {
    const long long ms = wait.count();
    std::string seconds = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        seconds += '.';
        seconds += std::to_string((ms % 1000) / 100);
    }
    return "Another backup run has been using the staging folder " + staging + " for " + seconds +
           (ms == 1000 ? " second" : " seconds") +
           " and has not finished.|No backup was made: run it again when the other backup has finished.";
}

std::string LockFailedText(const std::string& staging, const std::string& reason) {
    return "The staging folder " + staging + " could not be opened (its lock could not be made: " + reason +
           "), so no backup was written.";
}

}  // namespace

Pruned PruneOldSets() {
    std::string raw;
    const std::optional<int> keep = settings::KeepSets(&raw);
    if (!keep)
        return {"the setting Keep=" + raw + " is not a number of sets from 0 to " +
                    std::to_string(settings::kKeepMax) + ", so no old set was removed",
                false};
    if (*keep == 0) return {};
    const std::string folder = AddBackslash(Clip(LOC.DESTINATIONFOLDER));
    std::vector<FFRecord> listing;
    Directory(listing, folder + Clip(GLO.PREFIX) + " Backup_*.zip", 0);
    // A set whose last check failed is neither counted nor removed.
    const std::vector<std::string> prune =
        SetsToPrune(GLO.PREFIX, listing, Clip(LOC.ARCHIVENAME), *keep, FailedSets(ReadCheckRecord(folder)));
    // A set that differs sharply from the one before it (the data folder emptied, its files encrypted)
    // never makes the run remove the good sets before it: nor from any set it would remove, so that a
    // bad set after another bad one (emptied, then encrypted) cannot remove the good ones either.
    std::vector<SetMember> mine;
    if (!prune.empty() && ReadSetMembers(folder + Clip(LOC.ARCHIVENAME), mine)) {
        std::vector<std::string> compared;
        const std::string newest = Lower(Clip(LOC.ARCHIVENAME));
        for (const std::string& name : SetsNewestFirst(GLO.PREFIX, listing)) {
            if (Lower(name) == newest) continue;
            compared.push_back(name);  // the newest older set
            break;
        }
        const bool newestOlderMissing = compared.empty();
        compared.insert(compared.end(), prune.begin(), prune.end());
        for (std::size_t i = 0; i < compared.size(); ++i) {
            const std::string& name = compared[i];
            std::vector<SetMember> theirs;
            if (!ReadSetMembers(folder + name, theirs)) continue;
            // The newest older set is "the last one"; a set Keep would remove is named.
            GuardVerdict guard = CompareWithLastSet(mine, theirs, i == 0 && !newestOlderMissing ? "" : name);
            if (guard.sharp) return {std::move(guard.text), false, true};
        }
    }
    int removed = 0, failed = 0;
    for (const std::string& name : prune) ++(RemoveFile(folder + name) ? removed : failed);
    std::string text;
    if (removed) text = std::to_string(removed) + (removed == 1 ? " old set removed" : " old sets removed");
    if (failed) {
        if (!text.empty()) text += ", ";
        text += std::to_string(failed) + (failed == 1 ? " old set" : " old sets") + " could not be removed";
    }
    return {text, failed == 0};
}

CopyOutcome CopyWrittenSet(BackupObserver& observer) {
    CopyRequest request;
    request.copyFolder = CopyFolder();
    if (request.copyFolder.empty()) return {};
    observer.CopyStarted(request.copyFolder);
    request.backupFolder = Clip(LOC.DESTINATIONFOLDER);
    request.prefix = Clip(GLO.PREFIX);
    request.archive = Clip(LOC.ARCHIVENAME);
    const base::SecretText password = ArchivePassword(GLO.PASSWORD);
    request.password = password.View();
    request.keep = settings::KeepSets().value_or(0);
    // The copy runs beside the run's thread, which tells the observer every 100 ms that it goes on
    // (a window keeps answering while a slow drive takes its time).
    CopyOutcome outcome;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    vkzip::files::FileSystem& seam = vkzip::files::Files();
    std::thread copier([&] {
        try {
            vkzip::files::ScopedFiles scoped(seam);
            outcome = CopySets(request);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_all();
    });
    std::exception_ptr told;
    for (bool over = false; !over;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; });
            over = done;
        }
        if (over || told) continue;
        try {
            observer.CopyGoesOn();
        } catch (...) {
            told = std::current_exception();
        }
    }
    copier.join();
    if (failure) std::rethrow_exception(failure);
    if (told) std::rethrow_exception(told);
    if (outcome.newCopied && outcome.end == CopyEnd::Copied) (void)settings::SetCopied(Today(), Clock());
    observer.CopyFinished(outcome);
    return outcome;
}

std::string StagingFolder() {
    return Lower(GLO.TEMPPATH) + "vaultkit";
}

std::string ArchiveName(std::string_view prefix, Date today, Time now) {
    return Clip(prefix) + " Backup_" + Format(today, "D12") + "_" + Format(now, "T05") + ".zip";
}

DataFiles TestFilesInUse(std::string* detail) {
    tables::Table& diary = DiaryTable();
    diary.Close();
    diary.Open(tables::kOpenReadWriteDenyAll);
    const int code = tables::ErrorCode();
    const bool held = tables::HeldByAnother();
    if (code != tables::ERR_None && detail) *detail = TableErrorText();
    diary.Close();
    if (code == tables::ERR_None) return DataFiles::Free;
    if (code == tables::ERR_NotFound || code == tables::ERR_PathNotFound) return DataFiles::Missing;
    return code == tables::ERR_AccessDenied && !held ? DataFiles::Denied : DataFiles::InUse;
}

void EmptyFolder(const std::string& path) {
    std::string folder = Clip(path);
    if (folder.empty() || folder == "\\") return;
    if (folder.size() == 3 && folder.substr(1) == ":\\") return;
    if (folder.size() == 2 && folder[1] == ':') return;
    GLO.DIRLIST.clear();
    Directory(GLO.DIRLIST, AddBackslash(folder) + "*.*", 0);
    for (const FFRecord& entry : GLO.DIRLIST) {
        std::string name = Clip(entry.FILENAME);
        if (IsHelpFile(name)) continue;
        (void)RemoveFile(AddBackslash(folder) + name);
    }
    GLO.DIRLIST.clear();
}

BackupResult RunBackupSteps(const BackupRequest& request, BackupObserver& observer) {
    BackupResult result;
    auto finish = [&](BackupEnd end, RunResult code, std::string text) {
        result.end = end;
        result.code = code;
        result.text = std::move(text);
        observer.Finished(result);
        return result;
    };
    LOC.INCLUDEPROGRAM = request.includeProgram;
    LOC.LASTRUNRESULT = false;
    const std::string diaryName = "DATA\\Diary.wld";

    std::string detail;
    DataFiles files = TestFilesInUse(&detail);
    InUseAnswer answer = InUseAnswer::GoOn;
    while (files != DataFiles::Free &&
           (answer = observer.FilesInUse(files, detail)) == InUseAnswer::TestAgain)
        files = TestFilesInUse(&detail);
    if (files != DataFiles::Free && answer == InUseAnswer::Stop) {
        if (files == DataFiles::Missing)
            return finish(
                BackupEnd::DataMissing, RUN_DATA_MISSING,
                diaryName + " was not found in " + Clip(GLO.DATAPATH) +
                    " (is the task's \"Start in\" folder the Wayledger folder?), so no backup was made");
        if (files == DataFiles::Denied)
            return finish(BackupEnd::AccessDenied, RUN_ACCESS_DENIED,
                          diaryName + " cannot be opened for sole use (" + detail +
                              "): it is read-only, on a read-only share, or this user may not change it, so "
                              "no backup was made");
        return finish(BackupEnd::FilesInUse, RUN_FILES_IN_USE,
                      diaryName + " is open in another program (" + detail +
                          "): close Wayledger on every workstation; no backup was made");
    }
    LOC.BACKUPDONE = false;
    LOC.ARCHIVENAME.clear();
    observer.Started();

    // Another run (a scheduled one, or another window's) may be filling the staging folder: this one
    // waits its turn.
    const std::string staging = StagingFolder();
    bool waited = false;
    StagingLock lock = TakeStagingLock(StagingLockPath(staging), request.lockWait, [&] {
        waited = true;
        observer.Waiting();
    });
    result.waited = lock.waited;
    if (waited) observer.WaitOver(lock.outcome == StagingLock::Outcome::Held);
    if (lock.outcome != StagingLock::Outcome::Held) {
        GLO.ZIPRESULT = vkzip::VKZ_ERR_CREATE;
        if (lock.outcome == StagingLock::Outcome::TimedOut)
            return finish(BackupEnd::LockTimedOut, RUN_LOCK_TIMEOUT,
                          LockTimeoutText(staging, request.lockWait));
        return finish(BackupEnd::LockFailed, RUN_STAGING_FAILED, LockFailedText(staging, lock.reason));
    }

    // The run ends in the folder it started in: relative paths keep their meaning after it.
    const std::string before = Path();
    bool inStaging = false;
    const Staged staged = StageAndReport(request.includeProgram, inStaging, observer);
    NameArchive();
    result.archive = Clip(LOC.ARCHIVENAME);
    // A set that lacks a listed file would restore an inconsistent mix of old and new data, so no
    // archive is written at all; nothing in the backup folder then looks like a good backup set.
    if (!inStaging || !staged.missing.empty() || !staged.stale.empty()) {
        (void)SetPath(before);
        GLO.ZIPRESULT = vkzip::VKZ_ERR_OPEN_SOURCE;
        return finish(BackupEnd::StagingFailed, RUN_STAGING_FAILED,
                      IncompleteText(staged, inStaging, staging));
    }

    const WriteOutcome written =
        observer.Write({GLO.PASSWORD, LOC.DESTINATIONFOLDER, LOC.ARCHIVENAME, kBackupFileSpec});
    GLO.ZIPRESULT = written.result;
    (void)SetPath(before);
    if (written.ran) RecordRun(Cut(LOC.DESTINATIONFOLDER, 255), written.result >= 0);
    lock.lock.reset();
    // A settings file that could not be written is said wherever the run ends.
    const std::string unrecorded = RecordProblem();
    if (written.result < 0) {
        std::string text = result.archive + ": " + vkzip::ResultText(written.result) + " (code " +
                           std::to_string(written.result) + ")";
        if (!unrecorded.empty()) text += "; " + unrecorded;
        return finish(BackupEnd::WriteFailed, WriteFailureResult(written.result), text);
    }

    LOC.LASTRUNRESULT = true;
    LOC.BACKUPDONE = true;
    result.members = written.result;
    result.copy = CopyWrittenSet(observer);
    const Pruned pruned = PruneOldSets();
    std::string notes = pruned.text;
    if (!unrecorded.empty()) notes += (notes.empty() ? "" : "; ") + unrecorded;
    // A set that differs sharply from the last says more than a copy not made: its code comes first.
    const RunResult code = pruned.sharp                            ? RUN_SHARP_CHANGE
                           : result.copy.end == CopyEnd::NotCopied ? RUN_NOT_COPIED
                           : pruned.complete                       ? RUN_OK
                                                                   : RUN_NOT_PRUNED;
    return finish(BackupEnd::Written, code, notes);
}

}  // namespace vk
