// A recording stand-in for the zip-writing calls, and the settings file of one test.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "backup/zip_calls.h"

namespace vk::test {

struct ZipCall {
    std::string name;  // "reset", "include", "password", "encryption", "init", "execute"
    std::string text;  // include spec, password, zip path
    std::vector<int> numbers;
};

// Installed while it lives; records every call in order and answers from its fields.
class FakeZipWriter {
  public:
    FakeZipWriter();
    ~FakeZipWriter();
    FakeZipWriter(const FakeZipWriter&) = delete;
    FakeZipWriter& operator=(const FakeZipWriter&) = delete;

    int includeResult = 1;
    int initResult = 1;
    int executeResult = 1;
    // Runs inside the write call (the progress window is up, the current folder is the staging one).
    std::function<void(const ZipCall&)> duringExecute;

    std::vector<ZipCall> calls;
    HWND progressWindow = nullptr;  // the handle given to init
    std::vector<std::string> Names() const;
    const ZipCall* Find(const std::string& name) const;

  private:
    const ZipWriterCalls* previous_;
};

// A settings file of its own in the Windows folder, named in GLO.INIFILE, removed afterwards.
class ScopedIniFile {
  public:
    ScopedIniFile();
    ~ScopedIniFile();
    ScopedIniFile(const ScopedIniFile&) = delete;
    ScopedIniFile& operator=(const ScopedIniFile&) = delete;
    std::string Get(const std::string& key) const;
    const std::string& Name() const { return name_; }

  private:
    std::string name_;
    std::string previous_;
};

// Writes a file below `folder` (sub-folders made as needed); false on failure.
bool WriteAt(const std::string& folder, const std::string& relative, const std::string& contents);

// The plain file names of a folder, sorted ("*.*"; sub-folders left out).
std::vector<std::string> FilesIn(const std::string& folder);

}  // namespace vk::test
