// The progress window: writes the staging folder into one archive in the backup folder, shows the
// library's progress while it does so, and records the run in the INI file.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace vk {

inline constexpr std::string_view kBackupFileSpec = "*.* DATA\\*.*";
inline constexpr std::string_view kBackupCaption = "Backing up...";

// Runs with the current folder at the staging folder. Returns true when the archive was written;
// GLO.ZIPRESULT holds the library's result either way. With `automatic` clear the window waits
// for its Start button.
bool ProgressWindow(std::string_view password, std::string_view caption, std::string_view destination,
                    std::string_view archiveName, std::string_view fileSpec, std::uint8_t automatic);

namespace ui {
class Window;
}
// Tests: called after the window has shown each progress message of the library (screenshots).
void SetProgressObserverForTest(std::function<void(ui::Window& window, int percent)> observer);

}  // namespace vk
