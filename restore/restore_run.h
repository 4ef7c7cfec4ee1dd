// The extraction run of the restore window: one archive into the data folder, all or nothing,
// after the files it will replace have been saved into a safety archive in the backup folder.
#pragma once
#include <string>

namespace vk {

struct ExtractionRequest {
    std::string archivePath;   // folder and file name of the chosen archive
    std::string destination;   // the data folder, ending in '\'
    std::string password;      // blank: none
    std::string backupFolder;  // receives the safety archive
    std::string prefix;        // archive-name prefix
};

struct ExtractionOutcome {
    bool restored = false;
    std::string safetyArchive;  // file name (no folder) of the safety archive kept; empty when none
};

// The name of the safety archive for a date and time: prefix, " Before Restore_", yyyymmdd, "_",
// hhmmss, ".zip".
std::string SafetyArchiveName(const std::string& prefix, int date, int time);

// Runs the extraction. Ends the program (after its message) when the library refuses the archive
// path, the member specification or the destination.
ExtractionOutcome ExtractionRun(const ExtractionRequest& request);

}  // namespace vk
