// The restore's progress window: the backup's progress window's look, showing the archive, the data
// folder, the step under way (in the title), a bar with its percentage and the file being handled,
// while the test pass, the safety archive and the extraction run. It takes no input.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vk {

namespace ui {
class Window;
}

class RestoreProgress {
  public:
    // Opens the window; null when it cannot be opened (the restore then runs without it).
    static std::unique_ptr<RestoreProgress> Open(std::string_view archive, std::string_view dataFolder);
    ~RestoreProgress();  // closes the window
    RestoreProgress(const RestoreProgress&) = delete;
    RestoreProgress& operator=(const RestoreProgress&) = delete;

    void Step(std::string_view title);
    // Percent done and the file being handled; always true (the restore cannot be cancelled midway).
    bool Report(int percent, std::string_view file);

  private:
    RestoreProgress();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Tests: called after the window has shown each report (screenshots).
void SetRestoreProgressObserverForTest(std::function<void(ui::Window& window, int percent)> observer);

}  // namespace vk
