#include "runtime/host.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vk {
namespace {

// Answers every question with its default and prints what would have been shown.
class ConsoleHost final : public HostServices {
  public:
    int Message(std::string_view text, std::string_view caption, Icon, int buttons,
                int defaultButton) override {
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        // The default counts only if it is among the buttons offered: with Yes and No (6), a
        // default of No (4) is returned, while a default of OK (1) falls through to Yes.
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
    bool Run(std::string_view, std::string& reason) override {
        reason = "Programs cannot be started here";
        return false;
    }
    [[noreturn]] void Stop(std::string_view text) override {
        if (!text.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        std::exit(1);
    }
    [[noreturn]] void Exit(int code) override { std::exit(code); }
};

// Not owned: nothing here deletes it, so an installed host must outlive its time in force.
HostServices* g_installed = nullptr;

}  // namespace

HostServices& ConsoleStandIn() {
    // Built on the first call, so it can be used even while other files' statics are being set up.
    static ConsoleHost host;
    return host;
}

HostServices& Host() {
    return g_installed != nullptr ? *g_installed : ConsoleStandIn();
}

HostServices* SetHost(HostServices* host) {
    HostServices* previous = g_installed;
    g_installed = host;
    return previous;
}

}  // namespace vk
