// A host for tests: answers message boxes, choosers and popup menus from a script, in turn, and
// records everything the code under test showed or started. Stop and Exit throw ProgramStopped so a
// stop ends the scenario under test, not the test process.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host.h"

namespace vk::test {

// Thrown by ScriptedHost::Stop (code 1) and ScriptedHost::Exit (the code given).
struct ProgramStopped {
    std::string text;
    int code = 0;
};

// Thrown when the code under test does something the script cannot answer (a scripted button that
// the message box does not offer, an answer of the wrong kind next in the queue).
struct ScriptError : std::logic_error {
    using std::logic_error::logic_error;
};

struct ShownMessage {
    std::string text;  // as given, '|' still in it
    std::string caption;
    Icon icon = Icon::None;
    int buttons = 0;
    int defaultButton = 0;
    int answer = 0;  // the button the script pressed
};

struct ShownMenu {
    std::string items;
    int answer = 0;
};

struct ShellOpenCall {
    std::uintptr_t owner = 0;
    std::string path;
};

class ScriptedHost : public HostServices {
  public:
    // Script: answers taken in order, each by the next call of its kind.
    ScriptedHost& AnswerMessage(int button);
    ScriptedHost& AnswerChooser(std::string path);  // the user picks this path
    ScriptedHost& CancelChooser();
    ScriptedHost& AnswerMenu(int item);  // 0 = dismissed
    // Called when a message box is shown, before the answer is taken (a test may act at that moment,
    // e.g. take a screenshot or change a file). Return a button to answer with it instead of the queue.
    std::function<std::optional<int>(const ShownMessage&)> onMessage;
    // What Run reports, and the reason it gives when it fails.
    bool runSucceeds = true;
    std::string runFailure = "The system cannot find the file specified";

    // What was shown or done, in order.
    std::vector<ShownMessage> messages;
    std::vector<ChooserRequest> chooserRequests;
    std::vector<ShownMenu> menus;
    std::vector<Sound> sounds;
    std::vector<ShellOpenCall> shellOpens;
    std::vector<std::string> runs;
    std::vector<std::string> stops;  // texts given to Stop
    std::vector<int> exits;          // codes given to Exit

    // Answers still queued (a test may assert that the scenario used them all).
    std::size_t PendingMessageAnswers() const { return messageAnswers_.size(); }
    std::size_t PendingChooserAnswers() const { return chooserAnswers_.size(); }
    std::size_t PendingMenuAnswers() const { return menuAnswers_.size(); }
    // The last message shown; ScriptError when none was.
    const ShownMessage& LastMessage() const;

    // With an empty queue: the default button (or the first button offered), cancel, dismissed.
    int Message(std::string_view text, std::string_view caption, Icon icon, int buttons,
                int defaultButton) override;
    bool Choose(const ChooserRequest& request, std::string& path) override;
    int PopupMenu(std::string_view items) override;
    void Play(Sound sound) override;
    void ShellOpen(std::uintptr_t owner, std::string_view path) override;
    bool Run(std::string_view commandLine, std::string& reason) override;
    [[noreturn]] void Stop(std::string_view text) override;
    [[noreturn]] void Exit(int code) override;

  private:
    std::deque<int> messageAnswers_;
    std::deque<std::optional<std::string>> chooserAnswers_;
    std::deque<int> menuAnswers_;
};

// The button a message box answers with when the user just presses Enter.
int DefaultAnswer(int buttons, int defaultButton);

// Installs a host for the lifetime of the object and puts the previous one back.
class ScopedHost {
  public:
    explicit ScopedHost(HostServices& host) : previous_(SetHost(&host)) {}
    ~ScopedHost() { SetHost(previous_); }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

  private:
    HostServices* previous_;
};

// A scripted host that is installed while it lives: the usual way for a test to get one.
class ScopedScriptedHost : public ScriptedHost {
  public:
    ScopedScriptedHost() : scope_(*this) {}

  private:
    ScopedHost scope_;
};

}  // namespace vk::test
