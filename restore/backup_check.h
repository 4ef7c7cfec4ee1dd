// A check of a backup set: the archive read whole as a restore's test pass reads it (every member
// decompressed, CRC and AES authentication checked), with nothing written but the record of checks.
// It is the extraction run with its extract step off.
#pragma once
#include <cstdint>
#include <string>

#include "app/check_record.h"
#include "base/secret.h"
#include "restore/restore_run.h"

namespace vk {

struct BackupCheck {
    CheckOutcome outcome = CheckOutcome::NotChecked;
    std::string reason;  // damaged or not checked: the member and what is wrong, in words
    bool needsPassword = false;
    std::size_t files = 0;    // whole: the files it holds
    std::uint64_t bytes = 0;  // and their size
    // CheckRead::FromMedium: every read of the archive went past the system's file cache (false when
    // the volume refused that and the bytes may have come from the cache).
    bool fromMedium = false;
};

enum class CheckRead {
    ThroughCache,  // as any read: right after a backup, the bytes may come from the file cache
    FromMedium,    // past the cache where the volume allows it (zip/files.h OpenUncached), else cached
};

// What a check without a window tells: nothing (the outcome is in the returned BackupCheck).
class SilentCheckDisplay : public ExtractionObserver {
  public:
    void CannotOpen(const std::string&) override {}
    void Refused(const std::string&) override {}
    void ExtractFailed(int) override {}
    void HeldOpen(const std::string&, const std::string&) override {}
    void NoRoom(const std::string&) override {}
    bool RestoreWithoutSafetyCopy() override { return false; }
    void Restored(const std::string&, bool) override {}
};

// Checks the archive at `archivePath` (folder and file name), telling `display` the step and its
// progress (nothing else: the outcome is the caller's to tell).
BackupCheck CheckBackup(const std::string& archivePath, const base::SecretText& password,
                        ExtractionObserver& display, CheckRead read = CheckRead::ThroughCache);

// The check's one message, e.g. "Wayledger Backup_20261231_180000.zip is whole: 341 files, 312 MB."
std::string CheckText(const std::string& archiveName, const BackupCheck& check);

// The record's entry for the check of `archiveName`, now.
CheckEntry CheckEntryOf(const std::string& archiveName, const BackupCheck& check);

// "yyyy-mm-dd hh:mm:ss" on the local clock, now.
std::string NowForTheRecord();

}  // namespace vk
