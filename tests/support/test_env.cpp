/*
 * Changes process-wide state for the length of a scope and puts it back. ScopedEnv remembers the
 * old value of a variable, or its absence, before writing the new one. ScopedCommandLine keeps a
 * stack, so an inner scope gives way to the outer one's parameters when it ends. Both expect
 * scopes to end in the reverse order of their start.
 */
#include "tests/support/test_env.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include "runtime/win32/services.h"
#endif

namespace fs = std::filesystem;

namespace vk::test {

std::optional<std::string> ReadEnv(const std::string& name) {
#if defined(_WIN32)
    // A result of 0 can mean absent or empty, and only the error code tells them apart, so an old
    // code is cleared first.
    SetLastError(0);
    DWORD n = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    // The first call counts the closing null and the second does not: for "abc" they give 4 and 3,
    // and the resize drops the extra character.
    std::string value(n, '\0');
    n = GetEnvironmentVariableA(name.c_str(), value.data(), n);
    value.resize(n);
    return value;
#else
    const char* v = std::getenv(name.c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
#endif
}

void WriteEnv(const std::string& name, const std::optional<std::string>& value) {
#if defined(_WIN32)
    SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
#else
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
#endif
}

// Reads through name_, since the parameter has already been moved from. The old value has to be
// taken before the body overwrites it.
ScopedEnv::ScopedEnv(Raw, std::string name, std::optional<std::string> value)
    : name_(std::move(name)), previous_(ReadEnv(name_)) {
    WriteEnv(name_, value);
}

ScopedEnv::ScopedEnv(std::string name, std::string_view value)
    : ScopedEnv(Raw{}, std::move(name), std::optional<std::string>(std::string(value))) {}

ScopedEnv ScopedEnv::Unset(std::string name) {
    return ScopedEnv(Raw{}, std::move(name), std::nullopt);
}

ScopedEnv::ScopedEnv(ScopedEnv&& other) noexcept
    : name_(std::move(other.name_)), previous_(std::move(other.previous_)), active_(other.active_) {
    // Only one object may restore the variable; otherwise the moved-from one would undo the change
    // too early.
    other.active_ = false;
}

ScopedEnv::~ScopedEnv() {
    // If the variable was absent before, previous_ holds nothing and WriteEnv removes it.
    if (active_) WriteEnv(name_, previous_);
}

#if defined(_WIN32)
namespace {
std::vector<std::string>& CommandLineStack() {
    static std::vector<std::string> stack;
    return stack;
}
// A blank line, not an empty one: empty means "the process's own command line".
void Apply(const std::string& parameters) {
    SetCommandLineForTest(parameters.empty() ? " " : parameters);
}
}  // namespace

ScopedCommandLine::ScopedCommandLine(std::string_view parameters) {
    CommandLineStack().emplace_back(parameters);
    Apply(CommandLineStack().back());
}

ScopedCommandLine::~ScopedCommandLine() {
    CommandLineStack().pop_back();
    if (CommandLineStack().empty()) {
        // With no scope left, the empty text hands control back to the process's real command
        // line.
        SetCommandLineForTest({});
    } else {
        Apply(CommandLineStack().back());
    }
}
#endif

std::string ArtifactPath(std::string_view name) {
    std::error_code ec;
    fs::path folder;
    if (auto v = ReadEnv("VK_ARTIFACTS"); v && !v->empty()) {
        std::string dir = *v;
#if defined(_WIN32)
        // Under Wine the variable holds the Unix path of the build tree; drive Z: is the Unix root.
        if (dir.front() == '/') dir = "Z:" + dir;
#endif
        folder = fs::path(dir);
    } else {
        folder = fs::temp_directory_path(ec) / "vk-artifacts";
    }
    // A failure is not reported here; it shows when the caller tries to write to the path.
    fs::create_directories(folder, ec);
    return (folder / fs::path(std::string(name))).make_preferred().string();
}

}  // namespace vk::test
