/*
 * Runs the restore window: it shows the archives of one folder and hands the highlighted one to a
 * restore, a check or a copy. WindowSurface carries what the backup list asks for to the live
 * window, and ListEventOf translates the window's events for the way back. RestoreWindowRun joins
 * them with the BACKUPHIST store, opens the table before the window and drives the event loop.
 * Before an archive is used, the folder entry is updated and the highlighted record reread,
 * because the archive's path is built from BACKUPFOLDER_ and the file name in the record buffer.
 */
#include "restore/restore.h"

#include <memory>
#include <string>
#include <vector>

#include "app/check_record.h"
#include "app/settings.h"
#include "app/startup_values.h"
#include "app/state.h"
#include "filesvc/filesvc.h"
#include "resources/restore_window_layout.h"
#include "restore/backup_check.h"
#include "restore/backup_copy.h"
#include "restore/backup_list.h"
#include "restore/backup_store.h"
#include "restore/restore_facts.h"
#include "restore/restore_run.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/tables/backuphist.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "theming/hooks.h"

namespace vk {

namespace {

using C = RestoreWindowCtl;

// Numbered from EVENT_User to stay apart from the standard events in the same switch; a resize
// posts it and a later turn of the loop handles it.
constexpr int EVENT_DeferredRefresh = ui::EVENT_User + 1;

// LastKey gives the window's key number to the list as a plain int, without translation, so both
// sets of numbers have to agree; a difference stops the build here.
static_assert(int{LISTKEY_MouseLeft2} == int{ui::KEY_MouseLeft2} &&
              int{LISTKEY_MouseRight} == int{ui::KEY_MouseRight} &&
              int{LISTKEY_AppsKey} == int{ui::KEY_AppsKey});

// The restore window's list as the backup list sees it.
class WindowSurface : public BackupListSurface {
  public:
    // The pointer is borrowed. It is null until Run has opened the window and again after the
    // loop; in that state the calls that need a window do nothing or return a neutral value, which
    // lets the list be opened first.
    void Attach(ui::Window* window) { window_ = window; }

    // Answers 1 without a window, because the interface promises at least one row.
    int VisibleRows() const override { return window_ ? window_->ListVisibleRows(C::LIST) : 1; }
    void SetRows(const std::vector<BackupRow>& rows) override {
        if (!window_) return;
        std::vector<std::vector<std::string>> cells;
        cells.reserve(rows.size());
        // Three cells a row in the order DATE, TIME, FILENAME, the numbers as plain decimal text.
        // POSITION is not passed on: it means something to the view, not to the window.
        for (const BackupRow& r : rows)
            cells.push_back({std::to_string(r.DATE), std::to_string(r.TIME), r.FILENAME});
        window_->ListSetRows(C::LIST, std::move(cells));
    }
    void Select(int row) override {
        if (window_) window_->ListSelect(C::LIST, row);
    }
    int Selection() const override { return window_ ? window_->ListSelection(C::LIST) : 0; }
    void ShowVScroll(bool show) override {
        if (window_) window_->ListShowVScroll(C::LIST, show);
    }
    void SetThumb(int position) override {
        if (window_) window_->ListSetThumb(C::LIST, position);
    }
    void ArmKeys() override {
        if (window_) window_->ListArmKeys(C::LIST, {ui::KEY_MouseLeft2, ui::KEY_MouseRight, ui::KEY_AppsKey});
    }
    void PostToList(ListEvent event) override {
        if (!window_) return;
        // NewSelection is the starting value, so an event other than the two scroll ends is posted
        // as a new selection; callers keep to the three events the interface names.
        int e = ui::EVENT_NewSelection;
        if (event == ListEvent::ScrollTop) e = ui::EVENT_ScrollTop;
        if (event == ListEvent::ScrollBottom) e = ui::EVENT_ScrollBottom;
        window_->Post(e, C::LIST);
    }
    int LastKey() const override { return window_ ? window_->LastKey() : LISTKEY_None; }
    void ForgetKey() override {
        if (window_) window_->ForgetKey();
    }
    int MouseRow() const override { return window_ ? window_->MouseRow() : 0; }
    void Redisplay() override {
        if (window_) window_->Display();
    }
    void CloseWindow() override {
        if (window_) window_->Close();
    }
    void WaitCursor(bool on) override {
        if (window_) window_->WaitCursor(on);
    }
    void PopupMenu(std::string_view items) override { (void)Host().PopupMenu(items); }
    void ListFolder(std::vector<FFRecord>& list, std::string_view pattern) override {
        Directory(list, pattern, 0);  // files only: a folder cannot be restored
    }
    void Warn(int warning, std::string_view table) override { (void)ShowWarning(warning, table); }

  private:
    ui::Window* window_ = nullptr;
};

// "Backups" under the folder the program was started from, which holds the data folder.
std::string DefaultBackupFolder() {
    std::string data = Clip(GLO.DATAPATH);
    // The trailing separator goes first, or it would be the last one found below. "C:\App\Data\"
    // becomes "C:\App\Data", the cut then leaves "C:\App\" and the result is "C:\App\Backups";
    // without this step it would be "C:\App\Data\Backups".
    if (!data.empty() && (data.back() == '\\' || data.back() == '/')) data.pop_back();
    const std::size_t slash = data.find_last_of("\\/");
    // A blank path or a bare name has no folder above it to build on, so the default is blank.
    if (slash == std::string::npos) return {};
    return data.substr(0, slash + 1) + "Backups";
}

// Returns false and leaves `out` unset for an event the list does not browse with, so the result
// must be tested before `out` is read.
bool ListEventOf(int event, ListEvent& out) {
    switch (event) {
        case ui::EVENT_NewSelection:
            out = ListEvent::NewSelection;
            return true;
        case ui::EVENT_ScrollUp:
            out = ListEvent::ScrollUp;
            return true;
        case ui::EVENT_ScrollDown:
            out = ListEvent::ScrollDown;
            return true;
        case ui::EVENT_PageUp:
            out = ListEvent::PageUp;
            return true;
        case ui::EVENT_PageDown:
            out = ListEvent::PageDown;
            return true;
        case ui::EVENT_ScrollTop:
            out = ListEvent::ScrollTop;
            return true;
        case ui::EVENT_ScrollBottom:
            out = ListEvent::ScrollBottom;
            return true;
        case ui::EVENT_ScrollDrag:
            out = ListEvent::ScrollDrag;
            return true;
        case ui::EVENT_AlertKey:
            out = ListEvent::AlertKey;
            return true;
        default:
            return false;
    }
}

// One opening of the window. Its handlers run to their end, messages and choosers included, before
// the loop takes the next event.
class RestoreWindowRun {
  public:
    RestoreWindowRun()
        : store_(BackupHistTable(), tables::BAC_BYDATETIME, [](tables::Table& t) { OpenTable(t, true); }),
          list_(store_, surface_, GLO.DIRLIST, GLO.PREFIX) {}

    void Run() {
        // Runs while the surface is still detached: the table is open and the page empty before
        // there is a window to show them.
        list_.Open();
        theming::WindowTheming theming;
        window_ = ui::Window::Open(kRestoreWindowLayout);
        if (!window_) {
            // Without a window there is no close event to close the list, so the table opened
            // above is closed here.
            list_.Close();
            Host().Message("The restore window could not be opened.", "Restore Data", Icon::Stop, BUTTON_OK,
                           BUTTON_OK);
            return;
        }
        surface_.Attach(window_.get());
        // The themed look gives the list's highlight bar a colour of its own.
        if (theming.Opened(*window_)) window_->SetProp(C::LIST, ui::Prop::ListColor, "11913158");
        // Cut to 255, the length the folder entry is bound with below; the same limit is applied
        // to a folder taken from the chooser.
        BACKUPFOLDER_ = Cut(InStartFolder(settings::BackupFolder()), 255);
        // The window receives the addresses of both strings, so they must outlive it.
        window_->Bind(C::GLO_DATAPATH, &GLO.DATAPATH, 256);
        window_->Bind(C::LOC_BACKUPFOLDER, &BACKUPFOLDER_, 255);
        window_->SetStatus(1, "Browsing Records");
        list_.Fill(BACKUPFOLDER_);
        list_.ArmKeys();
        window_->Display();

        while (window_->Accept()) {
            const int event = window_->Event();
            const int control = window_->Field();
            if (control == 0)
                WindowEvent(event);
            else
                ControlEvent(event, control);
        }
        // Detached before the window is destroyed, so the surface is not left holding a dangling
        // pointer.
        surface_.Attach(nullptr);
        theming.Close();
        // Destroyed here and not left to the destructor: BACKUPFOLDER_ is declared after window_,
        // so it would be destroyed first while the window still had its address.
        window_.reset();
    }

  private:
    void WindowEvent(int event) {
        switch (event) {
            case ui::EVENT_OpenWindow:
                // Guards the first load: if the event comes again, it just moves the focus.
                if (!opened_) {
                    opened_ = true;
                    list_.Refresh(false);
                }
                window_->Select(C::GLO_DATAPATH);
                break;
            case ui::EVENT_GainFocus:
                list_.Refresh(true);
                break;
            case ui::EVENT_Sized:
                // A resize can change how many rows fit. The forced refresh is queued instead of
                // run at once, so it happens after this event has been dealt with.
                window_->Post(EVENT_DeferredRefresh);
                break;
            case EVENT_DeferredRefresh:
                list_.Refresh(true);
                break;
            case ui::EVENT_CloseWindow:
                // Matches the Open in Run for a window that did open; the failed opening closes
                // the list itself.
                list_.Close();
                break;
            default:
                break;
        }
    }

    void ControlEvent(int event, int control) {
        // Tested before the controls are told apart, so a rejected value is treated alike
        // everywhere: beep, show the control again and put the focus back on it.
        if (event == ui::EVENT_Rejected) {
            Host().Play(Sound::Beep);
            window_->Display(control);
            window_->Select(control);
            return;
        }
        if (control == C::LIST) {
            ListEvent e;
            // `e` has no value unless ListEventOf returns true. The thumb position goes along with
            // whatever event it is, though it belongs to ScrollDrag.
            if (ListEventOf(event, e)) list_.Take(e, window_->ThumbDragPosition());
            return;
        }
        if (control == C::SHEET1) {
            if (event == ui::EVENT_Accepted || event == ui::EVENT_NewSelection ||
                event == ui::EVENT_TabChanging || event == ui::EVENT_Selected)
                list_.Refresh(false);
            return;
        }
        // From here on the controls are buttons, and selecting one without pressing it starts
        // nothing.
        if (event != ui::EVENT_Accepted) return;
        switch (control) {
            case C::RESTOREBUTTON:
                RestoreSequence();
                break;
            case C::RESTOREDROPBUTTON:
                // The result is the item's number counted from 1, so the cases must follow the
                // order of the texts; a menu closed without a choice falls to the default.
                switch (Host().PopupMenu("Check This Backup|Extract a Copy...")) {
                    case 1:
                        CheckSequence();
                        break;
                    case 2:
                        CopySequence();
                        break;
                    default:
                        break;
                }
                break;
            case C::LOOKUPFILE:
                FolderSequence();
                break;
            case C::CLOSEBUTTON:
                list_.FetchHighlighted();
                window_->Close();
                break;
            default:
                break;
        }
    }

    void RestoreSequence() {
        window_->Update(C::LOC_BACKUPFOLDER);
        list_.FetchHighlighted();
        // What the restore will change, from the archive's central directory and the data folder's
        // listing; nothing when the archive cannot be read (the restore then says why).
        std::string changes;
        // Without a highlighted row the file name in the buffer is nobody's choice, so no archive
        // is compared and the warning goes out without the sentence on changes.
        if (!list_.Page().empty() && list_.Highlighted() != 0)
            changes = RestoreChangesText(
                Cut(AddBackslash(BACKUPFOLDER_) + Clip(BackupHistTable().GetString(tables::BAC_FILENAME)),
                    255),
                Clip(GLO.DATAPATH));
        Host().Play(Sound::Exclamation);
        // The bar starts a new line in the message, so it is added with the changes and a blank
        // text leaves no empty line. No is the default button.
        const int answer = Host().Message(
            "WARNING! Restoring data will overwrite your existing data.|" +
                (changes.empty() ? std::string() : changes + "|") + "Are you sure that you wish to proceed?",
            "Restore Data", Icon::Exclamation, BUTTON_YES | BUTTON_NO, BUTTON_NO);
        if (answer != BUTTON_YES) return;
        // Comes after the question, so with an empty list the user sees the warning first and this
        // message after answering Yes.
        if (list_.Page().empty() || list_.Highlighted() == 0) {
            Host().Message(
                "There is no backup to restore.|Select a folder that holds backups, then the backup "
                "to restore.",
                "Restore Data", Icon::Information, BUTTON_OK, BUTTON_OK);
            return;
        }
        tables::Table& t = BackupHistTable();
        ExtractionRequest request;
        // The name is the one FetchHighlighted put into the record buffer: "D:\Backups" and
        // "a.zip" give "D:\Backups\a.zip".
        request.archivePath = Cut(AddBackslash(BACKUPFOLDER_) + Clip(t.GetString(tables::BAC_FILENAME)), 255);
        request.destination = Clip(GLO.DATAPATH);
        request.password = GLO.PASSWORD;
        request.zipCrypto = settings::Encryption() == ZipEncryption::ZipCrypto;
        request.backupFolder = Clip(BACKUPFOLDER_);
        request.defaultFolder = DefaultBackupFolder();
        request.prefix = GLO.PREFIX;
        // The program's own handle on DIARY would keep its file from being replaced.
        tables::Table& diary = DiaryTable();
        // Remembered before closing, so that after the run, whatever its outcome, DIARY is
        // reopened if it was open and left closed if it was not.
        const bool diaryOpen = diary.IsOpen();
        if (diaryOpen) diary.Close();
        const ExtractionOutcome outcome = ExtractionRun(request);
        if (diaryOpen) OpenTable(diary, true);
        (void)settings::SetBackupFolder(BACKUPFOLDER_);
        // A safety archive now lies on disk but not in the table. Adding it spares a reread of the
        // folder, and AddArchive ignores it when it went to a folder other than the listed one.
        if (!outcome.safetyArchive.empty()) list_.AddArchive(outcome.safetyFolder, outcome.safetyArchive);
    }

    // The highlighted archive's name, or blank (and the user told) when the list offers none.
    std::string HighlightedArchive(std::string_view what) {
        // Both steps come before the test: the path needs the folder as it stands in the entry,
        // and the name needs the highlighted record in the buffer.
        window_->Update(C::LOC_BACKUPFOLDER);
        list_.FetchHighlighted();
        if (list_.Page().empty() || list_.Highlighted() == 0) {
            Host().Message("There is no backup to " + std::string(what) +
                               ".|Select a folder that holds backups, then the backup.",
                           "Restore Data", Icon::Information, BUTTON_OK, BUTTON_OK);
            return {};
        }
        return Clip(BackupHistTable().GetString(tables::BAC_FILENAME));
    }

    // Reads the highlighted archive whole; nothing is written but the record of checks.
    void CheckSequence() {
        const std::string name = HighlightedArchive("check");
        if (name.empty()) return;
        const std::string path = Cut(AddBackslash(BACKUPFOLDER_) + name, 255);
        const std::unique_ptr<ExtractionObserver> display = RestoreWindowObserver();
        const BackupCheck check = CheckBackup(path, GLO.PASSWORD, *display);
        // A backup that could not be checked for want of a password is recorded too; the one case
        // left out is NotChecked for another reason.
        if (check.outcome != CheckOutcome::NotChecked || check.needsPassword)
            (void)RecordCheck(Clip(BACKUPFOLDER_), CheckEntryOf(name, check));
        // Whole alone gets the friendly sound and icon; the remaining outcomes, NotChecked among
        // them, are shown as a warning.
        const bool whole = check.outcome == CheckOutcome::Whole;
        Host().Play(whole ? Sound::Asterisk : Sound::Exclamation);
        Host().Message(CheckText(name, check), "Check This Backup",
                       whole ? Icon::Information : Icon::Exclamation, BUTTON_OK, BUTTON_OK);
    }

    // Extracts the highlighted archive into a new folder named after it, never in the data folder.
    void CopySequence() {
        const std::string name = HighlightedArchive("extract");
        if (name.empty()) return;
        // The chooser starts in the folder above the backups: "D:\Vault\Backups\" loses its
        // trailing separator and then its last part, giving "D:\Vault".
        std::string parent = Clip(BACKUPFOLDER_);
        while (!parent.empty() && (parent.back() == '\\' || parent.back() == '/')) parent.pop_back();
        const std::size_t slash = parent.find_last_of("\\/");
        // With no separator left, as when "D:\" has shrunk to "D:", the start is the backup folder
        // itself.
        parent = slash == std::string::npos ? Clip(BACKUPFOLDER_) : parent.substr(0, slash);
        ChooserRequest request;
        request.title = "Extract a Copy Into";
        request.filter = "Folders|*.*";
        request.start = parent;
        request.flags = CHOOSE_FOLDER | CHOOSE_LONGNAME | CHOOSE_KEEPDIR;
        request.owner = reinterpret_cast<std::uintptr_t>(window_->Handle());
        std::string chosen;
        if (!Host().Choose(request, chosen)) return;
        const std::string folder = CopyFolderFor(chosen, name);
        // The folder to be made is tested, not the chosen one. Choosing "C:\App" is fine when the
        // data is in "C:\App\Data", while choosing the data folder itself is refused.
        if (InsideDataFolder(folder, Clip(GLO.DATAPATH))) {
            Host().Play(Sound::Exclamation);
            Host().Message("A copy cannot be extracted into the data folder or a folder inside it:|" +
                               folder + "||Choose another folder.",
                           "Extract a Copy", Icon::Exclamation, BUTTON_OK, BUTTON_OK);
            return;
        }
        (void)ExtractCopy(Cut(AddBackslash(BACKUPFOLDER_) + name, 255), folder, GLO.PASSWORD,
                          Clip(BACKUPFOLDER_));
    }

    void FolderSequence() {
        window_->Update(C::LOC_BACKUPFOLDER);
        list_.FetchHighlighted();
        ChooserRequest request;
        request.title = "Select Folder";
        request.filter = "Folders|*.*";
        request.start = Clip(BACKUPFOLDER_);
        request.flags = CHOOSE_FOLDER | CHOOSE_LONGNAME | CHOOSE_KEEPDIR;
        request.owner = reinterpret_cast<std::uintptr_t>(window_->Handle());
        std::string chosen;
        if (Host().Choose(request, chosen)) {
            // Kept for this window; the setting is written by RestoreSequence after a run.
            BACKUPFOLDER_ = Cut(chosen, 255);
            window_->Display(C::LOC_BACKUPFOLDER);
            list_.Refresh(false);
        }
        // Outside the condition on purpose of the entry: after a cancelled chooser, a path typed
        // by hand is still loaded.
        list_.Fill(BACKUPFOLDER_);
    }

    // The order of these three matters: list_ is given references to store_ and surface_, so they
    // are constructed before it and destroyed after it.
    WindowSurface surface_;
    MemoryBackupStore store_;
    BackupList list_;
    std::unique_ptr<ui::Window> window_;
    std::string BACKUPFOLDER_;
    bool opened_ = false;
};

}  // namespace

void RestoreWindow() {
    RestoreWindowRun run;
    run.Run();
}

}  // namespace vk
