// Holds a file open the way another program would, for the end-to-end scenarios:
//   backup_hold_file PATH deny-read|share-all READY-FILE [SECONDS]
// Opens PATH (deny-read: no sharing at all; share-all: read and write shared), then creates
// READY-FILE and keeps the file open until READY-FILE is deleted or SECONDS (default 120) pass.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: backup_hold_file PATH deny-read|share-all READY-FILE [SECONDS]\n");
        return 2;
    }
    DWORD share = std::strcmp(argv[2], "deny-read") == 0 ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE h = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "backup_hold_file: cannot open %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    HANDLE ready = CreateFileA(argv[3], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_ALWAYS, 0, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    DWORD limit = (argc > 4 ? static_cast<DWORD>(std::atoi(argv[4])) : 120) * 1000;
    for (DWORD waited = 0; waited < limit; waited += 100) {
        if (GetFileAttributesA(argv[3]) == INVALID_FILE_ATTRIBUTES) break;
        Sleep(100);
    }
    CloseHandle(h);
    return 0;
}
