// Puts the program's settings file (VAULTKIT.INI in the Windows folder) aside for a test and puts
// it back afterwards, so tests start without one and leave nothing behind.
#pragma once
#include <windows.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "runtime/win32/services.h"

namespace vk::test {

class IniGuard {
  public:
    IniGuard() {
        char windir[MAX_PATH] = {};
        GetWindowsDirectoryA(windir, MAX_PATH);
        path_ = std::string(windir) + "\\VAULTKIT.INI";
        std::ifstream in(path_, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            saved_ = s.str();
        }
        Remove();
    }
    ~IniGuard() {
        Remove();
        if (saved_) {
            std::ofstream out(path_, std::ios::binary);
            out << *saved_;
        }
    }
    IniGuard(const IniGuard&) = delete;
    IniGuard& operator=(const IniGuard&) = delete;

    bool Exists() const { return GetFileAttributesA(path_.c_str()) != INVALID_FILE_ATTRIBUTES; }

  private:
    void Remove() {
        // Through the profile API first, so its cache forgets the section too.
        WritePrivateProfileStringA("Copy Data Files", nullptr, nullptr, "VAULTKIT.INI");
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, "VAULTKIT.INI");
        DeleteFileA(path_.c_str());
    }
    std::string path_;
    std::optional<std::string> saved_;
};

}  // namespace vk::test
