// The production host: real message boxes, choosers, menus, sounds, the shell and new processes.
#include "runtime/win32/host_win32.h"

#include <windows.h>

#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L  // not in every toolchain's headers
#endif
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "runtime/text.h"
#include "runtime/win32/scoped_win.h"
#include "runtime/win32/services.h"
#include "runtime/win32/wide.h"

namespace vk {
namespace {

bool IsPlainFile(const std::string& path) {
    const DWORD a = GetFileAttributesW(win::Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A bare program name (no folder part) found where Windows looks for programs, ".exe" added when
// the name has no extension.
bool SearchProgram(const std::string& name, std::string& found) {
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return false;
    wchar_t buf[MAX_PATH] = {};
    const DWORD n = SearchPathW(nullptr, win::Wide(name).c_str(), L".exe", MAX_PATH, buf, nullptr);
    if (n == 0 || n >= MAX_PATH || !IsPlainFile(win::Utf8(buf))) return false;
    found = win::Utf8(buf);
    return true;
}

// The program a command line names, and the arguments after it. A line that begins with a quote
// names the quoted program. Otherwise the longest beginning of the line, ending at a blank, that
// names an existing file is the program, so "C:\Program Files\Way Ledger\wl.exe /x" finds wl.exe
// and never C:\Program.exe; a bare name is looked up on the search path. False when the line names
// no existing file.
StartProgramCall& StartCall() {
    static StartProgramCall call = nullptr;
    return call;
}

// The real calls behind StartProgramCall. Nothing waits for the program: its handles go at once.
bool StartProgram(const std::wstring& program, const std::wstring& commandLine, const std::wstring& arguments,
                  bool throughShell, unsigned long& error) {
    if (throughShell) {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.lpFile = program.c_str();
        info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
        info.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&info)) {
            error = GetLastError();
            return false;
        }
        if (info.hProcess) CloseHandle(info.hProcess);
        return true;
    }
    std::wstring buf = commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        error = GetLastError();
        return false;
    }
    win::UniqueHandle thread(pi.hThread), process(pi.hProcess);
    return true;
}

bool SplitProgram(const std::string& line, std::string& program, std::string& arguments) {
    if (line.empty()) return false;
    if (line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        if (close == std::string::npos || close == 1) return false;
        program = line.substr(1, close - 1);
        arguments = LeftTrim(line.substr(close + 1));
        return IsPlainFile(program) || SearchProgram(program, program);
    }
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i <= line.size(); ++i)
        if (i == line.size() ||
            ((line[i] == ' ' || line[i] == '\t') && line[i - 1] != ' ' && line[i - 1] != '\t'))
            ends.push_back(i);
    for (std::size_t k = ends.size(); k-- > 0;) {
        const std::string candidate = line.substr(0, ends[k]);
        if (IsPlainFile(candidate)) {
            program = candidate;
            arguments = LeftTrim(line.substr(ends[k]));
            return true;
        }
    }
    if (SearchProgram(line.substr(0, ends.front()), program)) {
        arguments = LeftTrim(line.substr(ends.front()));
        return true;
    }
    return false;
}

std::string Lines(std::string_view text) {
    std::string r(text);
    for (char& c : r) {
        if (c == '|') c = '\n';
    }
    return r;
}

HWND Owner(std::uintptr_t owner) {
    return owner != 0 ? reinterpret_cast<HWND>(owner) : GetActiveWindow();
}

// Text goes to the shell's wide calls as UTF-8 and comes back as UTF-8.
std::wstring Wide(std::string_view s) {
    return win::Wide(s);
}

std::string Narrow(const wchar_t* w) {
    return w ? win::Utf8(w) : std::string();
}

// A path given back as the user chose it (long form) or in its short form.
std::string Form(const std::string& path, unsigned flags) {
    return (flags & CHOOSE_LONGNAME) != 0 ? LongPath(path) : ShortPath(path);
}

template <class T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p != nullptr) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

struct ComScope {
    HRESULT hr;
    ComScope() : hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(hr)) CoUninitialize();
    }
};

// The folder chooser of Vista and later. False with `available` false when it cannot be created.
bool ChooseFolderModern(const ChooserRequest& r, std::string& path, bool& available) {
    available = false;
    ComScope com;
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog)))) {
        return false;
    }
    available = true;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | FOS_PATHMUSTEXIST);
    const std::wstring title = Wide(Clip(r.title));
    if (!title.empty()) dialog->SetTitle(title.c_str());
    const std::string start = Clip(r.start);
    if (!start.empty()) {
        ComPtr<IShellItem> folder;
        const std::wstring wstart = Wide(start);
        if (SUCCEEDED(SHCreateItemFromParsingName(wstart.c_str(), nullptr, IID_IShellItem,
                                                  reinterpret_cast<void**>(&folder)))) {
            dialog->SetFolder(folder.p);
        }
    }
    if (FAILED(dialog->Show(Owner(r.owner)))) return false;
    ComPtr<IShellItem> result;
    if (FAILED(dialog->GetResult(&result))) return false;
    wchar_t* name = nullptr;
    if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &name)) || name == nullptr) return false;
    path = Narrow(name);
    CoTaskMemFree(name);
    return !path.empty();
}

int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
    if (msg == BFFM_INITIALIZED && data != 0) SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

bool ChooseFolderClassic(const ChooserRequest& r, std::string& path) {
    ComScope com;
    const std::wstring title = Wide(Clip(r.title));
    const std::wstring start = Wide(Clip(r.start));
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW bi{};
    bi.hwndOwner = Owner(r.owner);
    bi.pszDisplayName = display;
    bi.lpszTitle = title.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bi.lpfn = BrowseCallback;
    bi.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
    if (pidl == nullptr) return false;
    wchar_t buf[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListW(pidl, buf) != FALSE;
    CoTaskMemFree(pidl);
    if (!ok) return false;
    path = Narrow(buf);
    return !path.empty();
}

bool ChooseFile(const ChooserRequest& r, std::string& path) {
    // "name|pattern|name|pattern" becomes the double-zero-terminated list the dialog wants.
    std::wstring filter = Wide(Clip(r.filter));
    for (wchar_t& c : filter) {
        if (c == L'|') c = L'\0';
    }
    filter.append(2, L'\0');
    const std::wstring title = Wide(Clip(r.title));
    const std::wstring start = Wide(Clip(r.start));
    std::vector<wchar_t> file(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Owner(r.owner);
    ofn.lpstrFilter = filter.size() > 2 ? filter.c_str() : nullptr;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_LONGNAMES;
    if ((r.flags & CHOOSE_KEEPDIR) != 0) ofn.Flags |= OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&ofn)) return false;
    path = Narrow(file.data());
    return !path.empty();
}

class Win32Host final : public HostServices {
  public:
    int Message(std::string_view text, std::string_view caption, Icon icon, int buttons,
                int defaultButton) override {
        UINT type = MB_TASKMODAL | MB_SETFOREGROUND;
        switch (icon) {
            case Icon::Stop:
                type |= MB_ICONHAND;
                break;
            case Icon::Question:
                type |= MB_ICONQUESTION;
                break;
            case Icon::Exclamation:
                type |= MB_ICONEXCLAMATION;
                break;
            case Icon::Information:
                type |= MB_ICONASTERISK;
                break;
            case Icon::None:
                break;
        }
        const bool yes = (buttons & BUTTON_YES) != 0;
        const bool no = (buttons & BUTTON_NO) != 0;
        const bool ok = (buttons & BUTTON_OK) != 0 || buttons == 0;
        // The first and second button of the box, and what each returns.
        int first = BUTTON_OK;
        int second = 0;
        if (yes && no) {
            type |= MB_YESNO;
            first = BUTTON_YES;
            second = BUTTON_NO;
        } else if (ok && no) {
            type |= MB_OKCANCEL;  // Cancel stands for No
            second = BUTTON_NO;
        } else if (!ok && (yes || no)) {
            type |= MB_OK;  // a single Yes or No: the one button returns it
            first = yes ? BUTTON_YES : BUTTON_NO;
        } else {
            type |= MB_OK;
        }
        if (second != 0 && defaultButton == second) type |= MB_DEFBUTTON2;
        const std::wstring t = win::Wide(Lines(text));
        const std::wstring c = win::Wide(caption);
        switch (MessageBoxW(GetActiveWindow(), t.c_str(), c.c_str(), type)) {
            case IDYES:
                return BUTTON_YES;
            case IDNO:
                return BUTTON_NO;
            case IDCANCEL:
                return second != 0 ? second : first;
            case IDOK:
                return first;
            default:
                // The box could not be shown: take the answer a user pressing Enter would give.
                return second != 0 && defaultButton == second ? second : first;
        }
    }

    bool Choose(const ChooserRequest& request, std::string& path) override {
        const std::string keep = Path();
        bool chosen = false;
        if ((request.flags & CHOOSE_FOLDER) != 0) {
            bool available = false;
            chosen = ChooseFolderModern(request, path, available);
            if (!available) chosen = ChooseFolderClassic(request, path);
        } else {
            chosen = ChooseFile(request, path);
        }
        // When the old folder has gone meanwhile, the one the chooser left stays current.
        if ((request.flags & CHOOSE_KEEPDIR) != 0 && Path() != keep) (void)SetPath(keep);
        if (chosen) path = Form(path, request.flags);
        return chosen;
    }

    int PopupMenu(std::string_view items) override {
        HMENU menu = CreatePopupMenu();
        if (menu == nullptr) return 0;
        std::string all(items);
        std::size_t start = 0;
        UINT id = 0;
        for (;;) {
            const std::size_t bar = all.find('|', start);
            const std::string item =
                Clip(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            AppendMenuW(menu, MF_STRING, ++id, Wide(item).c_str());
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        HWND owner = GetActiveWindow();
        HWND temporary = nullptr;
        if (owner == nullptr) {
            // A menu needs a window of this thread to report to.
            temporary = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
            owner = temporary;
        }
        POINT pt{};
        GetCursorPos(&pt);
        SetForegroundWindow(owner);
        const int chosen = static_cast<int>(TrackPopupMenu(
            menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, pt.x, pt.y,
            0, owner, nullptr));
        // Lets the menu close properly when the user clicks elsewhere next time.
        PostMessageW(owner, WM_NULL, 0, 0);
        DestroyMenu(menu);
        if (temporary != nullptr) DestroyWindow(temporary);
        return chosen;
    }

    void Play(Sound sound) override {
        switch (sound) {
            case Sound::Stop:
                MessageBeep(MB_ICONHAND);
                break;
            case Sound::Exclamation:
                MessageBeep(MB_ICONEXCLAMATION);
                break;
            case Sound::Asterisk:
                MessageBeep(MB_ICONASTERISK);
                break;
            case Sound::Beep:
                MessageBeep(0xFFFFFFFF);
                break;
        }
    }

    void ShellOpen(std::uintptr_t owner, std::string_view path) override {
        const std::string p = Cut(Clip(path), 2047);
        ShellExecuteW(reinterpret_cast<HWND>(owner), nullptr, win::Wide(p).c_str(), nullptr, L"",
                      SW_SHOWNORMAL);
    }

    bool Run(std::string_view commandLine, std::string& reason) override {
        // The command line goes straight to CreateProcess: no command interpreter sees it, so nothing
        // in it is taken as a shell operator. The program is handed over as the application name, so
        // that CreateProcess does not try the blank-separated beginnings of the line in turn (which
        // would run C:\Program.exe for C:\Program Files\...).
        std::string program, arguments;
        if (!SplitProgram(Clip(commandLine), program, arguments)) {
            reason = SystemErrorText(ERROR_FILE_NOT_FOUND);
            return false;
        }
        std::string line = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
        const std::wstring wideProgram = win::Wide(program), wideLine = win::Wide(line),
                           wideArguments = win::Wide(arguments);
        StartProgramCall start = StartCall() ? StartCall() : StartProgram;
        unsigned long error = 0;
        if (start(wideProgram, wideLine, wideArguments, false, error)) return true;
        // A program whose manifest requires elevation: CreateProcess refuses it without asking, the
        // shell asks (the elevation prompt) and starts it.
        if (error == ERROR_ELEVATION_REQUIRED && start(wideProgram, wideLine, wideArguments, true, error))
            return true;
        reason = SystemErrorText(error);
        return false;
    }

    [[noreturn]] void Stop(std::string_view text) override {
        const std::string t = Clip(text);
        if (!t.empty()) {
            const std::string lines = Lines(t);
            MessageBoxW(GetActiveWindow(), win::Wide(lines).c_str(), nullptr,
                        MB_OK | MB_ICONHAND | MB_TASKMODAL);
        }
        ExitProcess(1);
    }

    [[noreturn]] void Exit(int code) override { ExitProcess(static_cast<UINT>(code)); }
};

}  // namespace

void SetStartProgramForTest(StartProgramCall call) {
    StartCall() = call;
}

HostServices& ProductionHost() {
    static Win32Host host;
    return host;
}

}  // namespace vk
