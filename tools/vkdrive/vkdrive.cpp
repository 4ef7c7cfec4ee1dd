// vkdrive: drives the program's windows from shell scripts, one command per invocation, as a user
// would: start it, wait for a window, press buttons, pick menu items, read texts, answer message
// boxes, take screenshots, wait for the exit code. See docs/ui-driver.md.
//
// Unicode end to end: the arguments are read as wide text and carried as UTF-8, window texts are read
// and written with the wide messages, and what it prints is UTF-8.
//
// Exit status: 0 done (or the condition holds), 1 the condition failed or timed out (a message on
// stderr says what was missing), 2 bad usage.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "runtime/win32/screenshot.h"
#include "tools/testkit/input.h"
#include "tools/testkit/look.h"

namespace {

// Runs one command against the windows of other processes and ends: the wide command line becomes
// UTF-8 arguments, the command's name picks a function, and what that function returns is the exit
// status. Most commands find a top-level window by caption, then a control under it, polling until
// it turns up or the time is up, and then act on it with window messages or with real input from
// the testkit. Sent messages carry a timeout, so that a hung program does not hang the script;
// clicks are posted, since what they open may stay open across several runs. No window handle
// outlives a run, so each command looks its window up afresh. Results go to stdout and reasons for
// failure to stderr.
constexpr DWORD kPollMs = 100;
// In seconds, for the waiting commands when the script gives no time of its own; no-msgbox and
// screenshot have shorter ones.
constexpr double kDefaultTimeout = 20.0;
// The longest wait for the answer to one message. With SMTO_ABORTIFHUNG the call comes back sooner
// when the system already holds the receiving thread for hung.
constexpr UINT kMessageTimeoutMs = 5000;
// The number of the control that holds a message box's text. IsMessageBox also uses its presence
// to tell a message box from other dialogs of the same class.
constexpr int kMessageBoxTextId = 0xFFFF;

// Converts in two calls, the first for the length and the second for the text. The byte count is
// passed, so no terminator is counted: the two bytes of "é" give n = 1. Empty input is answered
// beforehand because the system call treats a length of 0 as an error; a failed conversion gives
// an empty string.
std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// The way back, in the same two steps; the single wide unit of "€" gives n = 3. The last two
// arguments must stay null, as the call fails for CP_UTF8 when they are set.
std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
    return text;
}

// Goes through the wide open call, because a narrow one would read the UTF-8 path in the process's
// own code page. Gives null on failure, which callers must test for.
FILE* OpenFile(const std::string& path, const wchar_t* mode) {
    return _wfopen(Wide(path).c_str(), mode);
}

// Returns the status as well as printing, so that a command can end with "return Fail(...)".
// Locate ignores the value and passes on false instead.
int Fail(const std::string& what) {
    std::fprintf(stderr, "vkdrive: %s\n", what.c_str());
    return 1;
}

int Usage(const std::string& what) {
    std::fprintf(stderr, "vkdrive: %s (vkdrive help lists the commands)\n", what.c_str());
    return 2;
}

// The buffer starts zeroed, so a window that has gone in the meantime gives an empty name, which
// equals none of the classes compared here.
std::string ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return Utf8(name);
}

// The text of a window of any process: WM_GETTEXT is carried across processes.
std::string TextOf(HWND hwnd) {
    // The length is asked for first to size the buffer. A window that does not answer either
    // message in time gives an empty text, which a caller cannot tell from a window without text.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length))
        return {};
    // One more than the length, for the terminator that WM_GETTEXT writes and counts in the size
    // it is given: "OK" has length 2 and needs a buffer of 3.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, kMessageTimeoutMs, &copied))
        return {};
    // The text may change between the two messages, so the count really copied decides, capped at
    // the length first reported. This also drops the terminator.
    text.resize(std::min<std::size_t>(copied, length));
    return Utf8(text);
}

// Line breaks written as '|', as the program's messages are written.
std::string OneLine(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // A "\r\n" pair is one break, so its second half is skipped: "a\r\nb" becomes "a|b",
            // while "a\n\nb" becomes "a||b".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += '|';
        } else if (text[i] == '\n') {
            out += '|';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Button and menu texts compared as a user reads them: without '&' and case.
std::string Plain(const std::string& text) {
    // Both sides of a comparison must pass through here: "&Save" and "save" then meet as "save". A
    // tab is dropped but the shortcut after it stays, so "&Open\tCtrl+O" becomes "openctrl+o".
    // Trailing blanks go as well.
    std::string out;
    for (char c : text) {
        if (c == '&' || c == '\t') continue;
        // The cast keeps bytes above 127 from reaching tolower as negative numbers, for which its
        // behaviour is undefined. In the C locale, in which a program starts, those bytes come
        // back unchanged, so letters beyond ASCII must be given in the right case.
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A caption pattern: exact, or a prefix when it ends in '*'.
bool CaptionMatches(const std::string& caption, const std::string& pattern) {
    // For "Save*" the first 4 characters of the caption are compared with "Save", so "Save as"
    // matches and "Sav" does not. A lone "*" compares nothing and matches every caption. Unlike in
    // Plain, case counts here.
    if (!pattern.empty() && pattern.back() == '*')
        return caption.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return caption == pattern;
}

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
    // The parameter is the vector to fill, which lives in the caller until the enumeration
    // returns. TRUE keeps the enumeration going.
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// EnumChildWindows goes down through children of children too, so a control nested in a page or a
// group box is in the list.
std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> windows;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Keeps the finders from returning a window that belongs to this process itself.
bool IsOwnProcess(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid == GetCurrentProcessId();
}

// A top-level window's caption as the system keeps it: no message is sent, so a window whose thread
// is busy (the progress window while it writes) is found too.
std::string CaptionOf(HWND hwnd) {
    wchar_t text[512] = {};
    // A longer caption is cut at 511 characters, so it can then be matched by a prefix but not by
    // its full text.
    GetWindowTextW(hwnd, text, 512);
    return Utf8(text);
}

// Looks once and does not wait; callers wrap it in WaitFor. When several visible windows match,
// the first one enumerated is taken.
HWND FindTopLevel(const std::string& caption) {
    for (HWND hwnd : TopLevelWindows()) {
        if (!IsWindowVisible(hwnd) || IsOwnProcess(hwnd)) continue;
        if (CaptionMatches(CaptionOf(hwnd), caption)) return hwnd;
    }
    return nullptr;
}

bool IsMessageBox(HWND hwnd) {
    // "#32770" is the class of standard dialogs in general, so the class alone would also accept
    // the program's own dialogs; the text control checked next narrows it down.
    if (!IsWindowVisible(hwnd) || ClassOf(hwnd) != "#32770" || IsOwnProcess(hwnd)) return false;
    return GetDlgItem(hwnd, kMessageBoxTextId) != nullptr;
}

HWND FindMessageBox() {
    for (HWND hwnd : TopLevelWindows())
        if (IsMessageBox(hwnd)) return hwnd;
    return nullptr;
}

// "#32768" is the system's class for popup menus. They are top-level windows without a useful
// caption, so the class is what finds them.
HWND FindPopupMenu() {
    for (HWND hwnd : TopLevelWindows())
        if (IsWindowVisible(hwnd) && ClassOf(hwnd) == "#32768" && !IsOwnProcess(hwnd)) return hwnd;
    return nullptr;
}

double ParseSeconds(const char* text) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    // Refuses text without a number, anything left over after the number, and negative values, all
    // reported as -1, which callers test with "< 0". So "2.5" gives 2.5, while "", "2s" and "-3"
    // give -1.
    if (end == text || *end != '\0' || value < 0) return -1;
    return value;
}

// Polls `probe` until it yields a window or the time is up.
template <typename Probe>
HWND WaitFor(Probe probe, double seconds, DWORD pollMs = kPollMs) {
    // The time is turned into a fixed end point, so slow probes use up the wait instead of
    // lengthening it.
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0);
    for (;;) {
        // The probe comes before the time check, so it runs at least once even with 0 seconds, and
        // once more after the last sleep. With 0.25 seconds and 100 ms steps it looks at about 0,
        // 100, 200 and 300 ms and then gives up.
        if (HWND hwnd = probe()) return hwnd;
        if (GetTickCount64() >= deadline) return nullptr;
        Sleep(pollMs);
    }
}

// Decides how a control or menu item is looked up: digits alone mean a number. A control whose
// text is "12" can therefore not be found by that text.
bool IsNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A control of a window by its number (Win32 control id) or by its text.
HWND FindControl(HWND top, const std::string& control) {
    std::vector<HWND> children = Descendants(top);
    if (IsNumber(control)) {
        int id = std::atoi(control.c_str());
        // A status bar is passed over even when its number fits, so that another control with the
        // same number is found; CmdStatus reaches the bar by its class.
        for (HWND hwnd : children)
            if (GetDlgCtrlID(hwnd) == id && ClassOf(hwnd) != Utf8(STATUSCLASSNAMEW)) return hwnd;
        return nullptr;
    }
    // The first control whose text is equal after Plain wins, hidden and disabled ones included;
    // commands that care check that themselves. Each comparison asks the control for its text by
    // message, so a hung window makes this slow.
    std::string wanted = Plain(control);
    for (HWND hwnd : children)
        if (Plain(TextOf(hwnd)) == wanted) return hwnd;
    return nullptr;
}

// Resolves "CAPTION CONTROL" with a short wait for the window, or reports what is missing.
bool Locate(const std::string& caption, const std::string& control, HWND& top, HWND& hwnd) {
    // On failure the reason has already been printed, so callers only return 1. The two waits
    // follow each other: up to 5 seconds for the window, then up to 2 for the control.
    top = WaitFor([&] { return FindTopLevel(caption); }, 5.0);
    if (!top) {
        Fail("no window with the caption \"" + caption + "\"");
        return false;
    }
    // Waited for separately, because a window can be visible before its controls have been created
    // or have their texts.
    hwnd = WaitFor([&] { return FindControl(top, control); }, 2.0);
    if (!hwnd) {
        Fail("window \"" + caption + "\" has no control " + control);
        return false;
    }
    return true;
}

void Press(HWND button) {
    // Posted, not sent: a click that opens a message box would not return until the box is
    // answered, and the answer comes from a later run. Success therefore means only that the click
    // is in the queue.
    PostMessageW(button, BM_CLICK, 0, 0);
}

// Text of status-bar zone `zone` (1-based) of a window of another process: the zone is read into
// memory allocated in that process.
bool StatusText(HWND bar, int zone, std::string& text) {
    // Unlike WM_GETTEXT, the status bar's messages are not carried across processes: the pointer
    // passed is used as an address in the bar's own process. So the bar writes into a block there,
    // and the block is then read from here.
    DWORD pid = 0;
    GetWindowThreadProcessId(bar, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return false;
    bool ok = false;
    DWORD_PTR info = 0;
    // Zones are counted from 0 in the message, hence zone - 1. The low word of the answer is the
    // length in characters; the high word holds drawing flags and must be left out.
    if (SendMessageTimeoutW(bar, SB_GETTEXTLENGTHW, zone - 1, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                            &info)) {
        // Room for the text and its terminator, in bytes: 5 characters need (5 + 1) * 2 = 12.
        const std::size_t bytes = (LOWORD(info) + 1) * sizeof(wchar_t);
        void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (remote) {
            DWORD_PTR ignored = 0;
            std::wstring buffer(LOWORD(info) + 1, L'\0');
            SIZE_T read = 0;
            if (SendMessageTimeoutW(bar, SB_GETTEXTW, zone - 1, reinterpret_cast<LPARAM>(remote),
                                    SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ignored) &&
                ReadProcessMemory(process, remote, buffer.data(), bytes, &read)) {
                // Cuts at the first zero, as the buffer still holds the terminator and the text
                // may have become shorter since its length was asked.
                buffer.resize(std::wcslen(buffer.c_str()));
                text = Utf8(buffer);
                ok = true;
            }
            // The block belongs to the other process and would stay there after this one ends.
            // MEM_RELEASE requires the size 0.
            VirtualFreeEx(process, remote, 0, MEM_RELEASE);
        }
    }
    CloseHandle(process);
    return ok;
}

std::string Quote(const std::string& arg) {
    // An argument without blanks, tabs or quotes goes as it is. An empty one must still be written
    // as "" or it would vanish from the command line and shift those after it.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            // Backslashes are only counted here, because what they mean depends on the character
            // that follows: they are literal unless a quote comes next.
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n for themselves and one more for the quote: one
        // backslash and a quote turn into three backslashes and a quote. Before any other
        // character they are written unchanged.
        if (c == '"')
            out.append(backslashes * 2 + 1, '\\');
        else
            out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows these, so they are doubled to keep it from being read as part of
    // the text: a folder "C:\my dir\" ends in two backslashes and the quote.
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

// ---- commands -------------------------------------------------------------------------------

// Every 10 ms until `process` ends: the visible top-level windows of process `pid`, each once, as
// "caption|class" lines of `file`, after a first line "looks=N" (how often it looked).
void WatchWindows(HANDLE process, DWORD pid, const std::string& file) {
    std::vector<std::string> seen;
    unsigned looks = 0;
    for (;;) {
        // Read before the look and acted on after it, so one last look follows the end of the
        // process and the count is at least 1 even for a program that ends at once.
        const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        ++looks;
        for (HWND top : TopLevelWindows()) {
            DWORD owner = 0;
            GetWindowThreadProcessId(top, &owner);
            if (owner != pid || !IsWindowVisible(top)) continue;
            std::string line = CaptionOf(top);
            line += '|';
            line += ClassOf(top);
            // The line, not the window, is what counts as seen: two windows with equal caption and
            // class give one line, and a window that changes its caption gives a further one. The
            // order is that of first sight.
            if (std::find(seen.begin(), seen.end(), line) == seen.end()) seen.push_back(line);
        }
        if (ended) break;
        Sleep(10);
    }
    // Written in one go after the process has ended; until then a script finds no new content in
    // it.
    if (FILE* f = OpenFile(file, L"w")) {
        std::fprintf(f, "looks=%u\n", looks);
        for (const std::string& line : seen) std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

int CmdStart(int argc, char** argv) {
    std::string exitFile;
    std::string windowsFile;
    int i = 0;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--env" && i + 1 < argc) {
            std::string pair = argv[++i];
            std::size_t eq = pair.find('=');
            if (eq == std::string::npos) return Usage("--env needs NAME=VALUE");
            // Changes this process's own environment, which the program inherits because
            // CreateProcessW is given no environment block. The split is at the first '=', so
            // "A=b=c" sets A to "b=c".
            SetEnvironmentVariableW(Wide(pair.substr(0, eq)).c_str(), Wide(pair.substr(eq + 1)).c_str());
        } else if (arg == "--unset" && i + 1 < argc) {
            // A null value removes the variable, whereas "--env NAME=" gives an empty value.
            SetEnvironmentVariableW(Wide(argv[++i]).c_str(), nullptr);
        } else if (arg == "--exit-file" && i + 1 < argc) {
            exitFile = argv[++i];
        } else if (arg == "--windows-file" && i + 1 < argc) {
            windowsFile = argv[++i];
        } else if (arg == "--") {
            ++i;
            break;
        } else {
            break;
        }
    }
    if (argc - i < 2) return Usage("start needs a folder and a program");
    std::string folder = argv[i];
    std::string program = argv[i + 1];
    // The program's name is repeated as the first word, since a program reads its argv[0] from the
    // command line; without it the first real argument would be taken for the name.
    std::string commandLine = Quote(program);
    for (int k = i + 2; k < argc; ++k) {
        // Two appends: " " + Quote(...) trips GCC 12's false -Wrestrict at -O2 (GCC bug 105651,
        // operator+ of a literal and a temporary string).
        commandLine += ' ';
        commandLine += Quote(argv[k]);
    }

    // The program gets none of our standard handles: a script reading our output through a pipe
    // must see its end when we end, not when the program does.
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = nullptr;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed. The program's path is passed separately, which means that it is not searched for in
    // PATH.
    std::wstring wideLine = Wide(commandLine);
    if (!CreateProcessW(Wide(program).c_str(), wideLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        Wide(folder).c_str(), &si, &pi))
        return Fail("cannot start " + program + " in " + folder + " (error " +
                    std::to_string(GetLastError()) + ")");
    // The thread handle is not used; the process handle stays open, as the watch and the exit code
    // below need it.
    CloseHandle(pi.hThread);
    std::printf("%lu\n", static_cast<unsigned long>(pi.dwProcessId));
    // Flushed at once, because with either file option this run goes on until the program ends,
    // and the script needs the process id before that.
    std::fflush(stdout);
    if (!windowsFile.empty()) WatchWindows(pi.hProcess, pi.dwProcessId, windowsFile);
    // The watch above returns only once the process has ended, so with both options this wait is
    // over immediately. The handle still held keeps the exit code available.
    if (!exitFile.empty()) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        if (FILE* f = OpenFile(exitFile, L"w")) {
            std::fprintf(f, "%lu\n", static_cast<unsigned long>(code));
            std::fclose(f);
        }
    }
    CloseHandle(pi.hProcess);
    // The status says that the program was started, whatever its own exit code, which goes only to
    // the file.
    return 0;
}

int CmdWaitExit(int argc, char** argv) {
    if (argc < 1) return Usage("wait-exit needs a process id");
    double seconds = argc > 1 ? ParseSeconds(argv[1]) : kDefaultTimeout;
    if (seconds < 0) return Usage("bad timeout");
    DWORD pid = static_cast<DWORD>(std::strtoul(argv[0], nullptr, 10));
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return Fail("no process " + std::string(argv[0]) + " (it may have ended already)");
    // In milliseconds, so 2.5 seconds become 2500.
    DWORD wait = WaitForSingleObject(process, static_cast<DWORD>(seconds * 1000.0));
    DWORD code = 0;
    // Must be read before the handle is closed, but is used only when the wait succeeded: for a
    // running process the system gives a placeholder value instead of an exit code.
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (wait != WAIT_OBJECT_0) return Fail("process " + std::string(argv[0]) + " still running");
    std::printf("%lu\n", static_cast<unsigned long>(code));
    return 0;
}

int CmdWaitWindow(int argc, char** argv, bool gone) {
    if (argc < 1) return Usage("needs a caption");
    double seconds = argc > 1 ? ParseSeconds(argv[1]) : kDefaultTimeout;
    if (seconds < 0) return Usage("bad timeout");
    std::string caption = argv[0];
    if (gone) {
        // WaitFor ends on a handle that is not null, so the desktop window stands for "gone" here.
        // Despite its name, a set `still` means that the window has disappeared, and null that the
        // time ran out.
        HWND still =
            WaitFor([&]() -> HWND { return FindTopLevel(caption) ? nullptr : GetDesktopWindow(); }, seconds);
        return still ? 0 : Fail("window \"" + caption + "\" is still there");
    }
    HWND hwnd = WaitFor([&] { return FindTopLevel(caption); }, seconds);
    if (!hwnd) return Fail("no window \"" + caption + "\" within " + argv[argc > 1 ? 1 : 0]);
    // Prints the full caption, which tells a script what a pattern ending in '*' has found.
    std::printf("%s\n", TextOf(hwnd).c_str());
    return 0;
}

int CmdClick(int argc, char** argv) {
    if (argc < 2) return Usage("click needs a caption and a control");
    HWND top = nullptr, hwnd = nullptr;
    if (!Locate(argv[0], argv[1], top, hwnd)) return 1;
    // Checked before the click because a posted message reports nothing back.
    if (!IsWindowEnabled(hwnd)) return Fail(std::string("control ") + argv[1] + " is disabled");
    if (!IsWindowVisible(hwnd)) return Fail(std::string("control ") + argv[1] + " is hidden");
    Press(hwnd);
    return 0;
}

int CmdText(int argc, char** argv) {
    if (argc < 2) return Usage("text needs a caption and a control");
    HWND top = nullptr, hwnd = nullptr;
    if (!Locate(argv[0], argv[1], top, hwnd)) return 1;
    std::printf("%s\n", OneLine(TextOf(hwnd)).c_str());
    return 0;
}

int CmdSetText(int argc, char** argv) {
    if (argc < 3) return Usage("set-text needs a caption, a control and a text");
    HWND top = nullptr, hwnd = nullptr;
    if (!Locate(argv[0], argv[1], top, hwnd)) return 1;
    DWORD_PTR ignored = 0;
    // Held in a variable so that the text outlives the call. WM_SETTEXT is a system message whose
    // text is carried to the other process, so an ordinary pointer does here.
    const std::wstring text = Wide(argv[2]);
    SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                        kMessageTimeoutMs, &ignored);
    return 0;
}

int CmdActivate(int argc, char** argv) {
    if (argc < 1) return Usage("activate needs a caption");
    HWND top = WaitFor([&] { return FindTopLevel(argv[0]); }, 5.0);
    if (!top) return Fail(std::string("no window with the caption \"") + argv[0] + "\"");
    // What the window receives when the user comes back to it from another program.
    PostMessageW(top, WM_ACTIVATE, WA_ACTIVE, 0);
    return 0;
}

int CmdState(int argc, char** argv, bool enabled) {
    if (argc < 2) return Usage("needs a caption and a control");
    HWND top = nullptr, hwnd = nullptr;
    if (!Locate(argv[0], argv[1], top, hwnd)) return 1;
    // The answer "no" and a control that is not found both end with status 1; a script tells them
    // apart by "no" on stdout. A control inside a hidden parent counts as hidden.
    bool yes = enabled ? IsWindowEnabled(hwnd) != FALSE : IsWindowVisible(hwnd) != FALSE;
    std::printf("%s\n", yes ? "yes" : "no");
    return yes ? 0 : 1;
}

int CmdStatus(int argc, char** argv) {
    if (argc < 2) return Usage("status needs a caption and a zone number");
    HWND top = WaitFor([&] { return FindTopLevel(argv[0]); }, 5.0);
    if (!top) return Fail(std::string("no window with the caption \"") + argv[0] + "\"");
    int zone = std::atoi(argv[1]);
    // Also catches text that is not a number, which atoi turns into 0.
    if (zone < 1) return Usage("zones are numbered from 1");
    for (HWND hwnd : Descendants(top)) {
        if (ClassOf(hwnd) != Utf8(STATUSCLASSNAMEW)) continue;
        std::string text;
        if (!StatusText(hwnd, zone, text)) return Fail("cannot read the status bar");
        std::printf("%s\n", text.c_str());
        return 0;
    }
    return Fail("the window has no status bar");
}

int CmdMessageBox(int argc, char** argv, int what) {  // 0 both, 1 caption, 2 text
    double seconds = argc > 0 ? ParseSeconds(argv[0]) : kDefaultTimeout;
    if (seconds < 0) return Usage("bad timeout");
    HWND box = WaitFor(FindMessageBox, seconds);
    if (!box) return Fail("no message box");
    std::string caption = TextOf(box);
    // Made into one line, so that the text takes exactly one line of output after the caption's.
    std::string text = OneLine(TextOf(GetDlgItem(box, kMessageBoxTextId)));
    if (what != 2) std::printf("%s\n", caption.c_str());
    if (what != 1) std::printf("%s\n", text.c_str());
    return 0;
}

int CmdNoMessageBox(int argc, char** argv) {
    double seconds = argc > 0 ? ParseSeconds(argv[0]) : 2.0;
    if (seconds < 0) return Usage("bad timeout");
    HWND box = WaitFor(FindMessageBox, seconds);
    // Here running out of time is the good outcome: success takes the whole time given, while
    // failure is reported as soon as a box appears.
    if (!box) return 0;
    return Fail("a message box is shown: \"" + TextOf(box) +
                "\": " + OneLine(TextOf(GetDlgItem(box, kMessageBoxTextId))));
}

int CmdAnswer(int argc, char** argv) {
    if (argc < 1) return Usage("answer needs a button text");
    double seconds = argc > 1 ? ParseSeconds(argv[1]) : kDefaultTimeout;
    if (seconds < 0) return Usage("bad timeout");
    HWND box = WaitFor(FindMessageBox, seconds);
    if (!box) return Fail("no message box");
    // Lets "yes" pick a button labelled "&Yes".
    std::string wanted = Plain(argv[0]);
    std::string offered;
    for (HWND hwnd : Descendants(box)) {
        if (ClassOf(hwnd) != "Button" || !IsWindowVisible(hwnd)) continue;
        std::string text = TextOf(hwnd);
        if (Plain(text) == wanted) {
            int id = GetDlgCtrlID(hwnd);
            // The message that the button itself would send to its box when clicked: its number in
            // the low word, BN_CLICKED in the high word, its handle in lParam. Posted, so that
            // whatever the program does next does not hold up this run.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
            // Done when this box has gone (another may follow at once).
            HWND still = WaitFor(
                [&]() -> HWND { return IsWindow(box) && IsWindowVisible(box) ? nullptr : box; }, 10.0);
            // A set `still` means that this box has closed, null that it was still up after 10
            // seconds.
            return still ? 0 : Fail("the message box did not close");
        }
        // Collects the texts of the visible buttons for the message below, as in "Yes, No,
        // Cancel".
        offered += (offered.empty() ? "" : ", ") + text;
    }
    return Fail("the message box \"" + TextOf(box) + "\" has no button " + argv[0] + " (it has " + offered +
                ")");
}

// GetMenuItemCount run inside the process that owns the menu (its one argument fits a thread's
// start routine). user32 lies at the same address in every process of a session.
int RemoteMenuItemCount(HWND popup, HMENU menu) {
    DWORD pid = 0;
    GetWindowThreadProcessId(popup, &pid);
    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                     PROCESS_VM_WRITE | PROCESS_VM_READ | SYNCHRONIZE,
                                 FALSE, pid);
    if (!process) return -1;
    // The address is looked up in this process and used in the other one, which works only because
    // user32 is at the same place in both. The cast through void* changes the function's type.
    auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetMenuItemCount")));
    int count = -1;
    // The menu handle travels as the thread's argument, and what the function returns becomes the
    // thread's exit code.
    if (HANDLE thread = CreateRemoteThread(process, nullptr, 0, start, menu, 0, nullptr)) {
        // The count stays -1 when the thread does not finish within 5 seconds. An exit code of
        // 0xFFFFFFFF turns back into the -1 with which GetMenuItemCount reports an error.
        DWORD code = 0;
        if (WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0 && GetExitCodeThread(thread, &code))
            count = static_cast<int>(code);
        CloseHandle(thread);
    }
    CloseHandle(process);
    return count;
}

int CmdMenu(int argc, char** argv) {
    if (argc < 1) return Usage("menu needs an item text or number");
    double seconds = argc > 1 ? ParseSeconds(argv[1]) : kDefaultTimeout;
    if (seconds < 0) return Usage("bad timeout");
    HWND popup = WaitFor(FindPopupMenu, seconds);
    if (!popup) return Fail("no popup menu");
    std::string item = argv[0];
    int index = 0;  // 1-based
    // A number is used as given, without reading the menu, so it also works where the texts cannot
    // be had.
    if (IsNumber(item)) {
        index = std::atoi(item.c_str());
    } else {
        DWORD_PTR menu = 0;
        // Asks the popup window for the handle of the menu it shows. The variable stays 0 when no
        // answer comes, and that leads to a count of -1 below.
        SendMessageTimeoutW(popup, 0x01E1 /* MN_GETHMENU */, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                            &menu);
        HMENU hmenu = reinterpret_cast<HMENU>(menu);
        int count = hmenu ? GetMenuItemCount(hmenu) : -1;
        // An index of 0 means nothing found yet, so the loop stops at the first item whose text
        // fits.
        for (int k = 0; k < count && index == 0; ++k) {
            wchar_t text[256] = {};
            GetMenuStringW(hmenu, k, text, 256, MF_BYPOSITION);
            if (Plain(Utf8(text)) == Plain(item)) index = k + 1;
        }
        if (count < 0) {
            // Where a menu of another process cannot be read (Wine), only its item count can be had:
            // a menu of one item is picked by any text, a longer one needs the item's number.
            count = RemoteMenuItemCount(popup, hmenu);
            if (count == 1)
                index = 1;
            else if (count > 1)
                return Fail("the popup menu's items cannot be read here; give the item's number (1-" +
                            std::to_string(count) + ")");
            else
                return Fail("the popup menu cannot be read");
        }
        // Reached by a text that no item has, and also by the number 0, as items are counted from
        // 1.
        if (index == 0) return Fail("the popup menu has no item \"" + item + "\"");
    }
    // Walks to the item as a user would with the keyboard, counting from a menu with nothing
    // highlighted: index 3 posts Down three times, then Return picks. The messages are handled in
    // the order posted.
    for (int k = 0; k < index; ++k) PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
    HWND still =
        WaitFor([&]() -> HWND { return IsWindow(popup) && IsWindowVisible(popup) ? nullptr : popup; }, 10.0);
    return still ? 0 : Fail("the popup menu did not close");
}

// The control's outer rectangle and its client area, both as left top width height in the
// coordinates of a screenshot of its top-level window.
void PrintRect(HWND top, HWND hwnd) {
    RECT t{}, r{}, c{};
    GetWindowRect(top, &t);
    GetWindowRect(hwnd, &r);
    GetClientRect(hwnd, &c);
    // Turns the client area into screen coordinates, as GetWindowRect gives them for the other
    // two. A RECT is laid out as two points, hence the 2.
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&c), 2);
    // Subtracting the window's corner makes positions relative to its picture: a window at 100,50
    // with a control at 110,80 of 75 by 23 prints "10 30 75 23" first.
    std::printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", r.left - t.left, r.top - t.top, r.right - r.left,
                r.bottom - r.top, c.left - t.left, c.top - t.top, c.right - c.left, c.bottom - c.top);
}

int CmdScreenshot(int argc, char** argv) {
    bool asItIs = false;
    double seconds = 5.0;
    std::string rectOf;
    // Options come before the caption. One with a value moves on by one place in its own branch
    // and by another at the end of the loop.
    while (argc > 0 && argv[0][0] == '-' && argv[0][1] == '-') {
        const std::string option = argv[0];
        if (option == "--as-is") {
            asItIs = true;
        } else if (option == "--wait" && argc > 1) {
            seconds = ParseSeconds(argv[1]);
            if (seconds < 0) return Usage("bad timeout");
            --argc;
            ++argv;
        } else if (option == "--rect" && argc > 1) {
            rectOf = argv[1];
            --argc;
            ++argv;
        } else {
            return Usage("unknown option " + option);
        }
        --argc;
        ++argv;
    }
    if (argc < 2) return Usage("screenshot needs a caption (or \"msgbox\") and a file");
    std::string caption = argv[0];
    // A script that starts this before the window can come up waits for this line first.
    std::fprintf(stderr, "vkdrive: waiting for \"%s\"\n", caption.c_str());
    std::fflush(stderr);
    // Looked for often: a window that is up only for a moment (the progress window) is caught.
    HWND hwnd = caption == "msgbox" ? WaitFor(FindMessageBox, seconds, 10)
                                    : WaitFor([&] { return FindTopLevel(caption); }, seconds, 10);
    if (!hwnd) return Fail("no window \"" + caption + "\"");
    // Looked for before the picture is taken, so a missing control leaves no file behind. There is
    // no waiting for it, unlike in Locate.
    HWND control = rectOf.empty() ? nullptr : FindControl(hwnd, rectOf);
    if (!rectOf.empty() && !control) return Fail("window \"" + caption + "\" has no control " + rectOf);
    if (asItIs) {
        // Nothing is repainted: the window's thread only finishes what it has in hand (if it is
        // busy, the picture is taken as the screen shows it now).
        DWORD_PTR ignored = 0;
        // WM_NULL does nothing by itself; its answer shows that the thread has got round to its
        // messages. The result is ignored on purpose, and 200 ms keep the delay short for a busy
        // window.
        SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 200, &ignored);
    } else {
        // Let pending paints finish before the picture is taken.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(300);
    }
    if (!vk::CaptureWindowPng(hwnd, argv[1], asItIs ? vk::Capture::AsItIs : vk::Capture::Repainted))
        return Fail(std::string("cannot write ") + argv[1]);
    std::printf("%s\n", argv[1]);
    // The rectangles come on a second line, after the path of the file.
    if (control) PrintRect(hwnd, control);
    return 0;
}

int CmdLook(int argc, char** argv) {
    using vk::testkit::Look;
    if (argc < 1) return Usage("look needs classic, themed or status");
    const std::string what = argv[0];
    if (what == "status") {
        std::printf("%s\n", vk::testkit::CurrentLook() == Look::Themed ? "themed" : "classic");
        return 0;
    }
    if (what != "classic" && what != "themed") return Usage("look needs classic, themed or status");
    // The choice is kept for later processes, so a following "look status", which is a run of its
    // own, sees it.
    if (!vk::testkit::SwitchLook(what == "themed" ? Look::Themed : Look::Classic))
        return Fail("cannot switch to the " + what + " look (Wine only)");
    return 0;
}

int CmdHover(int argc, char** argv) {
    if (argc < 2) return Usage("hover needs a caption and a control");
    HWND top = nullptr, hwnd = nullptr;
    if (!Locate(argv[0], argv[1], top, hwnd)) return 1;
    // A position counts only when both numbers are given; a single one is ignored. The -1 asks
    // Hover for the centre.
    const int x = argc > 3 ? std::atoi(argv[2]) : -1, y = argc > 3 ? std::atoi(argv[3]) : -1;
    return vk::testkit::Hover(hwnd, x, y) ? 0 : Fail("cannot move the pointer");
}

int CmdRect(int argc, char** argv) {
    if (argc < 2) return Usage("rect needs a caption and a control");
    HWND top = nullptr, hwnd = nullptr;
    if (!Locate(argv[0], argv[1], top, hwnd)) return 1;
    PrintRect(top, hwnd);
    return 0;
}

// Called for one window directly and as the callback for those inside it. It returns TRUE even
// after a timeout, so one window that does not answer does not keep the message from the rest.
BOOL CALLBACK SendThemeChanged(HWND hwnd, LPARAM) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(hwnd, WM_THEMECHANGED, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ignored);
    return TRUE;
}

// WM_THEMECHANGED from another process, as a look change elsewhere sends it, to the window and
// every window in it.
int CmdThemeChanged(int argc, char** argv) {
    if (argc < 1) return Usage("theme-changed needs a caption");
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    HWND top = WaitFor([&] { return FindTopLevel(argv[0]); }, 5.0);
    if (!top) return Fail(std::string("no window with the caption \"") + argv[0] + "\"");
    // Each message is sent and waited for, so one round is over before the next begins. The window
    // itself is served separately because the enumeration leaves it out.
    for (int i = 0; i < count; ++i) {
        SendThemeChanged(top, 0);
        EnumChildWindows(top, &SendThemeChanged, 0);
    }
    return 0;
}

int CmdKey(int argc, char** argv) {
    if (argc < 3) return Usage("key needs a caption, a control and a key");
    // Checked before any window is waited for, so an unknown name fails at once as bad usage. The
    // variable has the name of the namespace, but before "::" variables are not considered, so the
    // call further down still reaches the namespace.
    const UINT vk = vk::testkit::KeyByName(argv[2]);
    if (!vk) return Usage(std::string("unknown key ") + argv[2]);
    const bool shift = argc > 3 && std::string(argv[3]) == "shift";
    HWND top = nullptr, hwnd = nullptr;
    if (!Locate(argv[0], argv[1], top, hwnd)) return 1;
    return vk::testkit::Key(hwnd, vk, shift) ? 0 : Fail("the key could not be sent");
}

void ListWindow(HWND hwnd, int depth) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The "%*s" with an empty string prints depth * 2 blanks as the indent, so depth 2 gives four.
    std::printf("%*s%p id=%d class=%s text=\"%s\" %s%s rect=%ld,%ld,%ld,%ld\n", depth * 2, "",
                static_cast<void*>(hwnd), GetDlgCtrlID(hwnd), ClassOf(hwnd).c_str(),
                OneLine(TextOf(hwnd)).c_str(), IsWindowVisible(hwnd) ? "visible" : "hidden",
                IsWindowEnabled(hwnd) ? "" : " disabled", r.left, r.top, r.right, r.bottom);
}

int CmdList(int argc, char** argv) {
    for (HWND top : TopLevelWindows()) {
        // Only the top-level window has to be visible; hidden controls inside it are listed and
        // marked as such.
        if (!IsWindowVisible(top) || IsOwnProcess(top)) continue;
        if (argc > 0 && !CaptionMatches(TextOf(top), argv[0])) continue;
        ListWindow(top, 0);
        for (HWND child : Descendants(top)) {
            // The enumeration gives a flat list, so the depth is counted by climbing to the top
            // window: a button in a group box passes one parent on the way and gets depth 2.
            int depth = 1;
            for (HWND p = GetParent(child); p && p != top; p = GetParent(p)) ++depth;
            ListWindow(child, depth);
        }
    }
    return 0;
}

// Kept in step by hand with the names compared in Main. The default times and counts quoted in it
// repeat values from the commands, so a change there has to be made here too.
const char kHelp[] =
    "vkdrive COMMAND ARGS...   (CONTROL = control number or its text; SECONDS = timeout)\n"
    "  start [--env NAME=VALUE]... [--unset NAME]... [--exit-file FILE] [--windows-file FILE] [--]\n"
    "        FOLDER PROGRAM [ARG]...   start PROGRAM in FOLDER, print its process id; with --exit-file\n"
    "                                  stay until it ends and write its exit code to FILE; with\n"
    "                                  --windows-file note every visible top-level window it shows\n"
    "  wait-exit PID [SECONDS]         wait for the process to end, print its exit code\n"
    "  wait-window CAPTION [SECONDS]   wait for a visible window (CAPTION may end in * for a prefix)\n"
    "  wait-gone CAPTION [SECONDS]     wait until no such window is visible\n"
    "  click CAPTION CONTROL           press a button (fails when it is disabled or hidden)\n"
    "  text CAPTION CONTROL            print a control's text (line breaks as |)\n"
    "  set-text CAPTION CONTROL TEXT   replace a control's text\n"
    "  activate CAPTION                post the activation a window gets when the user returns to it\n"
    "  visible CAPTION CONTROL         print yes/no; exit 0 when visible\n"
    "  enabled CAPTION CONTROL         print yes/no; exit 0 when enabled\n"
    "  status CAPTION ZONE             print the text of status-bar zone ZONE (from 1)\n"
    "  menu ITEM [SECONDS]             pick an item (text or 1-based number) of the popup menu shown\n"
    "  msgbox [SECONDS]                wait for a message box, print its caption and text (two lines)\n"
    "  msgbox-caption [SECONDS]        print the caption of the message box shown\n"
    "  msgbox-text [SECONDS]           print its text (line breaks as |)\n"
    "  answer BUTTON [SECONDS]         press a message box's button by its text, wait until it closes\n"
    "  no-msgbox [SECONDS]             succeed when no message box appears within SECONDS (2)\n"
    "  screenshot [--as-is] [--wait SECONDS] [--rect CONTROL] CAPTION|msgbox FILE\n"
    "                                  save a PNG of the window (waiting for it up to SECONDS, 5);\n"
    "                                  --as-is: as it is on screen now, without repainting it first;\n"
    "                                  --rect: then print the control's rectangles as rect does\n"
    "  look classic|themed|status      switch this session to the classic or the themed look, or\n"
    "                                  print which is in force (Wine only)\n"
    "  hover CAPTION CONTROL [X Y]     move the pointer over the control (its centre, or X Y of\n"
    "                                  its client area)\n"
    "  press / release                 the left button down / up where the pointer is\n"
    "  key CAPTION CONTROL KEY [shift] focus the control and type KEY (tab, enter, escape, space,\n"
    "                                  arrows, home, end, pageup, pagedown, f1-f12, a letter)\n"
    "  leave                           move the pointer to a corner of the screen\n"
    "  rect CAPTION CONTROL            print the control's rectangle and its client area (x y w h\n"
    "                                  each) in the coordinates of a screenshot of the window\n"
    "  theme-changed CAPTION [COUNT]   send WM_THEMECHANGED COUNT times (1) to the window and all\n"
    "                                  its windows\n"
    "  syscolor INDEX                  print a system colour of this session as rrggbb\n"
    "  list [CAPTION]                  print the visible windows and their controls\n";

}  // namespace

int Main(int argc, char** argv) {
    if (argc < 2) return Usage("no command");
    std::string command = argv[1];
    // Without the program's name and the command's, so that a[0] is the command's own first
    // argument and n may be 0; each command checks n before it reads.
    int n = argc - 2;
    char** a = argv + 2;
    if (command == "help" || command == "--help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (command == "start") return CmdStart(n, a);
    if (command == "wait-exit") return CmdWaitExit(n, a);
    if (command == "wait-window") return CmdWaitWindow(n, a, false);
    if (command == "wait-gone") return CmdWaitWindow(n, a, true);
    if (command == "click") return CmdClick(n, a);
    if (command == "text") return CmdText(n, a);
    if (command == "set-text") return CmdSetText(n, a);
    if (command == "activate") return CmdActivate(n, a);
    if (command == "visible") return CmdState(n, a, false);
    if (command == "enabled") return CmdState(n, a, true);
    if (command == "status") return CmdStatus(n, a);
    if (command == "menu") return CmdMenu(n, a);
    if (command == "msgbox") return CmdMessageBox(n, a, 0);
    if (command == "msgbox-caption") return CmdMessageBox(n, a, 1);
    if (command == "msgbox-text") return CmdMessageBox(n, a, 2);
    if (command == "no-msgbox") return CmdNoMessageBox(n, a);
    if (command == "answer") return CmdAnswer(n, a);
    if (command == "screenshot") return CmdScreenshot(n, a);
    if (command == "list") return CmdList(n, a);
    if (command == "look") return CmdLook(n, a);
    if (command == "hover") return CmdHover(n, a);
    if (command == "press") return vk::testkit::Press() ? 0 : Fail("the button could not be pressed");
    if (command == "release") return vk::testkit::Release() ? 0 : Fail("the button could not be released");
    if (command == "key") return CmdKey(n, a);
    if (command == "rect") return CmdRect(n, a);
    if (command == "theme-changed") return CmdThemeChanged(n, a);
    if (command == "syscolor") {
        if (n < 1) return Usage("syscolor needs an index");
        // A COLORREF keeps red in its lowest byte, so the parts are taken out one by one to print
        // them in the usual order: 0x00C08040 gives "4080c0".
        const COLORREF c = GetSysColor(std::atoi(a[0]));
        std::printf("%02x%02x%02x\n", GetRValue(c), GetGValue(c), GetBValue(c));
        return 0;
    }
    if (command == "leave") {
        vk::testkit::Leave();
        return 0;
    }
    return Usage("unknown command " + command);
}

// The arguments as the system holds them (wide), carried on as UTF-8; the output is UTF-8 too.
int main() {
    // Set before anything is printed, so that a console shows the UTF-8 output and error messages
    // correctly.
    SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return Usage("cannot read the command line");
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(Utf8(wide[i]));
    // The system returns the whole array as one block to be freed with LocalFree; the texts have
    // been copied by now.
    LocalFree(wide);
    std::vector<char*> argv;
    // These pointers lead into the strings in args, so they are taken only once that vector is
    // complete and it must not change afterwards: growing could move the strings and leave the
    // pointers dangling.
    for (std::string& a : args) argv.push_back(a.data());
    // The usual null after the last argument; count does not include it.
    argv.push_back(nullptr);
    return Main(count, argv.data());
}
