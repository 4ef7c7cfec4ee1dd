// The restore window, opened from the main window's Restore button.
#pragma once

namespace vk {

// Opens the restore window and returns when it has closed.
void RestoreWindow();

}  // namespace vk
