// Start-up of programs to their first frame, against a bare Win32 window, under Wine or Windows:
// starts each program in turns, polls every millisecond for its visible top-level window ("shown")
// and then waits until the program first waits for input with nothing left to paint ("ready": the
// first frame drawn), closes it through its close box (answering its closing message box with OK)
// and waits for the process to end. Prints medians and the ratio of each program against the bare
// window from the same run (two builds of the program side by side give a before and after).
//   vk_bench_startup.exe RUNS FOLDER BARE.exe PROGRAM.exe [PROGRAM.exe...]
// With VAULTKIT_STARTUP_TRACE=FILE the moments of each start are added to FILE in milliseconds of the
// performance counter (the clock a traced program writes its own moments with).
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/win32/wide.h"

namespace {

using vk::base::win::Utf8;

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Find {
    DWORD pid;
    bool dialog;  // a message box (#32770) instead of the main window
    HWND found;
};

BOOL CALLBACK Visit(HWND hwnd, LPARAM l) {
    auto* f = reinterpret_cast<Find*>(l);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != f->pid || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    const bool dialog = std::wstring(cls) == L"#32770";
    if (dialog != f->dialog || GetWindowTextLengthW(hwnd) == 0) return TRUE;
    f->found = hwnd;
    return FALSE;
}

HWND TopLevel(DWORD pid, bool dialog) {
    Find f{pid, dialog, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

void Mark(const std::string& what, double at) {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"VAULTKIT_STARTUP_TRACE", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    if (FILE* f = _wfopen(path, L"a")) {
        std::fprintf(f, "%.3f probe %s\n", at * 1000, what.c_str());
        std::fclose(f);
    }
}

struct Run {
    double shown = -1, ready = -1;
};

// One start of `program` in `folder`; false when it did not come up or did not end.
bool StartOnce(const std::wstring& folder, const std::wstring& program, Run& run) {
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const double t0 = Now();
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &si, &pi))
        return false;
    HWND main = nullptr;
    while (!main && Now() - t0 < 30) {
        main = TopLevel(pi.dwProcessId, false);
        if (!main) Sleep(1);
    }
    Mark("start " + Utf8(program), t0);
    if (main) {
        run.shown = Now() - t0;
        Mark("shown", t0 + run.shown);
        if (WaitForInputIdle(pi.hProcess, 30000) == 0) {
            run.ready = Now() - t0;
            Mark("ready", t0 + run.ready);
        }
        PostMessageW(main, WM_CLOSE, 0, 0);
    }
    // The program's closing message box, when it shows one, is answered with OK.
    while (WaitForSingleObject(pi.hProcess, 5) == WAIT_TIMEOUT) {
        if (Now() - t0 > 60) {
            TerminateProcess(pi.hProcess, 1);
            break;
        }
        if (HWND box = TopLevel(pi.dwProcessId, true)) PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return main && run.ready >= 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[(v.size() - 1) / 2];
}

}  // namespace

// The arguments as the system holds them (wide): folders and programs may have any names.
int main() {
    SetConsoleOutputCP(CP_UTF8);
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 5) {
        if (argv) LocalFree(argv);
        std::fprintf(stderr, "usage: vk_bench_startup RUNS FOLDER BARE.exe PROGRAM.exe [PROGRAM.exe...]\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[1]));
    const std::wstring folder = argv[2];
    const std::vector<std::wstring> programs(argv + 3, argv + argc);  // the bare window first
    LocalFree(argv);
    const std::size_t n = programs.size();
    std::vector<std::vector<double>> shown(n), ready(n);
    // One start of each not counted (the files in the cache), then all in turns, in an order that
    // turns round each run.
    for (const std::wstring& p : programs) {
        Run warm;
        if (!StartOnce(folder, p, warm)) {
            std::fprintf(stderr, "%s did not show its window\n", Utf8(p).c_str());
            return 1;
        }
    }
    for (int r = 0; r < runs; ++r) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = (i + static_cast<std::size_t>(r)) % n;
            Run run;
            if (!StartOnce(folder, programs[k], run)) {
                std::fprintf(stderr, "run %d: %s did not come up or end\n", r + 1, Utf8(programs[k]).c_str());
                return 1;
            }
            shown[k].push_back(run.shown * 1000);
            ready[k].push_back(run.ready * 1000);
        }
    }
    std::printf("medians of %d runs each, in turns; ratios against the bare window %s\n", runs,
                Utf8(programs[0]).c_str());
    std::printf("  bare window: shown %.1f ms, first frame drawn %.1f ms\n", Median(shown[0]),
                Median(ready[0]));
    for (std::size_t k = 1; k < n; ++k)
        std::printf("  %s: shown %.1f ms (%.2fx), first frame drawn %.1f ms (%.2fx)\n",
                    Utf8(programs[k]).c_str(), Median(shown[k]), Median(shown[k]) / Median(shown[0]),
                    Median(ready[k]), Median(ready[k]) / Median(ready[0]));
    return 0;
}
