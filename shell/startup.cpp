/*
 * Builds the last-backup line from the recorded settings and works out which Windows behaviours
 * may make the program's folders or settings file differ from what a user expects. WindowsFindings
 * gathers the facts from the running process, the environment and the settings file, and
 * WindowsFindingsOf turns them into texts without asking Windows itself. WarnOfWindowsFindings
 * shows those texts one after another, leaving out the one that concerns scheduled tasks.
 */
#include "shell/startup.h"

#include <windows.h>
#include <shlobj.h>

#include "app/reminder.h"
#include "app/settings.h"
#include "app/state.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "runtime/win32/wide.h"

namespace vk {

LastBackupLine LastBackupLineAt(int remindDays, Date today, Time now) {
    return MakeLastBackupLine(settings::VerifiedBackupDate(), settings::VerifiedBackupTime(), remindDays,
                              today, now);
}

std::string LastBackupText() {
    // Without a reminder the moment plays no part.
    return LastBackupLineAt(0, 0, 0).text;
}

namespace {

// True when the process's writes under the protected folders go to the user's VirtualStore instead
// (a 32-bit program without an execution level in its manifest, with UAC on, not elevated).
bool ProcessIsVirtualised() {
    HANDLE token = nullptr;
    // A failure here or in the query below counts as not virtualised, so the user gets no
    // VirtualStore finding rather than an unfounded one.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD enabled = 0, size = 0;
    const BOOL ok = GetTokenInformation(token, TokenVirtualizationEnabled, &enabled, sizeof enabled, &size);
    CloseHandle(token);
    return ok && enabled != 0;
}

// The folders whose writes Windows virtualises: the program folders, the common application data and
// the Windows folder.
std::vector<std::string> VirtualisedRoots() {
    std::vector<std::string> roots;
    // On 64-bit Windows a 32-bit process sees the x86 folder under ProgramFiles, so ProgramW6432
    // is needed to reach the 64-bit one. The list may therefore name a folder twice.
    for (const char* variable :
         {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "ProgramData", "SystemRoot"}) {
        const std::string value = Clip(GetEnv(variable));
        if (!value.empty()) roots.push_back(Clip(LongPath(value)));
    }
    return roots;
}

bool IsRemoteDrive(char drive) {
    // GetDriveTypeW wants a root path with its trailing backslash, so the letter Z is passed as
    // Z:\.
    const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
    return GetDriveTypeW(root) == DRIVE_REMOTE;
}

// `folder` is `root` or lies under it (letters in any case).
bool IsUnder(std::string_view folder, std::string_view root) {
    std::string r = Clip(root);
    while (!r.empty() && (r.back() == '\\' || r.back() == '/')) r.pop_back();
    // An empty root must be refused, since an empty prefix matches every folder. The length test
    // also keeps the index in the next line within the folder's text.
    if (r.empty() || folder.size() < r.size() || !EqualsNoCase(folder.substr(0, r.size()), r)) return false;
    // The match must end at a folder boundary: with the root C:\Program Files (16 characters),
    // C:\Program Files\Way has a backslash at index 16 and matches, while C:\Program Files (x86)
    // has a space there and does not.
    return folder.size() == r.size() || folder[r.size()] == '\\' || folder[r.size()] == '/';
}

}  // namespace

std::vector<std::string> WindowsFindingsOf(std::string_view dataFolder, std::string_view backupFolder,
                                           const std::vector<std::string>& roots, bool (*remote)(char drive),
                                           bool utf8Mark, std::string_view iniPath, bool forTask) {
    std::vector<std::string> found;
    const std::string data = Clip(dataFolder), backup = Clip(backupFolder);
    for (const std::string& root : roots) {
        if (IsUnder(data, root)) {
            found.push_back("Windows keeps this program's changes to the data folder " + data +
                            " in your own VirtualStore folder, because it lies under " + root +
                            ": other users, the scheduled task and Explorer see other files there.|Move the "
                            "Wayledger folder out of " +
                            root + " (for example to C:\\Wayledger).");
            // One finding per folder is enough, even when roots repeat or lie inside each other.
            break;
        }
    }
    for (const std::string& root : roots) {
        if (IsUnder(backup, root)) {
            found.push_back("Windows keeps the backups written to " + backup +
                            " in your own VirtualStore folder, because it lies under " + root +
                            ": other users, the scheduled task and Explorer do not see them there.|Choose a "
                            "backup folder elsewhere (for example under Documents, or on a server).");
            break;
        }
    }
    // The colon test passes over \\server\share paths, whose second character is a backslash. A
    // null `remote` skips the check.
    if (forTask && backup.size() >= 2 && backup[1] == ':' && remote && remote(backup[0])) {
        found.push_back("the backup folder " + backup + " is on the mapped drive " + backup.substr(0, 2) +
                        ", which a task that runs whether the user is logged on or not, or with highest "
                        "privileges, does not see: give the folder as \\\\server\\share\\...");
    }
    if (utf8Mark) {
        found.push_back("The settings file " + std::string(iniPath) +
                        " begins with a UTF-8 byte-order mark (as Notepad may save it), so Windows may not "
                        "read its first section.|Save it again as \"ANSI\" or \"Unicode\" (UTF-16 LE), or "
                        "delete it and choose the backup folder again.");
    }
    return found;
}

std::vector<std::string> WindowsFindings(std::string_view dataFolder, std::string_view backupFolder,
                                         std::string_view iniFile, bool forTask) {
    // Without virtualisation the root list is empty, so neither folder loop can report anything.
    return WindowsFindingsOf(
        dataFolder, backupFolder, ProcessIsVirtualised() ? VirtualisedRoots() : std::vector<std::string>{},
        IsRemoteDrive, IniFileEncoding(iniFile) == IniEncoding::Utf8Mark, IniFilePath(iniFile), forTask);
}

void WarnOfWindowsFindings() {
    for (const std::string& text : WindowsFindings(GLO.DATAPATH, LOC.DESTINATIONFOLDER, GLO.INIFILE, false)) {
        Host().Play(Sound::Exclamation);
        // The title depends on how the text begins, so the opening words of the byte-order-mark
        // finding must stay in step with this test.
        const bool settingsFile = text.rfind("The settings file", 0) == 0;
        Host().Message(text, settingsFile ? "Settings file" : "Files kept elsewhere", Icon::Exclamation,
                       BUTTON_OK, BUTTON_OK);
    }
}

}  // namespace vk
