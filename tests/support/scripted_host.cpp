/*
 * Stands in for the user and the system while a test runs. Each call takes the next answer from
 * the queue of its kind, falls back to a default when the queue is empty, and leaves a record in a
 * public list. Calls that end the program, or that the script cannot answer, leave by an
 * exception, after recording.
 */
#include "tests/support/scripted_host.h"

#include <utility>

namespace vk::test {

int DefaultAnswer(int buttons, int defaultButton) {
    // The default counts only if the box really offers it; otherwise the first offered of OK, Yes
    // and No is taken.
    if (defaultButton != 0 && (buttons & defaultButton) == defaultButton) return defaultButton;
    for (int b : {BUTTON_OK, BUTTON_YES, BUTTON_NO}) {
        if ((buttons & b) != 0) return b;
    }
    return BUTTON_OK;  // a box with no buttons given shows OK
}

ScriptedHost& ScriptedHost::AnswerMessage(int button) {
    messageAnswers_.push_back(button);
    return *this;
}

ScriptedHost& ScriptedHost::AnswerChooser(std::string path) {
    chooserAnswers_.emplace_back(std::move(path));
    return *this;
}

ScriptedHost& ScriptedHost::CancelChooser() {
    chooserAnswers_.emplace_back(std::nullopt);
    return *this;
}

ScriptedHost& ScriptedHost::AnswerMenu(int item) {
    menuAnswers_.push_back(item);
    return *this;
}

const ShownMessage& ScriptedHost::LastMessage() const {
    if (messages.empty()) throw ScriptError("no message box was shown");
    return messages.back();
}

int ScriptedHost::Message(std::string_view text, std::string_view caption, Icon icon, int buttons,
                          int defaultButton) {
    ShownMessage shown{std::string(text), std::string(caption), icon, buttons, defaultButton, 0};
    std::optional<int> answer;
    // The callback comes first. If it returns a button, the queue is left untouched for the next
    // box; if it returns nothing, the queue and then the default decide.
    if (onMessage) answer = onMessage(shown);
    if (!answer && !messageAnswers_.empty()) {
        answer = messageAnswers_.front();
        messageAnswers_.pop_front();
    }
    shown.answer = answer ? *answer : DefaultAnswer(buttons, defaultButton);
    const int offered = buttons == 0 ? BUTTON_OK : buttons;
    // The answer must be exactly one button. A combination such as Yes and No together would pass
    // the mask test below, so it is ruled out here.
    const bool valid = shown.answer == BUTTON_OK || shown.answer == BUTTON_YES || shown.answer == BUTTON_NO;
    // Recorded before the check, so a test can still look at the box after a ScriptError.
    messages.push_back(shown);
    if (!valid || (offered & shown.answer) == 0) {
        throw ScriptError("scripted button " + std::to_string(shown.answer) + " is not offered by \"" +
                          shown.caption + "\": " + shown.text);
    }
    return shown.answer;
}

bool ScriptedHost::Choose(const ChooserRequest& request, std::string& path) {
    chooserRequests.push_back(request);
    if (chooserAnswers_.empty()) return false;
    std::optional<std::string> answer = std::move(chooserAnswers_.front());
    chooserAnswers_.pop_front();
    // A queued nullopt is a cancelled chooser. The caller's path stays as it was, just as with an
    // empty queue.
    if (!answer) return false;
    path = std::move(*answer);
    return true;
}

int ScriptedHost::PopupMenu(std::string_view items) {
    int answer = 0;
    if (!menuAnswers_.empty()) {
        answer = menuAnswers_.front();
        menuAnswers_.pop_front();
    }
    menus.push_back({std::string(items), answer});
    return answer;
}

void ScriptedHost::Play(Sound sound) {
    sounds.push_back(sound);
}

void ScriptedHost::ShellOpen(std::uintptr_t owner, std::string_view path) {
    shellOpens.push_back({owner, std::string(path)});
}

bool ScriptedHost::Run(std::string_view commandLine, std::string& reason) {
    runs.emplace_back(commandLine);
    // The reason is written only on failure; after a success the caller's string is unchanged.
    if (!runSucceeds) reason = runFailure;
    return runSucceeds;
}

void ScriptedHost::Stop(std::string_view text) {
    stops.emplace_back(text);
    throw ProgramStopped{std::string(text), 1};
}

void ScriptedHost::Exit(int code) {
    exits.push_back(code);
    throw ProgramStopped{{}, code};
}

}  // namespace vk::test
