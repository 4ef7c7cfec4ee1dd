// Finishing a restore that was interrupted (the program killed, the power gone) while it put the
// restored files in place: at program start, and before every restore into the data folder.
#pragma once
#include <string>

namespace vkzip::journal {
struct RecoveryReport;
}

namespace vk {

// The one message that tells the user what was found and what was done; empty when nothing was found.
std::string RecoveryMessage(const vkzip::journal::RecoveryReport& report, int result);

// Completes or undoes an interrupted restore into `dataFolder` (UTF-8) and shows RecoveryMessage
// when there was one. False when the folder could not be put right (or another restore into it is running).
bool RecoverInterruptedRestore(const std::string& dataFolder);

// Removes what an interrupted archive write left in `folder` (UTF-8): the partial safety archive of
// a restore killed while it saved the files it replaces, whose run no longer holds its lock.
void RemoveStaleTemporaries(const std::string& folder);

}  // namespace vk
