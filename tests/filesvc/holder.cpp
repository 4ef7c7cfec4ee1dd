/*
 * Runs a helper process that keeps a table or file open for a test. Hold() starts it with two
 * pipes: the helper's first output line tells the test whether the open worked, and its standard
 * input stays open as long as the test wants the file held. Release() ends it by closing that
 * input, Kill() by terminating it; both leave the object ready for another Hold().
 */
#include "holder.h"

#include <windows.h>

namespace vk::test {

std::string TestExecutableFolder() {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/") + 1);
}

namespace {

// Beside the running test, else where the build put it (tests of other folders use it too).
std::string HoldFileExe() {
    std::string beside = TestExecutableFolder() + "hold_file.exe";
    if (GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES) return beside;
    std::string built = VK_HOLD_FILE_EXE;
    if (!built.empty() && built[0] == '/') built = "Z:" + built;  // a host path, seen through Wine's Z: drive
    for (char& c : built)
        if (c == '/') c = '\\';
    return built;
}

}  // namespace

FileHolder::~FileHolder() {
    Release();
}

std::string FileHolder::Hold(const std::string& name, int mode, bool lock) {
    Release();
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE inRead, inWrite, outRead, outWrite;
    if (!CreatePipe(&inRead, &inWrite, &sa, 0)) return "error pipe";
    if (!CreatePipe(&outRead, &outWrite, &sa, 0)) {
        CloseHandle(inRead);
        CloseHandle(inWrite);
        return "error pipe";
    }
    // The child must not inherit the test's own ends. With a copy of inWrite in the child, closing
    // ours would never end its input and Release() would wait in vain.
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    char modeText[8];
    wsprintfA(modeText, "%x", mode);
    // Appended piece by piece: joining with + trips GCC 12's false -Wrestrict (GCC bug 105651).
    std::string command = "\"";
    command.append(HoldFileExe()).append("\" \"").append(name).append("\" ").append(modeText);
    if (lock) command += " lock";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = outWrite;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // With outWrite still open here, the read below would never see the end of the pipe if the
    // child died before printing a line.
    CloseHandle(inRead);
    CloseHandle(outWrite);
    if (!started) {
        CloseHandle(inWrite);
        CloseHandle(outRead);
        return "error start";
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    input_ = inWrite;
    std::string line;
    char c;
    DWORD got = 0;
    while (ReadFile(outRead, &c, 1, &got, nullptr) && got == 1 && c != '\n') line += c;
    CloseHandle(outRead);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line != "ready") Release();
    return line;
}

void FileHolder::Release() {
    if (input_) {
        CloseHandle(static_cast<HANDLE>(input_));
        input_ = nullptr;
    }
    if (process_) {
        // A holder that has not ended after 20 seconds is terminated, so a test does not wait for
        // it forever.
        if (WaitForSingleObject(static_cast<HANDLE>(process_), 20000) != WAIT_OBJECT_0)
            TerminateProcess(static_cast<HANDLE>(process_), 3);
        CloseHandle(static_cast<HANDLE>(process_));
        process_ = nullptr;
    }
}

void FileHolder::Kill() {
    if (process_) {
        // Terminated before its input closes; the other order would give the holder time to close
        // the table normally.
        TerminateProcess(static_cast<HANDLE>(process_), 9);
        WaitForSingleObject(static_cast<HANDLE>(process_), 20000);
        CloseHandle(static_cast<HANDLE>(process_));
        process_ = nullptr;
    }
    if (input_) {
        CloseHandle(static_cast<HANDLE>(input_));
        input_ = nullptr;
    }
}

}  // namespace vk::test
