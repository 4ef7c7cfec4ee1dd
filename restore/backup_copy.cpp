/*
 * Extracts a backup into a new folder of its own, leaving the data folder alone. CopyFolderFor
 * proposes a free name, InsideDataFolder tells whether a folder lies in the data folder, and
 * ExtractCopy makes the folder and runs the extraction there. ExtractCopy does not call the other
 * two, so its caller has to apply them. Messages during the run come from the restore window's
 * observer, except the closing one.
 */
#include "restore/backup_copy.h"

#include <windows.h>

#include <memory>

#include "restore/restore_run.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "runtime/win32/wide.h"
#include "runtime/win32/window.h"
#include "zip/files.h"

namespace vk {

namespace {

// The restore window's observer, but the end of a copy is told as a copy.
class CopyObserver : public ExtractionObserver {
  public:
    CopyObserver(std::string folder) : folder_(std::move(folder)), window_(RestoreWindowObserver()) {}
    void Opened(const std::string& a, const std::string& d) override { window_->Opened(a, d); }
    void Step(std::string_view title) override { window_->Step(title); }
    bool Progress(int percent, std::string_view name) override { return window_->Progress(percent, name); }
    void Closing() override { window_->Closing(); }
    void CannotOpen(const std::string& archive) override { window_->CannotOpen(archive); }
    void Refused(const std::string& text) override { window_->Refused(text); }
    void ExtractFailed(int result) override { window_->ExtractFailed(result); }
    void HeldOpen(const std::string& name, const std::string& prefix) override {
        window_->HeldOpen(name, prefix);
    }
    void NoRoom(const std::string& text) override { window_->NoRoom(text); }
    bool RestoreWithoutSafetyCopy() override { return true; }  // a copy has none
    void Restored(const std::string&, bool) override {
        Host().Play(Sound::Asterisk);
        Host().Message(
            "A copy of the backup was extracted into " + folder_ + ".|The data folder was not changed.",
            "Extract a Copy", Icon::Information, BUTTON_OK, BUTTON_OK);
    }

  private:
    std::string folder_;
    std::unique_ptr<ExtractionObserver> window_;
};

// The closing backslash makes later prefix comparisons stop at whole folder names.
std::string Folded(const std::string& path) {
    return vkzip::files::FoldName(AddBackslash(Clip(path)));
}

}  // namespace

std::string CopyFolderFor(const std::string& parent, const std::string& archiveName) {
    std::string stem = Clip(archiveName);
    // Only a name longer than the extension loses it: "Set.zip" becomes "Set", but ".zip" stays as
    // it is.
    if (stem.size() > 4 && EqualsNoCase(stem.substr(stem.size() - 4), ".zip")) stem.resize(stem.size() - 4);
    const std::string base = AddBackslash(Clip(parent)) + stem;
    std::string folder = base;
    // Tries "Set", then "Set (2)" and so on up to "Set (999)". That last name is returned without
    // a test, and ExtractCopy refuses it if it exists.
    for (int n = 2; Exists(folder) && n < 1000; ++n) folder = base + " (" + std::to_string(n) + ")";
    return folder;
}

bool InsideDataFolder(const std::string& folder, const std::string& dataFolder) {
    const std::string f = Folded(folder);
    const std::string d = Folded(dataFolder);
    // The data folder itself counts as inside. With "C:\Data\" as the prefix, "C:\Data\Old\"
    // matches and "C:\Data2\" does not.
    return !d.empty() && f.size() >= d.size() && f.compare(0, d.size(), d) == 0;
}

bool ExtractCopy(const std::string& archivePath, const std::string& folder, const base::SecretText& password,
                 const std::string& backupFolder) {
    // Fails when the folder already exists or its parent does not, so from here on the destination
    // is one this call has made.
    if (!CreateDirectoryW(win::Wide(folder).c_str(), nullptr)) {
        Host().Message("The folder " + folder + " could not be made.|Choose another folder.",
                       "Extract a Copy", Icon::Exclamation, BUTTON_OK, BUTTON_OK);
        return false;
    }
    ExtractionRequest request;
    request.archivePath = archivePath;
    request.destination = AddBackslash(folder);
    request.password = password;
    request.backupFolder = backupFolder;
    // The folder is new, so there is no earlier restore to recover in it and there are no replaced
    // files to save. The extract step keeps its default, unlike in CheckBackup.
    request.steps.recover = false;
    request.steps.saveReplaced = false;
    CopyObserver observer(folder);
    const ExtractionOutcome outcome = ExtractionRun(request, observer);
    if (!outcome.restored) {
        (void)RemoveDirectoryW(win::Wide(folder).c_str());  // only when it is still empty
        return false;
    }
    Host().ShellOpen(0, folder);
    return true;
}

}  // namespace vk
