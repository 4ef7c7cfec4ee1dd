// The LSZIP_ calls as the progress window makes them: settings refused with 0, arguments the writer
// cannot use refused with a negative result, and the backup run's own sequence.
#include <gtest/gtest.h>

#include "tests/zip/writer_fixture.h"
#include "zip/lszip.h"

namespace vkzip::test {
namespace {

// The calls work on the current folder, as the backup run leaves it (the staging folder).
class Lszip : public ::testing::Test {
  protected:
    // The LSZIP_ settings outlive a call, so each test starts from a reset. The archive goes
    // beside the staging folder, not into it, so "*.*" cannot pick it up.
    void SetUp() override {
        LSZIP_RESET();
        old_ = fs::current_path();
        contents_ = MakeStaging(dir_.path() / "staging");
        fs::current_path(dir_.path() / "staging");
        zip_ = U8(dir_.path() / "Wayledger Backup_20240307_090507.zip");
    }
    // Leaves the staging folder before dir_ is destroyed, since Windows does not remove a folder
    // that is a process's current one.
    void TearDown() override {
        fs::current_path(old_);
        LSZIP_RESET();
    }
    TempDir dir_{"lszip"};
    fs::path old_;
    Contents contents_;
    std::string zip_;
};

// A refusal is a plain 0 here, whereas ParseInclude tells malformed and unsafe patterns apart with
// negative codes.
TEST_F(Lszip, IncludeRefusesWhatItCannotUse) {
    struct Case {
        const char* spec;
        int result;
    } cases[] = {
        {"*.* DATA\\*.*", 1}, {"DATA\\*.tps", 1}, {"", 0},        {"   ", 0},
        {"C:\\DATA\\*.*", 0}, {"\\DATA\\*.*", 0}, {"..\\*.*", 0}, {"DATA\\..\\..\\*.*", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(LSZIP_INCLUDE(c.spec), c.result) << c.spec;
    EXPECT_EQ(LSZIP_INCLUDE(nullptr), 0);
    EXPECT_EQ(LSZIP_PASSWORD(nullptr), 0);
    EXPECT_EQ(LSZIP_PASSWORD(""), 0);
    EXPECT_EQ(LSZIP_ENCRYPTION("Blowfish"), 0);
    EXPECT_EQ(LSZIP_ENCRYPTION("zipcrypto"), 1);
    // Upper and lower case are treated alike, as the line before shows, and blanks around the name
    // are ignored.
    EXPECT_EQ(LSZIP_ENCRYPTION(" AES256 "), 1);
    EXPECT_EQ(LSZIP_THREADS(65), 0);
    EXPECT_EQ(LSZIP_THREADS(0), 1);
}

// Each row starts from the working call (2, 9, 128) and spoils one thing, so the label names the
// sole cause. 144 is 128 plus 16, the encryption option; 129 adds a bit that has no meaning.
TEST_F(Lszip, ExecuteRefusesArgumentsItCannotUse) {
    ASSERT_EQ(LSZIP_INCLUDE("*.* DATA\\*.*"), 1);
    struct Case {
        const char* label;
        const char* password;
        const char* path;
        int recurse, level, options;
    } cases[] = {
        {"no archive path", nullptr, "", 2, 9, 128},
        {"recursion other than 2", nullptr, nullptr, 1, 9, 128},
        {"level 10", nullptr, nullptr, 2, 10, 128},
        {"negative level", nullptr, nullptr, 2, -1, 128},
        {"unknown option bit", nullptr, nullptr, 2, 9, 129},
        {"encryption without a password", nullptr, nullptr, 2, 9, 144},
        {"a password without the encryption option", "pw", nullptr, 2, 9, 128},
    };
    for (const auto& c : cases) {
        if (c.password) {
            ASSERT_EQ(LSZIP_PASSWORD(c.password), 1);
        }
        // A null path in the table stands for the usable zip_, while "" is passed on as it is.
        EXPECT_EQ(LSZIP_EXECUTE(c.path ? c.path : zip_.c_str(), c.recurse, c.level, c.options),
                  VKZ_ERR_ARGUMENT)
            << c.label;
        EXPECT_FALSE(fs::exists(FromU8(zip_))) << c.label;
        // Clears the row's password, which would otherwise spoil the rows after it. The include
        // specification goes too and has to be given again.
        LSZIP_RESET();
        ASSERT_EQ(LSZIP_INCLUDE("*.* DATA\\*.*"), 1);
    }
}

TEST_F(Lszip, TheBackupRunsCallsWriteAProtectedArchiveOfTheStagingFolder) {
    contents_.erase("DATA/old/skip.tps");
    struct Case {
        const char* encryption;  // nullptr: the default
        const char* password;
        int options;
        Encryption expected;
    } cases[] = {
        {nullptr, nullptr, 128, Encryption::None},
        {nullptr, "Secret 64", 144, Encryption::Aes},
        {"ZipCrypto", "Secret 64", 144, Encryption::ZipCrypto},
        {"AES256", "Secret 64", 16, Encryption::Aes},  // not verified, still via a temporary file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        if (c.encryption) {
            ASSERT_EQ(LSZIP_ENCRYPTION(c.encryption), 1);
        }
        ASSERT_EQ(LSZIP_INCLUDE("*.* DATA\\*.*"), 1);
        if (c.password) {
            ASSERT_EQ(LSZIP_PASSWORD(c.password), 1);
        }
        // Success is the number of members, here 7: the sub-folder file is neither in the map nor
        // in the archive.
        EXPECT_EQ(LSZIP_EXECUTE(zip_.c_str(), 2, 9, c.options), static_cast<int>(contents_.size()));
        Contents back;
        std::vector<ZipEntry> entries;
        ASSERT_EQ(ReadAll(zip_, c.password ? c.password : "", back, &entries), VKZ_OK);
        EXPECT_EQ(back, contents_);
        // Holds for the empty member too: an encrypted archive has no plain entries.
        for (const auto& e : entries) EXPECT_EQ(e.encryption, c.expected) << e.name;
        EXPECT_TRUE(Leftovers(dir_.path()).empty());
        // A second run under the same name fails and keeps the first archive, byte for byte.
        const auto first = ReadBytes(FromU8(zip_));
        // No setting is repeated before this call. The first run left the include specification
        // and password in force, or the result would be VKZ_ERR_ARGUMENT.
        EXPECT_EQ(LSZIP_EXECUTE(zip_.c_str(), 2, 9, c.options), VKZ_ERR_EXISTS);
        EXPECT_EQ(ReadBytes(FromU8(zip_)), first);
        EXPECT_TRUE(Leftovers(dir_.path()).empty());
        // Frees the name, or the next round would end in VKZ_ERR_EXISTS.
        fs::remove(FromU8(zip_));
        LSZIP_RESET();
    }
    // Reset cleared the include specification.
    EXPECT_EQ(LSZIP_EXECUTE(zip_.c_str(), 2, 9, 128), VKZ_ERR_ARGUMENT);
}

// LSZIP_INCLUDE judges only the form of the patterns. The disk is consulted by LSZIP_EXECUTE,
// where a missing folder counts as no match and not as an error of its own.
TEST_F(Lszip, NothingMatchedIsAFailure) {
    ASSERT_EQ(LSZIP_INCLUDE("*.none NOWHERE\\*.*"), 1);
    EXPECT_EQ(LSZIP_EXECUTE(zip_.c_str(), 2, 9, 128), VKZ_ERR_NO_FILES);
    EXPECT_FALSE(fs::exists(FromU8(zip_)));
}

}  // namespace
}  // namespace vkzip::test
