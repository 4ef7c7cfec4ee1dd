// Everything a user sees or that leaves the process goes through one interface, so that tests can
// script the answers and record what was shown. Production implementation: runtime/win32/host_win32.h
// (installed by the program's entry point and by the tests' main); scripted implementation for tests:
// tests/support/scripted_host.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

enum class Icon { None, Stop, Question, Exclamation, Information };
// Message-box buttons, as a sum; also the values returned.
enum Button : int { BUTTON_OK = 1, BUTTON_YES = 2, BUTTON_NO = 4 };
enum class Sound { Stop, Exclamation, Asterisk, Beep };

// File or folder chooser request.
enum ChooserFlags : unsigned {
    CHOOSE_FOLDER = 1,    // select a folder rather than a file
    CHOOSE_LONGNAME = 2,  // return the long form
    CHOOSE_KEEPDIR = 4,   // leave the process's current folder unchanged
};
struct ChooserRequest {
    std::string title;
    std::string start;   // starting folder
    std::string filter;  // "name|pattern"
    unsigned flags = 0;
    std::uintptr_t owner = 0;  // HWND of the owner, 0 for the current window
};

class HostServices {
  public:
    virtual ~HostServices() = default;
    // Text uses '|' as line break. Returns the button pressed (BUTTON_*).
    virtual int Message(std::string_view text, std::string_view caption, Icon icon, int buttons,
                        int defaultButton) = 0;
    // True and the chosen path, or false when cancelled.
    [[nodiscard]] virtual bool Choose(const ChooserRequest& request, std::string& path) = 0;
    // Items separated by '|', shown at the mouse; the 1-based item chosen, 0 when dismissed.
    virtual int PopupMenu(std::string_view items) = 0;
    virtual void Play(Sound sound) = 0;
    // Hands a path to the Windows shell (its default action).
    virtual void ShellOpen(std::uintptr_t owner, std::string_view path) = 0;
    // Starts another program: the command line names the program, perhaps followed by its arguments.
    // Only a program that exists under the name given runs (never one named by a part of a name
    // with blanks). False when it could not be started, with the reason in `reason`.
    [[nodiscard]] virtual bool Run(std::string_view commandLine, std::string& reason) = 0;
    // Ends the program: shows `text` first when it is not blank. Never returns. In tests it ends the
    // scenario under test (the scripted host throws vk::test::ProgramStopped), not the test process.
    [[noreturn]] virtual void Stop(std::string_view text) = 0;
    // Ends the program with an exit code, showing nothing. Never returns (tests: as Stop).
    [[noreturn]] virtual void Exit(int code) = 0;
};

// The host in force: the one installed last; the console stand-in while none is.
HostServices& Host();
// Installs a host (nullptr: none, the console stand-in answers). Returns the previous one.
HostServices* SetHost(HostServices* host);
// Answers every question with its default and prints to the standard error what would have been
// shown; Stop and Exit end the process. Portable, for programs and tests without a window host.
HostServices& ConsoleStandIn();

}  // namespace vk
