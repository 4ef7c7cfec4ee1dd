/*
 * Replaces the table of zip-writing functions with captureless lambdas that record each call in
 * the live FakeZipWriter and, where it has a result field for the call, answer with that. The
 * lambdas reach that object through g_fake, which its constructor sets and its destructor clears,
 * so one fake may live at a time. ScopedIniFile swaps GLO.INIFILE for the length of a scope in the
 * same way, and the two folder helpers write and list the files a test checks.
 */
#include "tests/backup/backup_test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/state.h"
#include "runtime/win32/services.h"

namespace vk::test {

namespace {

FakeZipWriter* g_fake = nullptr;

void Record(ZipCall call) {
    g_fake->calls.push_back(std::move(call));
}

const ZipWriterCalls kFakeCalls = {
    [] {
        Record({"reset", {}, {}});
    },
    [](const char* spec) {
        Record({"include", spec, {}});
        return g_fake->includeResult;
    },
    [](const char* password) {
        Record({"password", password, {}});
        return 1;
    },
    [](ZipEncryption method) {
        Record({"encryption", {}, {static_cast<int>(method)}});
        return 1;
    },
    [](std::uintptr_t hwnd) {
        Record({"init", {}, {}});
        g_fake->progressWindow = reinterpret_cast<HWND>(hwnd);
        return g_fake->initResult;
    },
    [](const char* zipPath, int a, int b, int options) {
        Record({"execute", zipPath, {a, b, options}});
        // The call is recorded first, so the hook receives its own entry; that reference goes
        // stale if the hook causes another call to be recorded.
        if (g_fake->duringExecute) g_fake->duringExecute(g_fake->calls.back());
        return g_fake->executeResult;
    },
};

}  // namespace

FakeZipWriter::FakeZipWriter() : previous_(SetZipWriterForTest(&kFakeCalls)) {
    g_fake = this;
}
FakeZipWriter::~FakeZipWriter() {
    SetZipWriterForTest(previous_);
    g_fake = nullptr;
}

std::vector<std::string> FakeZipWriter::Names() const {
    std::vector<std::string> names;
    for (const ZipCall& c : calls) names.push_back(c.name);
    return names;
}

const ZipCall* FakeZipWriter::Find(const std::string& name) const {
    for (const ZipCall& c : calls) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

ScopedIniFile::ScopedIniFile()
    : name_("VKBACKUPTEST" + std::to_string(GetCurrentProcessId()) + ".INI"), previous_(GLO.INIFILE) {
    GLO.INIFILE = name_;
}

ScopedIniFile::~ScopedIniFile() {
    GLO.INIFILE = previous_;
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, name_.c_str());  // flush the profile cache
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    // The profile functions place a file named without a path in the Windows folder, so it is
    // deleted there.
    DeleteFileA((std::string(windows) + "\\" + name_).c_str());
}

std::string ScopedIniFile::Get(const std::string& key) const {
    return GetIni("Copy Data Files", key, "", name_);
}

bool WriteAt(const std::string& folder, const std::string& relative, const std::string& contents) {
    std::string rel = relative;
    for (char& c : rel) c = c == '/' ? '\\' : c;
    std::filesystem::path p = std::filesystem::path(folder) / rel;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << contents;
    // Flushing first lets a late write error, or a folder that could not be made, show in the
    // result.
    return static_cast<bool>(out.flush());
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<FFRecord> list;
    Directory(list, folder + "\\*.*", 0);
    std::vector<std::string> names;
    for (const FFRecord& f : list) names.push_back(f.FILENAME);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vk::test
