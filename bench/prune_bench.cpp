// Speed of removing old backup sets: a folder of SETS "Wayledger Backup_yyyymmdd_hhmmss.zip" sets, a
// few archives made before restores and some unrelated files; the whole pruning down to KEEP sets is
// timed: listing the folder, choosing the sets and deleting them. Natively the folder is listed and
// its files deleted through the standard library around the run's choice; on Windows the backup run's
// own pruning (settings, listing, choice, deletion) is timed.
//   vk_bench_prune [SETS] [KEEP] [PARENT]     default 10000 sets, keep 3, the temporary folder
// The files are made in a new folder of the benchmark's own under PARENT, removed at the end.
// Prints seconds per phase (native) or of the whole, best of three runs; checks that exactly the
// oldest sets went and nothing else; exits 3 when the best run takes a second or more.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "backup/retention.h"
#include "runtime/datetime.h"
#include "runtime/files.h"

#ifdef _WIN32
#include "app/settings.h"
#include "app/state.h"
#include "backup/backup.h"
#include "runtime/win32/services.h"
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "Wayledger";

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Set i is i hours after midnight of 1 January 2000; the highest is the one just written.
std::string SetName(int i) {
    const vk::Date date = vk::DateFromYmd(2000, 1, 1) + i / 24;
    const vk::Time time = vk::TimeFromHms(i % 24, 0, 0);
    return std::string(kPrefix) + " Backup_" + vk::Format(date, "D12") + "_" + vk::Format(time, "T05") +
           ".zip";
}

std::vector<std::string> Others() {
    std::vector<std::string> names = {"notes.zip", "Other Backup_20200101_000000.zip",
                                      "Wayledger Backup_.txt", "VaultKit.log", "Wayledger Backup.zip"};
    for (int i = 0; i < 20; ++i)
        names.push_back(std::string(kPrefix) + " Before Restore_" + std::to_string(20100101 + i) +
                        "_120000.zip");
    for (int i = 0; i < 50; ++i) names.push_back("readme " + std::to_string(i) + ".txt");
    return names;
}

// A new folder under `parent`, so that what the benchmark fills and removes is only what it made;
// empty when none could be made.
fs::path OwnFolder(const fs::path& parent) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
        fs::path own = parent / ("vk_bench_prune-" + std::to_string(random()));
        if (fs::create_directory(own, ec)) return own;
    }
    return {};
}

// `folder` is the benchmark's own (OwnFolder).
void Fill(const fs::path& folder, int sets) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < sets; ++i) std::ofstream(folder / SetName(i), std::ios::binary) << "PK\x05\x06";
    for (const std::string& name : Others()) std::ofstream(folder / name, std::ios::binary) << "other";
}

// Exactly the newest `keep` sets and every other file remain.
bool Checked(const fs::path& folder, int sets, int keep) {
    std::set<std::string> expected;
    for (int i = std::max(0, sets - keep); i < sets; ++i) expected.insert(SetName(i));
    for (const std::string& name : Others()) expected.insert(name);
    std::set<std::string> found;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        found.insert(e.path().filename().string());
    return found == expected;
}

#ifndef _WIN32
// The folder's plain files as the listing of the runtime gives them (name, local date and time).
std::vector<vk::FFRecord> List(const fs::path& folder) {
    std::vector<vk::FFRecord> listing;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        vk::FFRecord r;
        r.FILENAME = e.path().filename().string();
        const auto stamp = std::chrono::file_clock::to_sys(e.last_write_time());
        const std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(stamp));
        std::tm local{};
        localtime_r(&t, &local);
        r.FILEDATE = vk::DateFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        r.FILETIME = vk::TimeFromHms(local.tm_hour, local.tm_min, local.tm_sec);
        r.FILESIZE = static_cast<std::int32_t>(e.file_size());
        listing.push_back(std::move(r));
    }
    return listing;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const int sets = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int keep = argc > 2 ? std::atoi(argv[2]) : 3;
    if (sets < 1 || keep < 1 || keep > 9999) {
        std::fprintf(stderr, "usage: vk_bench_prune [SETS] [KEEP 1-9999] [PARENT]\n");
        return 2;
    }
    const fs::path folder = OwnFolder(argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path());
    if (folder.empty()) {
        std::fprintf(stderr, "cannot make a folder of the benchmark's own under %s\n",
                     argc > 3 ? argv[3] : "TEMP");
        return 2;
    }
    const std::string newest = SetName(sets - 1);
    double best = 1e9, bestList = 0, bestChoose = 0, bestDelete = 0;
    for (int run = 0; run < 3; ++run) {
        Fill(folder, sets);
        const auto t0 = std::chrono::steady_clock::now();
#ifdef _WIN32
        vk::GLO.PREFIX = kPrefix;
        vk::GLO.INIFILE = (folder.parent_path() / "vk_bench_prune.ini").string();
        vk::LOC.DESTINATIONFOLDER = folder.string();
        vk::LOC.ARCHIVENAME = newest;
        if (!vk::PutIni(vk::settings::kSection, "Keep", std::to_string(keep), vk::GLO.INIFILE)) {
            std::fprintf(stderr, "cannot write %s\n", vk::GLO.INIFILE.c_str());
            return 1;
        }
        const auto t1 = std::chrono::steady_clock::now();
        const std::string said = vk::PruneOldSets().text;
        const double total = Since(t1);
        (void)t0;
        std::printf("run %d: %.3f s (%s)\n", run + 1, total, said.c_str());
#else
        const std::vector<vk::FFRecord> listing = List(folder);
        const double list = Since(t0);
        const auto t1 = std::chrono::steady_clock::now();
        const std::vector<std::string> prune = vk::SetsToPrune(kPrefix, listing, newest, keep);
        const double choose = Since(t1);
        const auto t2 = std::chrono::steady_clock::now();
        std::size_t failed = 0;
        for (const std::string& name : prune) {
            std::error_code ec;
            if (!fs::remove(folder / name, ec)) ++failed;
        }
        const double del = Since(t2);
        const double total = Since(t0);
        std::printf(
            "run %d: list %.3f s (%zu entries), choose %.3f s, delete %.3f s (%zu sets, %zu failed), "
            "total %.3f s\n",
            run + 1, list, listing.size(), choose, del, prune.size(), failed, total);
        if (total < best) bestList = list, bestChoose = choose, bestDelete = del;
#endif
        if (!Checked(folder, sets, keep)) {
            std::fprintf(stderr, "wrong files left in %s\n", folder.string().c_str());
            return 1;
        }
        best = std::min(best, total);
    }
    fs::remove_all(folder);
    std::printf("%d sets, keep %d: best %.3f s", sets, keep, best);
    if (bestList > 0) std::printf(" (list %.3f, choose %.3f, delete %.3f)", bestList, bestChoose, bestDelete);
    std::printf("\n");
    return best < 1.0 ? 0 : 3;
}
