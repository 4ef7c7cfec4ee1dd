// Staging speed: CopyFileTo (full sharing, no flush, a temporary file only over an existing target)
// against the system's CopyFileA on the same files, and the folder listing of a large folder.
// Usage: vk_bench_copy [folder] [megabytes] [small files]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/win32/services.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Fills a new or replaced file with `bytes` of noise by writing one block of at most 1 MB over and
// over. False when the file can't be created or a write fails or falls short.
bool WriteBlob(const std::string& path, std::size_t bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The block has at least one byte even for a size of 0; the write loop then doesn't run and
    // the file stays empty.
    std::vector<char> block(std::min<std::size_t>(bytes ? bytes : 1, 1 << 20));
    unsigned x = 12345;
    // Takes the top byte of each 32-bit step, because the low bits of such a generator repeat
    // after very short cycles.
    for (char& c : block) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    bool ok = true;
    for (std::size_t done = 0; done < bytes && ok;) {
        const DWORD n = static_cast<DWORD>(std::min(block.size(), bytes - done));
        DWORD put = 0;
        ok = WriteFile(h, block.data(), n, &put, nullptr) && put == n;
        done += n;
    }
    CloseHandle(h);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    char tmp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, tmp);
    // GetTempPathA ends its path with a backslash, so the name follows directly.
    const std::string root = (argc > 1 ? std::string(argv[1]) : std::string(tmp) + "vk-copy-bench");
    const std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 200;
    const int smallFiles = argc > 3 ? std::atoi(argv[3]) : 2000;
    CreateDirectoryA(root.c_str(), nullptr);
    const std::string src = root + "\\src", a = root + "\\ours", b = root + "\\system";
    for (const std::string& d : {src, a, b}) CreateDirectoryA(d.c_str(), nullptr);

    if (!WriteBlob(src + "\\big.tps", megabytes << 20))
        return std::fprintf(stderr, "cannot write test data\n"), 1;
    for (int i = 0; i < smallFiles; ++i) {
        // Sizes cycle through seven steps from 4096 to 10096 bytes.
        if (!WriteBlob(src + "\\small" + std::to_string(i) + ".tps", 4096 + (i % 7) * 1000)) return 1;
    }

    // Each copy twice, alternating, and the faster run of each counted, so that neither pays alone for
    // writing back the freshly made source.
    double bigOurs = 1e9, bigSys = 1e9;
    bool okOurs = true, okSys = true;
    std::chrono::steady_clock::time_point t;
    for (int round = 0; round < 2; ++round) {
        t = std::chrono::steady_clock::now();
        // The copy stands before `&& okSys`, so it still runs and is timed after an earlier
        // failure. FALSE lets it overwrite, which the second round needs because the target exists
        // by then.
        okSys = CopyFileA((src + "\\big.tps").c_str(), (b + "\\big.tps").c_str(), FALSE) != FALSE && okSys;
        bigSys = std::min(bigSys, Seconds(t));
        t = std::chrono::steady_clock::now();
        // CopyFileTo is given the target folder, while CopyFileA needs the full target name.
        okOurs = vk::CopyFileTo(src + "\\big.tps", a) && okOurs;
        bigOurs = std::min(bigOurs, Seconds(t));
    }

    t = std::chrono::steady_clock::now();
    std::vector<vk::FFRecord> list;
    // The pattern also matches big.tps, so both loops below skip it by name.
    vk::Directory(list, src + "\\*.tps", 0);
    const double listing = Seconds(t);

    t = std::chrono::steady_clock::now();
    for (const vk::FFRecord& r : list) {
        if (r.FILENAME != "big.tps" &&
            !CopyFileA((src + "\\" + r.FILENAME).c_str(), (b + "\\" + r.FILENAME).c_str(), FALSE)) {
            return 1;
        }
    }
    const double smallSys = Seconds(t);
    t = std::chrono::steady_clock::now();
    for (const vk::FFRecord& r : list) {
        if (r.FILENAME != "big.tps" && !vk::CopyFileTo(src + "\\" + r.FILENAME, a)) return 1;
    }
    const double smallOurs = Seconds(t);

    // Ratios are our time over the system's: below 1 means CopyFileTo was faster. A failed big
    // copy is only noted in the text, whereas a failed small copy has already ended the run.
    std::printf(
        "big file %zu MB: CopyFileTo %.3f s (%.0f MB/s), CopyFileA %.3f s (%.0f MB/s), ratio %.2f%s\n",
        megabytes, bigOurs, megabytes / bigOurs, bigSys, megabytes / bigSys, bigOurs / bigSys,
        okOurs && okSys ? "" : " (a copy failed)");
    std::printf("%d small files: CopyFileTo %.3f s, CopyFileA %.3f s, ratio %.2f\n", smallFiles, smallOurs,
                smallSys, smallOurs / smallSys);
    std::printf("listing %zu entries: %.4f s\n", list.size(), listing);

    // Leave nothing behind.
    for (const std::string& d : {src, a, b}) {
        std::vector<vk::FFRecord> all;
        vk::Directory(all, d + "\\*.*", 0);
        // RemoveDirectoryA removes only empty folders, so the files go first, then the three
        // folders, and the root last. A root that holds anything else stays.
        for (const vk::FFRecord& r : all) DeleteFileA((d + "\\" + r.FILENAME).c_str());
        RemoveDirectoryA(d.c_str());
    }
    RemoveDirectoryA(root.c_str());
    return 0;
}
