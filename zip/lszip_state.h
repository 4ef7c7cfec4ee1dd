// The state behind the LSZIP_ calls (one struct, cleared by LSZIP_RESET) and the platform hook.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/secret.h"
#include "zip/writer.h"

namespace vkzip::lszip {

struct State {
    std::vector<std::string> patterns;
    vk::base::SecretText password;
    Protection protection = Protection::Aes256;
    unsigned threads = 0;
    void* window = nullptr;  // HWND on Windows
    unsigned percentMessage = 0;
    unsigned nameMessage = 0;
};

State& TheState();
void Clear(State& s);

// Sends the progress messages to the window of LSZIP_INIT, if any.
void Notify(const State& s, int percent, std::string_view member, bool newMember);

}  // namespace vkzip::lszip
