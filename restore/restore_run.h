// The extraction run of the restore window: one archive into the data folder, all or nothing,
// after the files it will replace have been saved into a safety archive (in the backup folder, or
// in the default backup folder when the backup folder cannot take it).
#pragma once
#include <string>

#include "base/secret.h"

namespace vk {

struct ExtractionRequest {
    std::string archivePath;    // folder and file name of the chosen archive
    std::string destination;    // the data folder, ending in '\'
    base::SecretText password;  // blank: none; wiped with the request
    bool zipCrypto = false;     // with a password: the traditional encryption instead of AES-256
    std::string backupFolder;   // receives the safety archive when it can be written there
    std::string defaultFolder;  // the default backup folder: receives it otherwise
    std::string prefix;         // archive-name prefix
};

struct ExtractionOutcome {
    bool restored = false;
    std::string safetyArchive;  // file name (no folder) of the safety archive kept; empty when none
    std::string safetyFolder;   // the folder that holds it, as given in the request
};

// The name of the safety archive for a date and time: prefix, " Before Restore_", yyyymmdd, "_",
// hhmmss, ".zip".
std::string SafetyArchiveName(const std::string& prefix, int date, int time);

// Runs the extraction. An archive that cannot be opened gives a message and nothing more; the
// program ends (after its message) when the library refuses the member specification or the
// destination.
ExtractionOutcome ExtractionRun(const ExtractionRequest& request);

}  // namespace vk
