#include "restore/restore.h"

namespace vk {

// Placeholder until the restore window lands.
void RestoreWindow() {}

}  // namespace vk
