// The progress window: open from the start of a backup run's staging to the end of its write. It
// shows the files being copied into the staging folder, then writes the staging folder into one
// archive in the backup folder and shows the library's progress while it does so.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vk {

inline constexpr std::string_view kBackupFileSpec = "*.* DATA\\*.*";
inline constexpr std::string_view kBackupCaption = "Backing up...";

namespace ui {
class Window;
}

class BackupProgress {
  public:
    // Opens the window (its zip progress connection made); null when it cannot be opened.
    static std::unique_ptr<BackupProgress> Open(std::string_view caption, std::string_view destination,
                                                std::string_view fileSpec);
    ~BackupProgress();  // closes the window
    BackupProgress(const BackupProgress&) = delete;
    BackupProgress& operator=(const BackupProgress&) = delete;

    // Staging: the file being copied and how far the copying has come (0-100). Paints at once and
    // keeps the window answering; the window takes no input meanwhile.
    void Copying(std::string_view file, int percent);
    // The write, with the current folder at the staging folder: include, password, write call.
    // Returns true when the archive was written; GLO.ZIPRESULT holds the library's result.
    bool Write(std::string_view password, std::string_view archiveName);
    // With `automatic` clear: shows the Start button and writes when it is pressed; false when the
    // window was closed without writing. `wrote` tells whether the write call ran.
    bool WriteOnStart(std::string_view password, std::string_view archiveName, bool& wrote);
    // The destination as the window holds it (cut to 255).
    const std::string& Destination() const;

  private:
    BackupProgress();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The window for one write: opens, writes (at once, or after its Start button when `automatic` is
// clear), records the attempt in the settings file and closes. Runs with the current folder at the
// staging folder. Returns true when the archive was written; GLO.ZIPRESULT holds the library's
// result either way.
bool ProgressWindow(std::string_view password, std::string_view caption, std::string_view destination,
                    std::string_view archiveName, std::string_view fileSpec, std::uint8_t automatic);

// Tests: called after the window has shown each progress message of the library (screenshots).
void SetProgressObserverForTest(std::function<void(ui::Window& window, int percent)> observer);

}  // namespace vk
