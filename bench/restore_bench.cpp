// Restore speed split into its phases: the test pass, writing and flushing the new files, and the
// renames (journal, old files to their second names, new files to theirs, second names removed).
// The destination already holds an older copy of every file, as in a real restore.
//   vk_bench_restore small COUNT FOLDER      COUNT files of 200 to 3,000 bytes
//   vk_bench_restore folder SOURCE FOLDER    the files of SOURCE (e.g. from vk_bench_gen)
// FOLDER is a scratch folder (emptied). Prints seconds per phase, best of three runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "zip/extract.h"
#include "zip/writer.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vk_bench_restore small COUNT FOLDER | folder SOURCE FOLDER\n");
        return 2;
    }
    const std::string mode = argv[1];
    const fs::path work = argv[3];
    fs::remove_all(work);
    fs::create_directories(work / "src");
    std::vector<vkzip::SourceFile> files;
    std::uint64_t bytes = 0;
    if (mode == "small") {
        std::mt19937 rng(5);
        const int count = std::atoi(argv[2]);
        for (int i = 0; i < count; ++i) {
            std::string text;
            const int n = 200 + static_cast<int>(rng() % 2800);
            for (int k = 0; k < n; ++k) text += static_cast<char>('A' + rng() % 20);
            const std::string name = "job" + std::to_string(i) + ".tps";
            Write(work / "src" / name, text);
            files.push_back({(work / "src" / name).string(), name});
            bytes += text.size();
        }
    } else {
        for (const auto& e : fs::recursive_directory_iterator(argv[2])) {
            if (!e.is_regular_file()) continue;
            const std::string rel = fs::relative(e.path(), argv[2]).generic_string();
            files.push_back({e.path().string(), rel});
            bytes += e.file_size();
        }
    }
    const std::string zip = (work / "set.zip").string();
    if (vkzip::WriteArchive(zip, files, {}) < 0) return 1;
    double best[4] = {1e9, 1e9, 1e9, 1e9};
    for (int run = 0; run < 3; ++run) {
        const fs::path dest = work / "dest";
        fs::remove_all(dest);
        fs::create_directories(dest);
        for (const auto& f : files) {  // an older copy of every file
            fs::create_directories((dest / f.name).parent_path());
            Write(dest / f.name, "older");
        }
        vkzip::ExtractOptions test;
        test.testOnly = true;
        auto t = std::chrono::steady_clock::now();
        if (vkzip::ExtractArchive(zip, dest.string(), test) != vkzip::VKZ_OK) return 1;
        const double tested = Since(t);
        vkzip::ExtractTimings timings;
        vkzip::ExtractOptions o;
        o.timings = &timings;
        t = std::chrono::steady_clock::now();
        if (vkzip::ExtractArchive(zip, dest.string(), o) != vkzip::VKZ_OK) return 1;
        const double all = Since(t);
        best[0] = std::min(best[0], tested);
        best[1] = std::min(best[1], timings.write);
        best[2] = std::min(best[2], timings.rename);
        best[3] = std::min(best[3], all);
    }
    std::printf("%zu files, %.1f MB: test %.3f s, write %.3f s, rename %.3f s (extraction in all %.3f s)\n",
                files.size(), static_cast<double>(bytes) / 1048576, best[0], best[1], best[2], best[3]);
    fs::remove_all(work);
    return best[2] <= best[1] ? 0 : 3;  // the renames must not take longer than the writing
}
