// Program start and end, apart from the process entry point (tests run it as a whole).
#pragma once

namespace vk {

// Initialises the platform and the shared values, runs the main window, releases what was set up.
// Returns the exit code (0).
int RunProgram();

}  // namespace vk
