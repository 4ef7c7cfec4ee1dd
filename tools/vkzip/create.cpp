// vkzip create: writes an archive with the program's zip writer (interop tests and benchmarks).
// argv[0] is the sub-command's name.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zip/result.h"
#include "zip/writer.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: vkzip create [-0..-9] [-p PASSWORD] [-e aes|zipcrypto] [-t THREADS] [-b BLOCK_KIB]\n"
                 "                    [-C FOLDER] [--no-verify] ARCHIVE PATTERN...\n"
                 "  PATTERN: a wildcard with an optional folder part, relative to FOLDER (default: here),\n"
                 "  e.g. \"*.*\" \"DATA/*.tps\". Never replaces an existing ARCHIVE.\n"
                 "  The password may also come from the environment variable VKZIP_PASSWORD.\n");
    return 2;
}

}  // namespace

int VkzipCreate(int argc, char** argv) {
    vkzip::WriteOptions o;
    std::string base, archive;
    std::vector<std::string> patterns;
    bool protect = false;
    // From the environment, the password stays out of process listings.
    if (const char* env = std::getenv("VKZIP_PASSWORD"); env && *env) {
        o.password = env;
        protect = true;
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a.size() == 2 && a[0] == '-' && a[1] >= '0' && a[1] <= '9') {
            o.level = a[1] - '0';
        } else if (a == "-p") {
            if (!value(o.password)) return Usage();
            protect = true;
        } else if (a == "-e") {
            if (!value(v)) return Usage();
            if (v == "aes")
                o.protection = vkzip::Protection::Aes256;
            else if (v == "zipcrypto")
                o.protection = vkzip::Protection::ZipCrypto;
            else
                return Usage();
        } else if (a == "-t") {
            if (!value(v)) return Usage();
            o.threads = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
        } else if (a == "-b") {
            if (!value(v)) return Usage();
            o.blockSize = static_cast<std::size_t>(std::strtoul(v.c_str(), nullptr, 10)) * 1024;
        } else if (a == "-C") {
            if (!value(base)) return Usage();
        } else if (a == "--no-verify") {
            o.verify = false;
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (archive.empty()) {
            archive = a;
        } else {
            std::vector<std::string> one;
            int r = vkzip::ParseInclude("\"" + a + "\"", one);
            if (r != vkzip::VKZ_OK) {
                std::fprintf(stderr, "vkzip: %s: %s\n", a.c_str(), vkzip::ResultText(r));
                return 1;
            }
            patterns.push_back(one[0]);
        }
    }
    if (archive.empty() || patterns.empty()) return Usage();
    if (protect && o.protection == vkzip::Protection::None) o.protection = vkzip::Protection::Aes256;
    if (!protect && o.protection != vkzip::Protection::None) return Usage();

    std::vector<vkzip::SourceFile> files;
    int r = vkzip::ExpandInclude(patterns, base, files);
    if (r == vkzip::VKZ_OK) r = vkzip::WriteArchive(archive, files, o);
    if (r < 0) {
        std::fprintf(stderr, "vkzip: %s: %s (%d)\n", archive.c_str(), vkzip::ResultText(r), r);
        return 1;
    }
    std::printf("%d members written to %s\n", r, archive.c_str());
    return 0;
}
