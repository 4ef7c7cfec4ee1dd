// The production host: real message boxes, choosers, menus, sounds, the shell and new processes.
#pragma once
#include <string>

#include "runtime/host.h"

namespace vk {

// The one production host. The program's entry point and the tests' main install it with SetHost.
HostServices& ProductionHost();

// How the production host's Run starts a program: directly (CreateProcessW, `commandLine` whole), or
// through the shell (ShellExecuteExW with `arguments`), which asks for elevation where the program's
// manifest requires it. False with the Win32 error on failure. Tests replace it with one that answers
// as Windows does; nullptr puts the real calls back.
using StartProgramCall = bool (*)(const std::wstring& program, const std::wstring& commandLine,
                                  const std::wstring& arguments, bool throughShell, unsigned long& error);
void SetStartProgramForTest(StartProgramCall call);

}  // namespace vk
