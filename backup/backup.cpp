#include "backup/backup.h"

namespace vk {

// Placeholder until the backup run lands.
void RunBackup(ui::Window&, bool) {}
void CheckFilesInUse(ui::Window&) {}
void EmptyFolder(const std::string&) {}

}  // namespace vk
