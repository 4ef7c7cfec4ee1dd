#include "shell/main_window.h"

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "app/password.h"
#include "app/reminder.h"
#include "app/settings.h"
#include "app/startup_values.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/health.h"
#include "base/win32/wide.h"
#include "resources/main_window_layout.h"
#include "restore/restore.h"
#include "runtime/datetime.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "shell/startup.h"
#include "theming/hooks.h"

namespace vk {

namespace {

using C = MainWindowCtl;

constexpr int EVENT_DeferredRedisplay = ui::EVENT_User + 1;

// The open main window's theming, for CloseMainWindow called from a backup run.
theming::WindowTheming* g_theming = nullptr;

struct ThemingScope {
    explicit ThemingScope(theming::WindowTheming* theming) { g_theming = theming; }
    ~ThemingScope() { g_theming = nullptr; }
    ThemingScope(const ThemingScope&) = delete;
    ThemingScope& operator=(const ThemingScope&) = delete;
};

void FillStatus(ui::Window& window) {
    // One reading of the clock: around midnight the date and the time belong to the same moment.
    std::int32_t date = 0, time = 0;
    Now(date, time);
    window.SetStatus(2, StatusDateText(date));
    window.SetStatus(3, StatusTimeText(time));
}

// What the log of the scheduled runs in the backup folder says of the last one, when it did not back
// up: "The scheduled backup of 31/12 did not run: files in use"; blank otherwise.
std::string ScheduledNote() {
    std::string text;
    if (ReadLogTail(AddBackslash(Clip(LOC.DESTINATIONFOLDER)) + std::string(kDefaultLogName), text) !=
        LogRead::Read)
        return {};
    HealthInputs in;
    in.remindDays = 0;
    in.runs = ParseLog(text);
    std::string note = JudgeHealth(in).scheduledNote;
    if (!note.empty()) note[0] = static_cast<char>(note[0] - 'a' + 'A');
    return Cut(note, kScheduledNoteMax);
}

// The last-backup line as of now: in the reminder's colour, with the age, when the last backup is old.
void ShowLastBackup(ui::Window& window) {
    Date today = 0;
    Time now = 0;
    Now(today, now);
    const int remindDays = settings::RemindDays().value_or(settings::kRemindDaysDefault);
    const LastBackupLine line = LastBackupLineAt(remindDays, today, now);
    const bool copying = !settings::CopyFolder().empty();
    // With a copy folder the copied line stands beside the last-backup line: both in their short form.
    LOC.LASTBACKUP = copying && !line.text.empty() ? LastBackupLineAt(0, today, now).text : line.text;
    if (copying && LOC.LASTBACKUP.empty()) LOC.LASTBACKUP = line.text;
    // A scheduled run that did not back up is said on a second line, in the reminder's colour.
    const std::string note = ScheduledNote();
    if (!note.empty()) LOC.LASTBACKUP += "\n" + note;
    window.SetProp(C::LOC_LASTBACKUP, ui::Prop::TextColor,
                   line.overdue || !note.empty() ? std::to_string(kReminderColor) : "");
    window.Display(C::LOC_LASTBACKUP);
    if (!copying) return;
    // The last-backup line gives the right half of its width to the copied line.
    if (HWND line = window.ControlHandle(C::LOC_LASTBACKUP), copy = window.ControlHandle(C::LASTCOPY);
        line && copy) {
        RECT lineRect, copyRect;
        if (GetWindowRect(line, &lineRect) && GetWindowRect(copy, &copyRect) &&
            lineRect.right > copyRect.left) {
            MapWindowPoints(nullptr, GetParent(line), reinterpret_cast<POINT*>(&lineRect), 2);
            MapWindowPoints(nullptr, GetParent(line), reinterpret_cast<POINT*>(&copyRect), 2);
            SetWindowPos(line, nullptr, 0, 0, copyRect.left - lineRect.left - 2,
                         lineRect.bottom - lineRect.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    const LastBackupLine copied =
        MakeCopiedLine(settings::CopiedDate(), settings::CopiedTime(), remindDays, today, now);
    window.SetText(C::LASTCOPY, copied.text);
    window.SetProp(C::LASTCOPY, ui::Prop::TextColor, copied.overdue ? std::to_string(kReminderColor) : "");
    window.Display(C::LASTCOPY);
}

// A "RemindDays" the program cannot read is taken as the default, and the user is told so.
void WarnOfUnreadableReminderSetting() {
    std::string raw;
    if (settings::RemindDays(&raw)) return;
    std::string text = "The setting RemindDays=";
    text += Cut(raw, 40);
    text += " in section \"";
    text += settings::kSection;
    text += "\" of ";
    text += Clip(GLO.INIFILE);
    text += " is not a number of days from 0 to ";
    text += std::to_string(settings::kRemindDaysMax);
    text += ",|so the program reminds you when the last backup is more than ";
    text += std::to_string(settings::kRemindDaysDefault);
    text += " days old.|Set it to 0 to turn the reminder off.";
    Host().Play(Sound::Exclamation);
    Host().Message(text, "Setting not understood", Icon::Exclamation, BUTTON_OK, BUTTON_OK);
}

// An "Encryption" the program does not know protects the archives with AES-256, and the user is told so.
void WarnOfUnknownEncryption() {
    std::string raw;
    if (settings::EncryptionSetting(&raw)) return;
    Host().Play(Sound::Exclamation);
    Host().Message("The setting Encryption=" + Cut(raw, 40) + " in section \"" + settings::kSection +
                       "\" of " + Clip(GLO.INIFILE) +
                       " is not AES256 or ZipCrypto,|so password-protected backups are made with AES-256.",
                   "Setting not understood", Icon::Exclamation, BUTTON_OK, BUTTON_OK);
}

// The volume that holds the existing `path` ("C:\\", a share's root), in capitals; blank when it cannot
// be told (a copy folder not plugged in).
std::wstring VolumeOf(const std::string& path) {
    wchar_t volume[MAX_PATH + 1] = {};
    if (path.empty() || !GetVolumePathNameW(base::win::WidePath(path).c_str(), volume, MAX_PATH)) return {};
    std::wstring text(volume);
    for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
    return text;
}

// A copy folder on the volume of the backup folder does not survive a failed disk: the user is told
// at start (the copy is still made).
void WarnOfCopyOnSameVolume() {
    const std::string copy = CopyFolder();
    if (copy.empty()) return;
    const std::wstring copyVolume = VolumeOf(copy);
    if (copyVolume.empty() || copyVolume != VolumeOf(Clip(LOC.DESTINATIONFOLDER))) return;
    Host().Play(Sound::Exclamation);
    Host().Message(
        "The copy folder " + copy + " (CopyTo) is on the same disk as the backup folder " +
            Clip(LOC.DESTINATIONFOLDER) +
            ":|such a copy does not survive a failed disk or a theft.||The copy is still made. Set "
            "CopyTo to a folder on another drive, a share or a synced folder.",
        "Copy on the same disk", Icon::Exclamation, BUTTON_OK, BUTTON_OK);
}

// Steps of the closing sequence that come before the window goes: DIARY, the CHAIN program, the
// warning when no backup was made.
void ClosingSteps() {
    CloseDiary();
    std::string chain = Clip(Command("CHAIN"));
    if (!chain.empty()) {
        std::string reason;
        if (Host().Run(chain, reason)) Host().Exit(0);
        // The user learns why the next program did not come up, and still gets the warning below.
        Host().Play(Sound::Exclamation);
        Host().Message("The program " + chain + " could not be started:|" + reason + ".",
                       "Program not started", Icon::Exclamation, BUTTON_OK, BUTTON_OK);
    }
    if (!LOC.BACKUPDONE) {
        Host().Play(Sound::Asterisk);
        Host().Message("Warning!|You have NOT performed a backup.", "No Backup Performed", Icon::Information,
                       BUTTON_OK, BUTTON_OK);
    }
}

void FirstTimeInit(ui::Window& window) {
    window.Display();
    LOC.INITIALISED = true;
    WarnOfUnreadableReminderSetting();
    WarnOfCopyOnSameVolume();
    WarnOfWindowsFindings();
    WarnOfUnknownEncryption();
}

void ChooseFolder(ui::Window& window) {
    ChooserRequest request;
    request.title = "Choose a File";
    request.start = Clip(LOC.DESTINATIONFOLDER);
    request.filter = "All Files|*.*";
    request.flags = CHOOSE_FOLDER | CHOOSE_LONGNAME | CHOOSE_KEEPDIR;
    request.owner = reinterpret_cast<std::uintptr_t>(window.Handle());
    std::string chosen;
    if (!Host().Choose(request, chosen)) return;
    LOC.DESTINATIONFOLDER = Cut(chosen, 255);
    window.Display();
}

void StartBackup(ui::Window& window, bool includeProgram) {
    LOC.INCLUDEPROGRAM = includeProgram;
    if (RunBackup(window, includeProgram) == BackupOutcome::Stopped) CloseMainWindow(window);
    ShowLastBackup(window);
}

void HandleWindowEvent(ui::Window& window, int event) {
    switch (event) {
        case ui::EVENT_OpenWindow:
            if (!LOC.INITIALISED) FirstTimeInit(window);
            window.Select(C::EXIT);
            break;
        case ui::EVENT_GainFocus:
            if (!LOC.INITIALISED)
                FirstTimeInit(window);
            else
                window.Display();
            break;
        case ui::EVENT_Sized:
            window.Post(EVENT_DeferredRedisplay);
            break;
        case EVENT_DeferredRedisplay:
            window.Display();
            break;
        case ui::EVENT_Timer:
            FillStatus(window);
            break;
        default:
            break;
    }
}

void HandleControlEvent(ui::Window& window, int event, int control) {
    if (event == ui::EVENT_Rejected) {
        Host().Play(Sound::Beep);
        window.Display(control);
        window.Select(control);
        return;
    }
    if (control == C::SHEET1) {
        if (event == ui::EVENT_Accepted || event == ui::EVENT_NewSelection ||
            event == ui::EVENT_TabChanging || event == ui::EVENT_Selected)
            window.Display();
        return;
    }
    if (event != ui::EVENT_Accepted) return;
    switch (control) {
        case C::EXIT:
            window.Close();
            break;
        case C::LOOKUPFILE:
            ChooseFolder(window);
            break;
        case C::RESTOREBUTTON:
            RestoreWindow();
            window.Display();
            break;
        case C::STARTBUTTON2:
            if (Clip(window.Text(C::STARTBUTTON2)) == "Backup Data")
                StartBackup(window, false);
            else
                ShellOpen(window.Handle(), AddBackslash(LOC.DESTINATIONFOLDER) + Clip(LOC.ARCHIVENAME));
            break;
        case C::STARTDROPBUTTON:
            if (Host().PopupMenu("Backup Program + Data") == 1) StartBackup(window, true);
            break;
        case C::VIEWFOLDERBUTTON:
            ShellOpen(window.Handle(), LOC.DESTINATIONFOLDER);
            break;
        default:
            break;
    }
}

// Opens DIARY and the window, makes the temporary folder and binds the start-up values (made by
// RunProgram before anything changed the current folder), starts the status clock. All of it happens
// before the window is shown, themed: the first frame is painted once, with its texts and the
// status bar's date and time, in the style.
std::unique_ptr<ui::Window> Prepare(theming::WindowTheming& theming) {
    OpenDiary();
    std::unique_ptr<ui::Window> window = ui::Window::Open(kMainWindowLayout, [&theming](ui::Window& w) {
        (void)theming.Opened(w);
        MakeTemporaryFolder();
        w.SetCaption("Backup/Restore Data Files");
        LOC.BACKUPDONE = false;
        w.Bind(C::GLO_DATAPATH, &GLO.DATAPATH, 256);
        w.Bind(C::LOC_DESTINATIONFOLDER, &LOC.DESTINATIONFOLDER, 255);
        w.Bind(C::LOC_LASTBACKUP, &LOC.LASTBACKUP, kLastBackupLineMax + 1 + kScheduledNoteMax);
        ShowLastBackup(w);
        const int interval = w.Timer();
        if (interval < 1 || interval > 100) w.SetTimer(100);
        FillStatus(w);
    });
    if (!window) Host().Stop("The main window could not be opened.");
    return window;
}

}  // namespace

std::string StatusDateText(std::int32_t day) {
    return std::string(WeekdayName(Weekday(day))) + ", " + Format(day, "D4");
}

std::string StatusTimeText(std::int32_t time) {
    return Format(time, "T1");
}

void ShellOpen(HWND owner, std::string_view path) {
    Host().ShellOpen(reinterpret_cast<std::uintptr_t>(owner), Cut(Clip(path), 2047));
}

void MainWindow() {
    theming::WindowTheming theming;
    std::unique_ptr<ui::Window> window = Prepare(theming);
    ThemingScope scope(&theming);

    while (window->Accept()) {
        if (window->Field() == 0)
            HandleWindowEvent(*window, window->Event());
        else
            HandleControlEvent(*window, window->Event(), window->Field());
    }
    ClosingSteps();
    theming.Close();
    window.reset();
}

void CloseMainWindow(ui::Window& window) {
    ClosingSteps();
    window.Close();
    if (g_theming) g_theming->Close();
    // The theme engine is not released on this way out: the process ends here and takes it along.
    Host().Exit(0);
    std::abort();  // Exit does not return
}

}  // namespace vk
