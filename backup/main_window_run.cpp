// The backup run of the main window: its observer sets the main window's controls, plays the sounds
// and shows the messages, and shows the progress window from the start of the staging to the end of
// the write.
#include <windows.h>

#include <memory>
#include <string>

#include "app/state.h"
#include "backup/backup.h"
#include "backup/backup_run.h"
#include "backup/copy_step.h"
#include "backup/progress_window.h"
#include "resources/main_window_layout.h"
#include "runtime/host.h"
#include "runtime/win32/progress_display.h"
#include "runtime/win32/window.h"
#include "zip/result.h"

namespace vk {

namespace {

using M = MainWindowCtl;

// What the window's run says when DIARY cannot be opened for sole use because access is denied.
constexpr const char* kDataDeniedText =
    "The data files cannot be opened for sole use: access is denied.|DIARY is read-only, on a read-only "
    "share, or this user|may not change it (no other workstation need be using it).";

class MainWindowObserver : public BackupObserver {
  public:
    explicit MainWindowObserver(ui::Window& window) : window_(window) {}

    InUseAnswer FilesInUse(DataFiles state, const std::string&) override {
        Host().Play(Sound::Asterisk);
        const int answer = Host().Message(
            state == DataFiles::Denied
                ? std::string(kDataDeniedText) + "||Do you wish to perform a backup now?"
                : "The data files are in use by another workstation.|You can backup these files, however, "
                  "it is safer |to perform a backup when no-one else is using|the software.||Do you wish to "
                  "perform a backup now?",
            state == DataFiles::Denied ? "Access denied" : "Files in use", Icon::Information,
            BUTTON_YES | BUTTON_NO, BUTTON_YES);
        return answer == BUTTON_YES ? InUseAnswer::GoOn : InUseAnswer::Stop;
    }

    void Started() override {
        window_.WaitCursor(true);
        window_.Disable(M::VIEWFOLDERBUTTON);
        window_.Disable(M::EXIT);
        window_.Disable(M::STARTBUTTON2);
        window_.Disable(M::STARTDROPBUTTON);
        window_.SetText(M::PROGRESSTEXT, "Creating backup...");
        window_.Repaint();
    }

    void Waiting() override {
        if (!toldWaiting_) {
            window_.SetText(M::PROGRESSTEXT, "Waiting for another backup run to finish...");
            window_.Repaint();
            toldWaiting_ = true;
        }
        // Lets Windows see that the window still answers while the run waits for the lock.
        MSG msg;
        (void)PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }

    void WaitOver(bool held) override {
        if (!held) return;
        window_.SetText(M::PROGRESSTEXT, "Creating backup...");
        window_.Repaint();
    }

    void StagingStarted() override {
        // The main window takes no input while the progress window is up.
        blocked_ = std::make_unique<ui::InputBlocked>(window_);
        progress_ = BackupProgress::Open(kBackupCaption, LOC.DESTINATIONFOLDER, kBackupFileSpec);
    }

    void Copying(std::string_view file, int percent) override {
        if (progress_) {
            progress_->Copying(file, percent);
        } else {
            MSG msg;
            (void)PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }
    }

    WriteOutcome Write(const StagedArchive& archive) override {
        if (!progress_) return {vkzip::VKZ_ERR_ARGUMENT, false};  // the window could not be opened
        blocked_.reset();  // input back before the progress window goes, so that the main window is active
        (void)progress_->Write(archive.password, archive.archiveName);
        progress_.reset();
        return {GLO.ZIPRESULT, true};
    }

    void CopyStarted(const std::string& folder) override {
        window_.SetText(M::PROGRESSTEXT, "Copying the backup set to " + folder + "...");
        window_.Repaint();
    }

    void CopyGoesOn() override {
        // Lets Windows see that the window still answers while a slow drive takes the copy.
        MSG msg;
        (void)PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }

    void Finished(const BackupResult& result) override {
        // The progress window goes before any message.
        blocked_.reset();
        progress_.reset();
        if (result.end == BackupEnd::DataMissing || result.end == BackupEnd::FilesInUse ||
            result.end == BackupEnd::AccessDenied)
            return;
        window_.WaitCursor(false);
        window_.Enable(M::EXIT);
        if (result.end == BackupEnd::Written) {
            std::string outcome = result.text.empty() ? "Backup Successfully Completed"
                                                      : "Backup Successfully Completed (" + result.text + ")";
            if (result.copy.end == CopyEnd::Copied) outcome += "; " + CopyWords(result.copy);
            if (result.copy.end == CopyEnd::NotCopied) outcome += ", but " + CopyWords(result.copy);
            window_.SetText(M::PROGRESSTEXT, outcome);
            window_.Unhide(M::TICK);
            Host().Play(Sound::Asterisk);
            window_.Enable(M::STARTBUTTON2);
            window_.SetText(M::STARTBUTTON2, "View Backup Set");
            window_.Disable(M::STARTDROPBUTTON);
            window_.Enable(M::VIEWFOLDERBUTTON);
            // A reason longer than the progress text can show is shown whole in a message.
            if (!window_.TextWhole(M::PROGRESSTEXT))
                (void)Host().Message(outcome, "Backup", Icon::Information, BUTTON_OK, BUTTON_OK);
            return;
        }
        window_.SetText(M::PROGRESSTEXT, "There was a problem creating the backup file.");
        window_.Unhide(M::CROSS);
        Host().Play(Sound::Exclamation);
        // A failed write is told by its code alone; the other failures say why after it.
        std::string text =
            "There was a problem creating the backup file.|Error Code:" + std::to_string(GLO.ZIPRESULT);
        if (result.end != BackupEnd::WriteFailed) {
            text += "||" + result.text;
        } else if (GLO.ZIPRESULT == vkzip::VKZ_ERR_PASSWORD_CODE_PAGE) {
            text += "||" + std::string(vkzip::ResultText(GLO.ZIPRESULT)) + ".";  // a refusal says what to do
        }
        window_.Repaint();
        Host().Message(text, "Backup Error", Icon::Exclamation, BUTTON_OK, BUTTON_OK);
    }

  private:
    ui::Window& window_;
    bool toldWaiting_ = false;
    std::unique_ptr<ui::InputBlocked> blocked_;
    std::unique_ptr<BackupProgress> progress_;
};

}  // namespace

BackupOutcome RunBackup(ui::Window& mainWindow, bool includeProgram) {
    MainWindowObserver observer(mainWindow);
    BackupRequest request;
    request.includeProgram = includeProgram;
    request.lockWait = StagingLockWait();
    const BackupResult result = RunBackupSteps(request, observer);
    switch (result.end) {
        case BackupEnd::Written:
            return BackupOutcome::Written;
        case BackupEnd::DataMissing:
        case BackupEnd::FilesInUse:
        case BackupEnd::AccessDenied:
            return BackupOutcome::Stopped;
        default:
            return BackupOutcome::Failed;
    }
}

}  // namespace vk
