#include "backup/backup.h"

#include <windows.h>

#include <string>
#include <vector>

#include "backup/progress_window.h"
#include "resources/main_window_layout.h"
#include "runtime/datetime.h"
#include "runtime/host.h"
#include "runtime/tables/table.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "shell/main_window.h"
#include "shell/paths.h"
#include "shell/state.h"
#include "zip/result.h"

namespace vk {

namespace {

using M = MainWindowCtl;

constexpr std::string_view kLeftOut = "upg_backup.tps";
constexpr std::size_t kMissingListed = 12;

void Repaint(ui::Window& window) {
    RedrawWindow(window.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Lists `folder` for each pattern in turn, into one directory list (plain files only).
void ListInto(const std::string& folder, std::initializer_list<std::string_view> patterns) {
    GLO.DIRLIST.clear();
    for (std::string_view pattern : patterns) Directory(GLO.DIRLIST, AddBackslash(folder) + std::string(pattern), 0);
}

// Copies every listed file except the one always left out into `target`; the names that could not
// be copied, shown as they sit in the archive (`shownPrefix` + name), are added to `missing`.
void StageListed(const std::string& folder, const std::string& target, std::string_view shownPrefix,
                 std::vector<std::string>& missing) {
    for (const FFRecord& entry : GLO.DIRLIST) {
        std::string name = Clip(entry.FILENAME);
        if (Lower(name) == kLeftOut) continue;
        if (!CopyFileTo(AddBackslash(folder) + name, AddBackslash(target) + name)) {
            missing.push_back(std::string(shownPrefix) + name);
        }
    }
    GLO.DIRLIST.clear();
}

std::string MissingFilesText(const std::vector<std::string>& missing) {
    std::string text = "||These files could not be copied and are not in a backup set:";
    for (std::size_t i = 0; i < missing.size() && i < kMissingListed; ++i) text += "|" + missing[i];
    if (missing.size() > kMissingListed) {
        text += "|... and " + std::to_string(missing.size() - kMissingListed) + " more";
    }
    text += "||Close the program that holds them and run the backup again.";
    return text;
}

}  // namespace

std::string StagingFolder() { return Lower(GLO.TEMPPATH) + "vaultkit"; }

std::string ArchiveName(std::string_view prefix, Date today, Time now) {
    return Clip(prefix) + " Backup_" + Format(today, "D12") + "_" + Format(now, "T05") + ".zip";
}

void CheckFilesInUse(ui::Window& mainWindow) {
    tables::Table& diary = DiaryTable();
    diary.Close();
    diary.Open(tables::kOpenReadWriteDenyAll);
    if (tables::ErrorCode() != tables::ERR_None) {
        diary.Close();
        Host().Play(Sound::Asterisk);
        int answer = Host().Message(
            "The data files are in use by another workstation.|You can backup these files, however, it is "
            "safer |to perform a backup when no-one else is using|the software.||Do you wish to perform a "
            "backup now?",
            "Files in use", Icon::Information, BUTTON_YES | BUTTON_NO, BUTTON_YES);
        if (answer != BUTTON_YES) CloseMainWindow(mainWindow);
    }
    diary.Close();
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
        if (name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".CHM") continue;
        (void)RemoveFile(AddBackslash(folder) + name);
    }
    GLO.DIRLIST.clear();
}

void RunBackup(ui::Window& mainWindow, bool includeProgram) {
    LOC.INCLUDEPROGRAM = includeProgram;
    CheckFilesInUse(mainWindow);

    LOC.BACKUPDONE = false;
    mainWindow.WaitCursor(true);
    mainWindow.Disable(M::VIEWFOLDERBUTTON);
    mainWindow.Disable(M::EXIT);
    mainWindow.Disable(M::STARTBUTTON2);
    mainWindow.Disable(M::STARTDROPBUTTON);
    mainWindow.SetText(M::PROGRESSTEXT, "Creating backup...");
    Repaint(mainWindow);

    const std::string staging = StagingFolder();
    const std::string stagingData = staging + "\\DATA";
    std::vector<std::string> missing;

    (void)MakeFolder(staging);
    EmptyFolder(GLO.TEMPPATH + "vaultkit\\");
    if (includeProgram) {
        ListInto(GLO.PROGRAMPATH, {"*.exe", "*.dll", "*.tps"});
        StageListed(GLO.PROGRAMPATH, staging, "", missing);
    }
    (void)MakeFolder(stagingData);
    EmptyFolder(GLO.TEMPPATH + "vaultkit\\DATA\\");
    ListInto(GLO.DATAPATH, {"*.tps", "*.wld"});
    StageListed(GLO.DATAPATH, stagingData, "DATA\\", missing);
    if (!includeProgram) {
        // The program folder's settings file is optional: without it the set holds the data files only.
        std::string upg = AddBackslash(GLO.PROGRAMPATH) + "upg.tps";
        if (Exists(upg) && !CopyFileTo(upg, AddBackslash(stagingData) + "upg_progpath.tps")) {
            missing.push_back("DATA\\upg_progpath.tps (" + upg + ")");
        }
    }
    (void)SetPath(staging);

    Date today = Today();
    Time now = Clock();
    if (Today() != today) {  // the clock passed midnight between the two readings
        today = Today();
        now = Clock();
    }
    LOC.ARCHIVENAME = Cut(ArchiveName(GLO.PREFIX, today, now), 255);

    // A set that lacks a listed file would restore an inconsistent mix of old and new data, so no
    // archive is written at all; nothing in the backup folder then looks like a good backup set.
    if (missing.empty()) {
        LOC.LASTRUNRESULT = ProgressWindow(LOC.PASSWORD, kBackupCaption, LOC.DESTINATIONFOLDER, LOC.ARCHIVENAME,
                                           kBackupFileSpec, 1);
    } else {
        GLO.ZIPRESULT = vkzip::VKZ_ERR_OPEN_SOURCE;
        LOC.LASTRUNRESULT = false;
    }

    (void)SetPath(GLO.PROGRAMPATH);
    mainWindow.WaitCursor(false);
    mainWindow.Enable(M::EXIT);
    if (LOC.LASTRUNRESULT) {
        mainWindow.SetText(M::PROGRESSTEXT, "Backup Successfully Completed");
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
        std::string text =
            "There was a problem creating the backup file.|Error Code:" + std::to_string(GLO.ZIPRESULT);
        if (!missing.empty()) text += MissingFilesText(missing);
        Repaint(mainWindow);
        Host().Message(text, "Backup Error", Icon::Exclamation, BUTTON_OK, BUTTON_OK);
    }
}

}  // namespace vk
