// A small companion-application folder made by code, and helpers to read archives back.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "zip/reader.h"
#include "zip/result.h"

namespace vkzip::test {

namespace fs = std::filesystem;

inline std::string U8(const fs::path& p) {
    auto s = p.generic_u8string();
    return std::string(s.begin(), s.end());
}

inline fs::path FromU8(const std::string& s) {
    return fs::path(std::u8string(s.begin(), s.end()));
}

class TempDir {
  public:
    explicit TempDir(const std::string& tag) {
        static std::atomic<int> counter{0};
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = fs::temp_directory_path() /
                ("vkzw-" + tag + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    std::string str() const { return U8(path_); }

  private:
    fs::path path_;
};

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Blank-padded fixed-length records, like the companion application's table files.
inline std::string Records(std::size_t bytes, unsigned seed) {
    std::mt19937 rng(seed);
    static const char* words[] = {"SMITH", "REMOVALS", "LONDON",  "TRUCK 7",
                                  "CREW",  "LOADING",  "BRISTOL", "PIANO"};
    std::string out;
    out.reserve(bytes + 200);
    while (out.size() < bytes) {
        std::string rec = std::to_string(rng() % 100000) + " ";
        for (int i = 0; i < 6; ++i) rec += std::string(words[rng() % 8]) + " ";
        rec.resize(160, ' ');
        out += rec;
    }
    out.resize(bytes);
    return out;
}

inline std::string Noise(std::size_t bytes, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(bytes, '\0');
    for (auto& c : out) c = static_cast<char>(rng());
    return out;
}

// The files of the fixture folder: member name (with '/') -> contents.
using Contents = std::map<std::string, std::string>;

// A staging folder as the backup run leaves it: program files at the top, data files in DATA,
// plus a sub-folder that "*.* DATA\*.*" must not reach.
inline Contents MakeStaging(const fs::path& root) {
    Contents c;
    c["vaultkit.exe"] = Noise(70000, 1) + Records(30000, 2);
    c["upg.tps"] = Records(5000, 3);
    c["README"] = "no dot in this name\n";
    c["DATA/DIARY.TPS"] = Records(3 * 1024 * 1024 + 12345, 4);  // several blocks
    c["DATA/empty.wld"] = "";
    c["DATA/upg_progpath.tps"] = Records(777, 5);
    c["DATA/Caf\xC3\xA9 Z\xC3\xBCrich.tps"] = Records(4000, 6);  // not ASCII: the UTF-8 flag
    for (const auto& [name, bytes] : c) WriteBytes(root / FromU8(name), bytes);
    WriteBytes(root / "DATA" / "old" / "skip.tps", "sub-folders are not included");
    return c;
}

// Every member of an archive, read and checked by the reader.
inline int ReadAll(const std::string& zip, const std::string& password, Contents& out,
                   std::vector<ZipEntry>* entries = nullptr) {
    ZipReader r;
    int rc = r.Open(zip);
    if (rc != VKZ_OK) return rc;
    for (std::size_t i = 0; i < r.Entries().size(); ++i) {
        std::string bytes;
        rc = r.Read(i, password, [&bytes](const std::uint8_t* d, std::size_t n) {
            bytes.append(reinterpret_cast<const char*>(d), n);
            return true;
        });
        if (rc != VKZ_OK) return rc;
        out[r.Entries()[i].name] = bytes;
    }
    if (entries) *entries = r.Entries();
    return VKZ_OK;
}

// Names in `dir` that the writer may have left behind.
inline std::vector<std::string> Leftovers(const fs::path& dir) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".tmp") v.push_back(U8(e.path().filename()));
    return v;
}

}  // namespace vkzip::test
