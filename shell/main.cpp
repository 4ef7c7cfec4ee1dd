/*
 * Installs the production host before running the program, whose result becomes the exit code.
 */
#include <windows.h>

#include "runtime/win32/host_win32.h"
#include "shell/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    vk::SetHost(&vk::ProductionHost());
    return vk::RunProgram();
}
