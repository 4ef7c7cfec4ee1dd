// The extraction run of the restore window: one archive into the data folder, all or nothing,
// after the files it will replace have been saved into a safety archive (in the backup folder, or
// in the default backup folder when the backup folder cannot take it).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "base/secret.h"

namespace vk {

// The steps an extraction run takes. A restore takes them all. The run is one sequence: a run that
// only checks an archive, or extracts a copy elsewhere, is the same run with steps switched off.
struct ExtractionSteps {
    bool recover = true;       // an interrupted restore into the destination is finished first
    bool saveReplaced = true;  // the files it replaces are saved into a safety archive first
    bool extract = true;       // false: the test pass only; nothing is written
};

struct ExtractionRequest {
    std::string archivePath;    // folder and file name of the chosen archive
    std::string destination;    // the data folder, ending in '\'
    base::SecretText password;  // blank: none; wiped with the request
    bool zipCrypto = false;     // with a password: the traditional encryption instead of AES-256
    std::string backupFolder;   // receives the safety archive when it can be written there
    std::string defaultFolder;  // the default backup folder: receives it otherwise
    std::string prefix;         // archive-name prefix
    ExtractionSteps steps;
};

struct ExtractionOutcome {
    bool checked = false;  // every member read back and verified (the test pass)
    bool restored = false;
    std::string safetyArchive;  // file name (no folder) of the safety archive kept; empty when none
    std::string safetyFolder;   // the folder that holds it, as given in the request
};

// The name of the safety archive for a date and time: prefix, " Before Restore_", yyyymmdd, "_",
// hhmmss, ".zip".
std::string SafetyArchiveName(const std::string& prefix, int date, int time);

// What the extraction run tells and asks while it runs: the steps and their progress, then how it
// ended. Every failure is told once, after Closing.
class ExtractionObserver {
  public:
    virtual ~ExtractionObserver() = default;
    // The steps begin (after the archive was opened and the recovery done): the progress display.
    virtual void Opened(const std::string& /*archive*/, const std::string& /*destination*/) {}
    virtual void Step(std::string_view /*title*/) {}
    // Percent done of the step and the member or file being handled; false asks the step to stop.
    virtual bool Progress(int /*percent*/, std::string_view /*name*/) { return true; }
    // The steps are over (before any outcome below): the progress display goes.
    virtual void Closing() {}

    // The archive cannot be opened: the user chooses another.
    virtual void CannotOpen(const std::string& archive) = 0;
    // The library refuses the member specification or the destination: the program ends.
    virtual void Refused(const std::string& text) = 0;
    // The test pass or the extraction failed with a zip result.
    virtual void ExtractFailed(int result) = 0;
    // The extraction failed half way and not every file it replaced could be put back (the journal
    // stays, and the next start finishes putting them back); `safetyPath` holds what it replaced.
    virtual void NotPutBack(int result, const std::string& /*safetyPath*/) { ExtractFailed(result); }
    // A file to be replaced is held open by another program (`dataName` as the user knows it).
    virtual void HeldOpen(const std::string& dataName, const std::string& prefix) = 0;
    // There is not room enough (`text` says where and how much).
    virtual void NoRoom(const std::string& text) = 0;
    // The safety archive could not be written anywhere: true to restore without it.
    virtual bool RestoreWithoutSafetyCopy() = 0;
    // The data were restored; `safetyPath` is where the safety archive went, in the default folder
    // when `inDefaultFolder`.
    virtual void Restored(const std::string& safetyPath, bool inDefaultFolder) = 0;
    // A run without extraction: every member read back and verified.
    virtual void Checked() {}
};

// The restore window's observer: the progress window (input off in the current window meanwhile),
// the messages and sounds.
std::unique_ptr<ExtractionObserver> RestoreWindowObserver();

// Runs the extraction, telling `observer`. An archive that cannot be opened is told and nothing more
// happens.
ExtractionOutcome ExtractionRun(const ExtractionRequest& request, ExtractionObserver& observer);
// The same with the restore window's observer: the program ends (after its message) when the
// library refuses the member specification or the destination.
ExtractionOutcome ExtractionRun(const ExtractionRequest& request);

}  // namespace vk
