// The native stand-in for the production host, so that portable code and its tests link without
// Win32. It answers every question with its default and prints what would have been shown.
#if !defined(_WIN32)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/host.h"

namespace vk {
namespace {

class ConsoleHost final : public HostServices {
  public:
    int Message(std::string_view text, std::string_view caption, Icon, int buttons,
                int defaultButton) override {
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        if (defaultButton != 0 && (buttons & defaultButton) != 0) return defaultButton;
        if ((buttons & BUTTON_OK) != 0 || buttons == 0) return BUTTON_OK;
        return (buttons & BUTTON_YES) != 0 ? BUTTON_YES : BUTTON_NO;
    }
    bool Choose(const ChooserRequest&, std::string&) override { return false; }
    int PopupMenu(std::string_view) override { return 0; }
    void Play(Sound) override {}
    void ShellOpen(std::uintptr_t, std::string_view path) override {
        std::fprintf(stderr, "open: %.*s\n", static_cast<int>(path.size()), path.data());
    }
    bool Run(std::string_view) override { return false; }
    [[noreturn]] void Stop(std::string_view text) override {
        if (!text.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        std::exit(1);
    }
    [[noreturn]] void Exit(int code) override { std::exit(code); }
};

}  // namespace

HostServices& DefaultHost() {
    static ConsoleHost host;
    return host;
}

}  // namespace vk
#endif
