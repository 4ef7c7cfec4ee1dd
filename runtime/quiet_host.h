// A host that shows nothing and asks nobody, for runs without a user (a scheduled task): every
// message is kept for the run's report instead of being shown, questions get the cautious answer, and
// the ends of the program go to a handler that reports them.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host.h"

namespace vk {

class QuietHost final : public HostServices {
  public:
    // Called by Stop (code -1) and Exit; it must end the process. `text` is the last message kept
    // and what Stop would have shown.
    using EndHandler = std::function<void(std::string_view text, int code)>;
    explicit QuietHost(EndHandler onEnd) : onEnd_(std::move(onEnd)) {}

    // "Caption: text" of each message that would have been shown, oldest first.
    const std::vector<std::string>& Kept() const { return kept_; }

    // Kept; answers OK when it may, else No (an unattended run agrees to nothing it was not told).
    int Message(std::string_view text, std::string_view caption, Icon icon, int buttons,
                int defaultButton) override;
    bool Choose(const ChooserRequest&, std::string&) override { return false; }
    int PopupMenu(std::string_view) override { return 0; }
    void Play(Sound) override {}
    void ShellOpen(std::uintptr_t, std::string_view) override {}
    bool Run(std::string_view, std::string& reason) override {
        reason = "no program is started by a run without a window";
        return false;
    }
    [[noreturn]] void Stop(std::string_view text) override;
    [[noreturn]] void Exit(int code) override;

  private:
    EndHandler onEnd_;
    std::vector<std::string> kept_;
};

}  // namespace vk
