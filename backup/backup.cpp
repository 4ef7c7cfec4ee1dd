#include "backup/backup.h"

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/state.h"
#include "backup/archive_write.h"
#include "backup/progress_window.h"
#include "backup/retention.h"
#include "backup/staging_lock.h"
#include "filesvc/filesvc.h"
#include "resources/main_window_layout.h"
#include "runtime/datetime.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/tables/table.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "zip/files.h"
#include "zip/result.h"

namespace vk {

namespace {

using M = MainWindowCtl;

constexpr std::string_view kLeftOut = "upg_backup.tps";
constexpr std::size_t kMissingListed = 12;

// Lists `folder` for each pattern in turn, into one directory list (plain files only).
void ListInto(const std::string& folder, std::initializer_list<std::string_view> patterns) {
    GLO.DIRLIST.clear();
    for (std::string_view pattern : patterns)
        Directory(GLO.DIRLIST, AddBackslash(folder) + std::string(pattern), 0);
}

bool IsHelpFile(const std::string& name) {
    return name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".CHM";
}

// What one run put into the staging folder, and what it could not.
struct Staged {
    std::set<std::string> root, data;  // lower-case names copied in
    std::vector<std::string> missing;  // listed files that could not be copied, as in the archive
    std::vector<std::string> stale;    // files of an earlier run that could not be removed

    void Copy(const std::string& source, const std::string& folder, const std::string& name, bool inData) {
        if (CopyFileTo(source, AddBackslash(folder) + name)) {
            (inData ? data : root).insert(Lower(name));
        } else {
            missing.push_back((inData ? "DATA\\" : "") + name);
        }
    }
    // Copies every listed file except the one always left out.
    void CopyListed(const std::string& from, const std::string& folder, bool inData) {
        for (const FFRecord& entry : GLO.DIRLIST) {
            std::string name = Clip(entry.FILENAME);
            if (Lower(name) != kLeftOut) Copy(AddBackslash(from) + name, folder, name, inData);
        }
        GLO.DIRLIST.clear();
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
// include specification is relative to it).
Staged StageFiles(bool includeProgram, bool& inStaging) {
    const std::string staging = StagingFolder();
    const std::string stagingData = staging + "\\DATA";
    Staged staged;

    (void)MakeFolder(staging);
    EmptyFolder(staging);
    if (includeProgram) {
        ListInto(GLO.PROGRAMPATH, {"*.exe", "*.dll", "*.tps"});
        staged.CopyListed(GLO.PROGRAMPATH, staging, false);
    }
    (void)MakeFolder(stagingData);
    EmptyFolder(stagingData);
    ListInto(GLO.DATAPATH, {"*.tps", "*.wld"});
    staged.CopyListed(GLO.DATAPATH, stagingData, true);
    if (!includeProgram) {
        // The program folder's settings file is optional: without it the set holds the data files only.
        std::string upg = AddBackslash(GLO.PROGRAMPATH) + "upg.tps";
        if (Exists(upg)) staged.Copy(upg, stagingData, "upg_progpath.tps", true);
    }
    staged.FindStale(staging, false);
    staged.FindStale(stagingData, true);
    // The include specification is relative to the current folder: outside the staging folder it
    // would archive whatever lies there.
    inStaging = SetPath(staging);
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

// Why a staged set is incomplete, as the failure message goes on after its first line.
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
    return text;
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

// Lets Windows see that the window still answers while the run waits for the lock.
void PeekQueue() {
    MSG msg;
    (void)PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

std::uint64_t FileBytes(const std::string& path) {
    int result = 0;
    std::unique_ptr<vkzip::files::InFile> in =
        vkzip::files::Files().OpenRead(path, vkzip::files::Share::Everyone, result);
    vkzip::files::FileInfo info;
    if (!in || in->Info(info) != vkzip::VKZ_OK) return 0;
    return info.size;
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
    int removed = 0, failed = 0;
    for (const std::string& name : SetsToPrune(GLO.PREFIX, listing, Clip(LOC.ARCHIVENAME), *keep))
        ++(RemoveFile(folder + name) ? removed : failed);
    std::string text;
    if (removed) text = std::to_string(removed) + (removed == 1 ? " old set removed" : " old sets removed");
    if (failed) {
        if (!text.empty()) text += ", ";
        text += std::to_string(failed) + (failed == 1 ? " old set" : " old sets") + " could not be removed";
    }
    return {text, failed == 0};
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
    if (code != tables::ERR_None && detail) *detail = TableErrorText();
    diary.Close();
    if (code == tables::ERR_None) return DataFiles::Free;
    return code == tables::ERR_NotFound || code == tables::ERR_PathNotFound ? DataFiles::Missing
                                                                            : DataFiles::InUse;
}

InUseAnswer CheckFilesInUse() {
    if (TestFilesInUse() != DataFiles::Free) {
        Host().Play(Sound::Asterisk);
        int answer = Host().Message(
            "The data files are in use by another workstation.|You can backup these files, however, it is "
            "safer |to perform a backup when no-one else is using|the software.||Do you wish to perform a "
            "backup now?",
            "Files in use", Icon::Information, BUTTON_YES | BUTTON_NO, BUTTON_YES);
        if (answer != BUTTON_YES) return InUseAnswer::Stop;
    }
    return InUseAnswer::GoOn;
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

BackupOutcome RunBackup(ui::Window& mainWindow, bool includeProgram) {
    LOC.INCLUDEPROGRAM = includeProgram;
    if (CheckFilesInUse() == InUseAnswer::Stop) return BackupOutcome::Stopped;

    LOC.BACKUPDONE = false;
    mainWindow.WaitCursor(true);
    mainWindow.Disable(M::VIEWFOLDERBUTTON);
    mainWindow.Disable(M::EXIT);
    mainWindow.Disable(M::STARTBUTTON2);
    mainWindow.Disable(M::STARTDROPBUTTON);
    mainWindow.SetText(M::PROGRESSTEXT, "Creating backup...");
    mainWindow.Repaint();

    const std::string staging = StagingFolder();
    // Another run (a scheduled one) may be filling the staging folder: this one waits its turn.
    const std::chrono::milliseconds wait = StagingLockWait();
    bool told = false;
    StagingLock lock = TakeStagingLock(StagingLockPath(staging), wait, [&] {
        if (!told) {
            mainWindow.SetText(M::PROGRESSTEXT, "Waiting for another backup run to finish...");
            mainWindow.Repaint();
            told = true;
        }
        PeekQueue();
    });
    if (told && lock.outcome == StagingLock::Outcome::Held) {
        mainWindow.SetText(M::PROGRESSTEXT, "Creating backup...");
        mainWindow.Repaint();
    }

    Staged staged;
    bool inStaging = false;
    bool complete = false;
    std::string problem;  // what the failure message says after its first two lines
    if (lock.outcome == StagingLock::Outcome::Held) {
        staged = StageFiles(includeProgram, inStaging);
        NameArchive();
        // A set that lacks a listed file would restore an inconsistent mix of old and new data, so
        // no archive is written at all; nothing in the backup folder then looks like a good backup set.
        complete = inStaging && staged.missing.empty() && staged.stale.empty();
        if (complete) {
            LOC.LASTRUNRESULT = ProgressWindow(LOC.PASSWORD, kBackupCaption, LOC.DESTINATIONFOLDER,
                                               LOC.ARCHIVENAME, kBackupFileSpec, 1);
            if (GLO.ZIPRESULT == vkzip::VKZ_ERR_PASSWORD_CODE_PAGE)  // a refusal says what to do
                problem = "||" + std::string(vkzip::ResultText(GLO.ZIPRESULT)) + ".";
        } else {
            GLO.ZIPRESULT = vkzip::VKZ_ERR_OPEN_SOURCE;
            LOC.LASTRUNRESULT = false;
            problem = IncompleteText(staged, inStaging, staging);
        }
        (void)SetPath(GLO.PROGRAMPATH);
    } else {
        GLO.ZIPRESULT = vkzip::VKZ_ERR_CREATE;
        LOC.LASTRUNRESULT = false;
        problem = lock.outcome == StagingLock::Outcome::TimedOut
                      ? "||" + LockTimeoutText(staging, wait)
                      : "||" + LockFailedText(staging, lock.reason);
    }
    lock.lock.reset();

    mainWindow.WaitCursor(false);
    mainWindow.Enable(M::EXIT);
    if (LOC.LASTRUNRESULT) {
        const std::string pruned = PruneOldSets().text;
        mainWindow.SetText(M::PROGRESSTEXT, pruned.empty()
                                                ? "Backup Successfully Completed"
                                                : "Backup Successfully Completed (" + pruned + ")");
        mainWindow.Unhide(M::TICK);
        Host().Play(Sound::Asterisk);
        mainWindow.Enable(M::STARTBUTTON2);
        mainWindow.SetText(M::STARTBUTTON2, "View Backup Set");
        mainWindow.Disable(M::STARTDROPBUTTON);
        mainWindow.Enable(M::VIEWFOLDERBUTTON);
        LOC.BACKUPDONE = true;
    } else {
        mainWindow.SetText(M::PROGRESSTEXT, "There was a problem creating the backup file.");
        mainWindow.Unhide(M::CROSS);
        Host().Play(Sound::Exclamation);
        const std::string text =
            "There was a problem creating the backup file.|Error Code:" + std::to_string(GLO.ZIPRESULT) +
            problem;
        mainWindow.Repaint();
        Host().Message(text, "Backup Error", Icon::Exclamation, BUTTON_OK, BUTTON_OK);
    }
    return LOC.LASTRUNRESULT ? BackupOutcome::Written : BackupOutcome::Failed;
}

QuietOutcome RunBackupQuietly(bool includeProgram, std::chrono::milliseconds lockWait) {
    QuietOutcome out;
    LOC.INCLUDEPROGRAM = includeProgram;
    LOC.BACKUPDONE = false;
    LOC.LASTRUNRESULT = false;
    LOC.ARCHIVENAME.clear();
    const std::string diaryName = "DATA\\Diary.wld";

    std::string detail;
    switch (TestFilesInUse(&detail)) {
        case DataFiles::Free:
            break;
        case DataFiles::Missing:
            out.result = RUN_DATA_MISSING;
            out.text = diaryName + " was not found in " + Clip(GLO.DATAPATH) +
                       " (is the task's \"Start in\" folder the Wayledger folder?), so no backup was made";
            return out;
        case DataFiles::InUse:
            // The window's run would ask whether to back up files in use; nobody is here to answer.
            out.result = RUN_FILES_IN_USE;
            out.text = diaryName + " is open in another program (" + detail +
                       "): close Wayledger on every workstation; no backup was made";
            return out;
    }

    const std::string staging = StagingFolder();
    StagingLock lock = TakeStagingLock(StagingLockPath(staging), lockWait);
    out.waited = lock.waited;
    if (lock.outcome == StagingLock::Outcome::TimedOut) {
        out.result = RUN_LOCK_TIMEOUT;
        out.text = LockTimeoutText(staging, lockWait);
        return out;
    }
    if (lock.outcome != StagingLock::Outcome::Held) {
        out.result = RUN_STAGING_FAILED;
        out.text = LockFailedText(staging, lock.reason);
        return out;
    }

    const std::string before = Path();
    bool inStaging = false;
    const Staged staged = StageFiles(includeProgram, inStaging);
    NameArchive();
    out.archive = Clip(LOC.ARCHIVENAME);
    if (!inStaging || !staged.missing.empty() || !staged.stale.empty()) {
        (void)SetPath(before);
        out.result = RUN_STAGING_FAILED;
        out.text = IncompleteText(staged, inStaging, staging);
        return out;
    }
    const int written =
        WriteArchiveQuietly(LOC.PASSWORD, LOC.DESTINATIONFOLDER, LOC.ARCHIVENAME, kBackupFileSpec);
    GLO.ZIPRESULT = written;
    (void)SetPath(before);
    if (written < 0) {
        out.result = WriteFailureResult(written);
        out.text =
            out.archive + ": " + vkzip::ResultText(written) + " (code " + std::to_string(written) + ")";
        return out;
    }
    lock.lock.reset();

    LOC.LASTRUNRESULT = true;
    LOC.BACKUPDONE = true;
    out.members = written;
    out.bytes = FileBytes(ArchivePath(LOC.DESTINATIONFOLDER, LOC.ARCHIVENAME));
    const Pruned pruned = PruneOldSets();
    out.text = pruned.text;
    out.result = pruned.complete ? RUN_OK : RUN_NOT_PRUNED;
    return out;
}

}  // namespace vk
