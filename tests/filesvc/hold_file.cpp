// hold_file <name> <mode> [lock]
// Opens <name> in this process with the open mode <mode> (hex, e.g. 42 or 12) and keeps it open
// until its standard input is closed. A name with "\!" is opened as the DIARY table through the
// file driver ("lock" also writes this process's lock marker); any other name as a plain file with
// the mode's access and sharing. Prints "ready" once it holds the file, or "error <code>" and ends
// with exit code 2.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/tables/diary.h"
#include "runtime/win32/file_table.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: hold_file <name> <mode hex> [lock]\n");
        return 1;
    }
    const std::string name = argv[1];
    const int mode = static_cast<int>(std::strtol(argv[2], nullptr, 16));
    const bool lock = argc > 3 && std::string(argv[3]) == "lock";
    vk::tables::FileTable table(name, vk::tables::DiaryDef(), vk::tables::DiaryOwnerPassword());
    HANDLE file = INVALID_HANDLE_VALUE;
    if (name.find("\\!") != std::string::npos) {
        table.Open(mode);
        if (vk::tables::ErrorCode() == 0 && lock) table.Lock();
        if (vk::tables::ErrorCode() != 0) {
            std::printf("error %d\n", vk::tables::ErrorCode());
            return 2;
        }
    } else {
        const DWORD access = (mode & 0xF) == 0   ? GENERIC_READ
                             : (mode & 0xF) == 1 ? GENERIC_WRITE
                                                 : GENERIC_READ | GENERIC_WRITE;
        const int deny = (mode >> 4) & 0xF;
        const DWORD share = deny == 1   ? 0
                            : deny == 2 ? FILE_SHARE_READ
                            : deny == 3 ? FILE_SHARE_WRITE
                                        : FILE_SHARE_READ | FILE_SHARE_WRITE;
        file =
            CreateFileA(name.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            std::printf("error %lu\n", GetLastError());
            return 2;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[64];
    DWORD got = 0;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (table.IsOpen()) table.Close();
    return 0;
}
