// Archives written by Info-ZIP and 7-Zip extract with ours to identical bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "zip/extract.h"
#include "zip/support/temp_folder.h"
#include "zip/support/zip_builder.h"

namespace vkzip {
namespace {

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

int Shell(const std::string& cmd) {
    return std::system(("(" + cmd + ") >/dev/null 2>&1").c_str());
}

void Put(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    testing::WriteFile(p.string(), std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A small data folder: text, incompressible bytes, an empty file, a file above one deflate window.
void MakeSource(const std::filesystem::path& src) {
    std::mt19937 rng(42);
    std::string noise(70000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    std::string text;
    for (int i = 0; text.size() < 600000; ++i)
        text += "Removal job " + std::to_string(i) + ", 3 crew, truck " + std::to_string(i % 7) + "\n";
    Put(src / "upg.tps", "program settings");
    Put(src / "DATA" / "diary.tps", text);
    Put(src / "DATA" / "noise.wld", noise);
    Put(src / "DATA" / "empty.tps", "");
    // Times well in the past, so that a restored file stamped "now" shows.
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 40 + 3);
    for (const auto& f : std::filesystem::recursive_directory_iterator(src))
        if (f.is_regular_file()) std::filesystem::last_write_time(f.path(), old);
}

struct InteropCase {
    const char* what;
    const char* tool;
    const char* command;  // run in the source folder; %A is the archive
    const char* password;
};

const InteropCase kCases[] = {
    {"zip deflate", "zip", "zip -q -r %A .", ""},
    {"zip store", "zip", "zip -q -r -0 %A .", ""},
    {"zip with password", "zip", "zip -q -r -P s3cret %A .", "s3cret"},
    {"7z deflate", "7z", "7z a -tzip -mm=Deflate %A .", ""},
    {"7z store", "7z", "7z a -tzip -mm=Copy %A .", ""},
    {"7z AES-128", "7z", "7z a -tzip -mem=AES128 -ps3cret %A .", "s3cret"},
    {"7z AES-256", "7z", "7z a -tzip -mem=AES256 -ps3cret %A .", "s3cret"},
    {"Python ZIP64 fields", "python3", "python3 ../mk.py %A zip64", ""},
    {"Python streamed, data descriptors", "python3", "python3 ../mk.py - stream | cat > %A", ""},
};

// Writes every file of the current folder with Python's zipfile: ZIP64 extra fields forced, or
// streamed to a pipe (sizes in data descriptors).
const char kPythonWriter[] = R"(import os, sys, zipfile
mode = sys.argv[2]
out = sys.stdout.buffer if mode == "stream" else open(sys.argv[1], "wb")
z = zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED)
for d, _, files in os.walk("."):
    for f in files:
        p = os.path.join(d, f)
        info = zipfile.ZipInfo.from_file(p, os.path.relpath(p, "."))
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(p, "rb") as i, z.open(info, "w", force_zip64=(mode == "zip64")) as o:
            o.write(i.read())
z.close()
)";

class Interop : public ::testing::TestWithParam<InteropCase> {};

TEST_P(Interop, ExtractsToIdenticalBytes) {
    const InteropCase& c = GetParam();
    if (!Have(c.tool)) GTEST_SKIP() << c.tool << " not installed";
    testing::TempFolder root;
    auto src = root.path() / "src";
    auto dest = root.path() / "dest";
    MakeSource(src);
    Put(root.path() / "mk.py", kPythonWriter);
    std::filesystem::create_directory(dest);
    std::string archive = (root.path() / "set.zip").string();
    std::string cmd = c.command;
    cmd.replace(cmd.find("%A"), 2, "'" + archive + "'");
    ASSERT_EQ(Shell("cd '" + src.string() + "' && " + cmd), 0) << cmd;

    ExtractOptions o;
    o.password = c.password;
    ASSERT_EQ(ExtractArchive(archive, dest.string(), o), VKZ_OK) << c.what;
    EXPECT_EQ(testing::ListTree(dest), testing::ListTree(src));
    for (const auto& rel : testing::ListTree(src)) {
        if (std::filesystem::is_directory(src / rel)) continue;
        EXPECT_TRUE(testing::ReadFileText((src / rel).string()) ==
                    testing::ReadFileText((dest / rel).string()))
            << c.what << ": " << rel;
        // Restored files keep their time of last change (DOS time stamps have two-second steps).
        auto age = std::filesystem::last_write_time(src / rel) - std::filesystem::last_write_time(dest / rel);
        EXPECT_LE(std::chrono::abs(std::chrono::duration_cast<std::chrono::seconds>(age)).count(), 2)
            << c.what << ": " << rel;
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, Interop, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InteropCase>& i) {
                             std::string n;
                             for (const char* p = i.param.what; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// Streamed input makes Info-ZIP write a data descriptor, so the check byte of the traditional
// encryption header comes from the DOS time.
TEST(InteropStreamed, TraditionalEncryptionWithDataDescriptor) {
    if (!Have("zip")) GTEST_SKIP() << "zip not installed";
    testing::TempFolder root;
    std::string archive = (root.path() / "s.zip").string();
    std::string text(200000, 'w');
    Put(root.path() / "in.txt", text);
    ASSERT_EQ(Shell("cd '" + root.path().string() + "' && zip -q -P pw " + archive + " - < in.txt"), 0);
    ZipReader r;
    ASSERT_EQ(r.Open(archive), VKZ_OK);
    ASSERT_EQ(r.Entries().size(), 1u);
    EXPECT_NE(r.Entries()[0].flags & 0x0008, 0);
    std::string out;
    EXPECT_EQ(r.Read(0, "pw",
                     [&](const std::uint8_t* p, std::size_t n) {
                         out.append(reinterpret_cast<const char*>(p), n);
                         return true;
                     }),
              VKZ_OK);
    EXPECT_TRUE(out == text);
    EXPECT_EQ(r.Test(0, "wrong"), VKZ_ERR_WRONG_PASSWORD);
}

}  // namespace
}  // namespace vkzip
