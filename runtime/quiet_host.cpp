#include "runtime/quiet_host.h"

#include <cstdlib>

namespace vk {

int QuietHost::Message(std::string_view text, std::string_view caption, Icon, int buttons, int) {
    std::string line(caption);
    if (!line.empty()) line += ": ";
    line += text;
    kept_.push_back(std::move(line));
    if ((buttons & BUTTON_NO) != 0) return BUTTON_NO;
    return (buttons & BUTTON_OK) != 0 || buttons == 0 ? BUTTON_OK : BUTTON_YES;
}

void QuietHost::Stop(std::string_view text) {
    // A stop's own text is often short ("Disk Error"): the message shown before it tells the rest.
    std::string shown = kept_.empty() ? std::string() : kept_.back();
    if (!text.empty()) {
        if (!shown.empty()) shown += "|";
        shown += text;
    }
    if (onEnd_) onEnd_(shown, -1);
    std::abort();
}

void QuietHost::Exit(int code) {
    if (onEnd_) onEnd_(kept_.empty() ? std::string() : kept_.back(), code);
    std::abort();
}

}  // namespace vk
