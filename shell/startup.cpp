#include "shell/startup.h"

#include "app/reminder.h"
#include "app/settings.h"
#include "app/state.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"

namespace vk {

namespace {

std::string g_tempFallbackParent = "c:\\temp";

std::string LongForm(std::string_view path) {
    return Clip(LongPath(path));
}

}  // namespace

std::string DataFolder() {
    return Cut(LongForm(AddBackslash(Path()) + "DATA\\"), 256);
}

std::string ProgramFolder() {
    std::string exe = LongForm(ExecutablePath());
    std::size_t slash = exe.rfind('\\');
    if (slash == std::string::npos) return {};
    return Cut(exe.substr(0, slash + 1), 256);
}

std::string TemporaryFolder() {
    std::string folder;
    for (const char* variable : {"TEMP", "TMP"}) {
        std::string value = Clip(GetEnv(variable));
        if (!value.empty()) {
            folder = AddBackslash(value) + "vaultkit";
            break;
        }
    }
    if (!folder.empty()) {
        (void)MakeFolder(folder);
    } else {
        std::string fallback = AddBackslash(g_tempFallbackParent) + "vaultkit";
        (void)MakeFolder(g_tempFallbackParent);
        (void)MakeFolder(fallback);
        if (!IsFolder(fallback)) {
            Host().Play(Sound::Stop);
            Host().Message(
                "No temporary folder was specified, and the Windows environment variables TEMP and TMP do "
                "not seem to exist,|so the program tried to create a temporary folder at " +
                    fallback + ", but failed.",
                "Error creating temporary folder", Icon::Stop, BUTTON_OK, BUTTON_OK);
            Host().Stop({});
        }
        folder = fallback;
    }
    // The folder is held in 255 characters with its closing backslash: cut, it would name another
    // folder (the staging folder would run into its name). The short form names the same folder.
    std::string result = AddBackslash(LongForm(folder));
    if (result.size() > 255) result = AddBackslash(Clip(ShortPath(folder)));
    if (result.size() > 255) {
        Host().Play(Sound::Stop);
        Host().Message("The temporary folder " + LongForm(folder) +
                           " has a path too long for the program (more than 254 characters).|Set TEMP to a "
                           "shorter folder and start the program again.",
                       "Error creating temporary folder", Icon::Stop, BUTTON_OK, BUTTON_OK);
        Host().Stop({});
    }
    return result;
}

std::string BackupFolder() {
    std::string folder = settings::BackupFolder();
    (void)MakeFolder(folder);
    return folder;
}

LastBackupLine LastBackupLineAt(int remindDays, Date today, Time now) {
    return MakeLastBackupLine(settings::VerifiedBackupDate(), settings::VerifiedBackupTime(), remindDays,
                              today, now);
}

std::string LastBackupText() {
    // Without a reminder the moment plays no part.
    return LastBackupLineAt(0, 0, 0).text;
}

void SetTempFallbackForTest(std::string_view parent) {
    g_tempFallbackParent = parent.empty() ? std::string("c:\\temp") : std::string(parent);
}

}  // namespace vk
