// Speed of the restore's comparison: an archive of MEMBERS data files against its data folder, as the
// warning before a restore makes it (the central directory read, the folder listed, names folded as
// Windows folds them, the comparison and its sentence). Natively the folder is listed through the
// standard library and names folded by the table; on Windows the restore window's own code is timed.
//   vk_bench_compare [MEMBERS] [PARENT]     default 5000 members, the temporary folder
// Prints the seconds of the best of five runs; natively exits 3 when it takes half a second or more.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "restore/restore_compare.h"
#include "zip/files.h"
#include "zip/reader.h"
#include "zip/writer.h"

#ifdef _WIN32
#include "restore/restore_facts.h"
#endif

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
std::int64_t DosLocal(const vkzip::ZipEntry& e) {
    std::tm t{};
    t.tm_year = ((e.dosDate >> 9) & 0x7f) + 80;
    t.tm_mon = ((e.dosDate >> 5) & 0x0f) - 1;
    t.tm_mday = e.dosDate & 0x1f;
    t.tm_hour = (e.dosTime >> 11) & 0x1f;
    t.tm_min = (e.dosTime >> 5) & 0x3f;
    t.tm_sec = (e.dosTime & 0x1f) * 2;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

std::string CompareNatively(const std::string& archive, const fs::path& data) {
    vkzip::ZipReader reader;
    if (reader.Open(archive) < 0) return {};
    std::vector<vk::FileFacts> members, now;
    for (const vkzip::ZipEntry& e : reader.Entries())
        if (!e.folder && e.name.rfind("DATA/", 0) == 0)
            members.push_back(
                {e.name.substr(5), e.uncompressedSize, e.hasUtcTime ? e.modifiedUtc : DosLocal(e)});
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file()) continue;
        const auto time = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::file_clock::to_sys(entry.last_write_time()).time_since_epoch())
                              .count();
        now.push_back({fs::relative(entry.path(), data).generic_string(), entry.file_size(), time});
    }
    const vk::RestoreChanges c = vk::CompareWithDataFolder(members, now, vkzip::files::FoldName);
    return vk::ChangesText(c, "today at 14:02");
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const fs::path parent = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    const fs::path root = parent / ("vk_bench_compare_" + std::to_string(std::rand()));
    const fs::path data = root / "DATA";
    std::vector<vkzip::SourceFile> files;
    for (int i = 0; i < count; ++i) {
        const std::string rel = "sub" + std::to_string(i % 50) + "/File " + std::to_string(i) + ".tps";
        fs::create_directories((data / rel).parent_path());
        std::ofstream(data / rel, std::ios::binary) << "record " << i << '\n';
        files.push_back({(data / rel).string(), "DATA/" + rel});
    }
    const std::string archive = (root / "Wayledger Backup_20261231_180000.zip").string();
    vkzip::WriteOptions options;
    if (vkzip::WriteArchive(archive, files, options) < 0) {
        std::fprintf(stderr, "the archive could not be written\n");
        return 2;
    }
    // A few files changed after the backup (past the two seconds of the DOS time's resolution).
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    for (int i = 0; i < count; i += 500)
        std::ofstream(data / files[i].name.substr(5), std::ios::app) << "later\n";
    double best = 1e9;
    std::string text;
    for (int run = 0; run < 5; ++run) {
        const auto t = std::chrono::steady_clock::now();
#ifdef _WIN32
        text = vk::RestoreChangesText(archive, data.string());
#else
        text = CompareNatively(archive, data);
#endif
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }
    fs::remove_all(root);
    std::printf("compare %d members: %.3f s (best of 5)\n%s\n", count, best, text.c_str());
#ifdef _WIN32
    return 0;  // the target is the native figure; under Wine the figure is reported
#else
    return best < 0.5 ? 0 : 3;
#endif
}
