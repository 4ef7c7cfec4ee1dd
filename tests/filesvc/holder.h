// Starts hold_file.exe (target hold_file; link vk_test_holder) so that a second process holds a table or file
// open: Hold() returns once the holder reports it holds it; Release() closes its standard input
// and waits for it to end; Kill() ends it abruptly, as a crash would.
#pragma once
#include <string>

namespace vk::test {

class FileHolder {
  public:
    FileHolder() = default;
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    // `name` as hold_file takes it ("DATA\\Diary.wld\\!DIARY" or a file path), relative to the
    // current folder; `mode` an open mode. The holder's first line: "ready", or "error <code>".
    std::string Hold(const std::string& name, int mode, bool lock = false);
    void Release();
    void Kill();
    bool Running() const { return process_ != nullptr; }

  private:
    void* process_ = nullptr;
    void* input_ = nullptr;  // write end of the holder's standard input
};

// The folder of the running test executable, with a trailing '\'.
std::string TestExecutableFolder();

}  // namespace vk::test
