// Helpers that let a test set what the code under test reads from its surroundings: environment
// variables, the command line, and where test artefacts (screenshots) go. Each is undone when the
// helper object goes away.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::test {

// Sets (or, with Unset, removes) an environment variable of this process and restores it afterwards.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::string_view value);
    static ScopedEnv Unset(std::string name);
    ~ScopedEnv();
    ScopedEnv(ScopedEnv&& other) noexcept;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ScopedEnv& operator=(ScopedEnv&&) = delete;

  private:
    struct Raw {};
    ScopedEnv(Raw, std::string name, std::optional<std::string> value);
    std::string name_;
    std::optional<std::string> previous_;
    bool active_ = true;
};

// The variable's value, or nullopt when it is not set.
std::optional<std::string> ReadEnv(const std::string& name);
// Sets the variable, or removes it for nullopt.
void WriteEnv(const std::string& name, const std::optional<std::string>& value);

#if defined(_WIN32)
// The parameters that vk::Command() parses while the object lives ("Password=x CHAIN=y.exe", without
// the program's name); nested helpers restore in turn.
class ScopedCommandLine {
  public:
    explicit ScopedCommandLine(std::string_view parameters);
    ~ScopedCommandLine();
    ScopedCommandLine(const ScopedCommandLine&) = delete;
    ScopedCommandLine& operator=(const ScopedCommandLine&) = delete;
};
#endif

// Where a test puts a file it leaves for people to look at: $VK_ARTIFACTS/name (the folder is
// created), or a folder "vk-artifacts" under the temporary folder when VK_ARTIFACTS is not set.
std::string ArtifactPath(std::string_view name);

}  // namespace vk::test
