#include "app/startup_values.h"

#include <windows.h>

#include "app/password.h"
#include "app/settings.h"
#include "app/state.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "runtime/win32/wide.h"

namespace vk {

namespace {

std::string g_tempFallbackParent = "c:\\temp";

std::string LongForm(std::string_view path) {
    return Clip(LongPath(path));
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// "." and ".." of a full path resolved, without reference to the current folder.
std::string FullPath(const std::string& path) {
    const std::wstring wide = win::Wide(path);
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return path;
    full.resize(got);
    return win::Utf8(full);
}

}  // namespace

std::string ResolvedIn(std::string_view folder, std::string_view path) {
    const std::string p = Clip(path);
    if (p.empty()) return p;
    const std::string base = AddBackslash(Clip(folder));
    std::string full;
    if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
        full = p;  // a share
    } else if (p.size() >= 2 && p[1] == ':') {
        // "D:\x" is whole; "D:x" (relative to a drive's own current folder, which the program does not
        // know) is taken at the root of that drive.
        full = p.size() >= 3 && IsSeparator(p[2]) ? p : p.substr(0, 2) + "\\" + p.substr(2);
    } else if (IsSeparator(p[0])) {
        // The root of the start folder's drive (or share).
        full = (base.size() >= 2 && base[1] == ':' ? base.substr(0, 2) : std::string()) + p;
    } else {
        full = base + p;
    }
    return FullPath(full);
}

std::string StartFolder() {
    if (!Clip(GLO.STARTPATH).empty()) return GLO.STARTPATH;
    return AddBackslash(LongForm(Path()));
}

std::string InStartFolder(std::string_view path) {
    return ResolvedIn(StartFolder(), path);
}

std::string DataFolder() {
    return Cut(LongForm(StartFolder() + "DATA\\"), 256);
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
    std::string folder = Cut(InStartFolder(settings::BackupFolder()), settings::kFolderMax);
    (void)MakeFolder(folder);
    return folder;
}

std::string CopyFolder() {
    const std::string folder = settings::CopyFolder();
    if (folder.empty()) return folder;
    return Cut(InStartFolder(folder), settings::kFolderMax);
}

void MakeStartupValues(bool makeBackupFolder) {
    GLO = GlobalValues{};
    LOC = MainWindowValues{};
    // First, before anything can change the current folder: every relative path is taken in it.
    GLO.STARTPATH = AddBackslash(LongForm(Path()));
    GLO.DATAPATH = DataFolder();
    GLO.PROGRAMPATH = ProgramFolder();
    GLO.PREFIX = "Wayledger";
    GLO.INIFILE = "VAULTKIT.INI";
    LOC.DESTINATIONFOLDER = makeBackupFolder
                                ? BackupFolder()
                                : Cut(InStartFolder(settings::BackupFolder()), settings::kFolderMax);
    std::string password = Command("Password");
    GLO.PASSWORD = PasswordParameter(password);
}

void MakeTemporaryFolder() {
    GLO.TEMPPATH = TemporaryFolder();
}

void SetTempFallbackForTest(std::string_view parent) {
    g_tempFallbackParent = parent.empty() ? std::string("c:\\temp") : std::string(parent);
}

}  // namespace vk
