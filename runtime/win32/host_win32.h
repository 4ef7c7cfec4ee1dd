// The production host: real message boxes, choosers, menus, sounds, the shell and new processes.
#pragma once
#include "runtime/host.h"

namespace vk {

// The one production host. The program's entry point and the tests' main install it with SetHost.
HostServices& ProductionHost();

}  // namespace vk
