// The moments of the settings file: which one the last-backup line shows, for a new installation, a
// settings file from before the last verified backup was recorded, and one of this version, before
// and after a failed or a verified run. Also the "Encryption" values the program understands.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/reminder.h"
#include "app/state.h"
#include "runtime/datetime.h"
#include "runtime/win32/services.h"
#include "tests/shell/ini_guard.h"

namespace vk {
namespace {

// A key's value; nullptr: the key is not in the file.
struct Keys {
    const char* date;
    const char* time;
    // Absent and empty differ here. With both verified keys absent the file counts as an old one
    // and Date and Time stand in for them; empty keys mean that no verified backup is known.
    const char* verifiedDate;
    const char* verifiedTime;
};

// None leaves the file as the case wrote it, Failed records the attempt, Verified records the
// attempt and then the verified backup.
enum class RunKind { None, Failed, Verified };

class Settings : public ::testing::Test {
  protected:
    void SetUp() override { GLO.INIFILE = "VAULTKIT.INI"; }
    test::IniGuard ini_;
};

// A failed ASSERT_TRUE returns from this function, not from the test that called it, so the test
// goes on to its own checks.
void Put(const char* key, const char* value) {
    // A null value leaves the key untouched and does not delete it, while an empty string is
    // written as an empty value.
    if (value) {
        ASSERT_TRUE(PutIni(settings::kSection, key, value, GLO.INIFILE));
    }
}

TEST_F(Settings, TheLineShowsTheLastVerifiedBackupAndAnOldFileItsLastBackup) {
    // The moment of the run is also the "now" of the line, so a verified run shows 29/01/2026 @
    // 10:00 with no age.
    const Date runDate = DateFromYmd(2026, 1, 29);
    const Time runTime = TimeFromHms(10, 0, 0);
    struct Case {
        const char* what;
        Keys file;
        RunKind run;
        const char* text;  // at 29/01/2026 10:00, reminding after 7 days
        bool overdue;
    } cases[] = {
        {"new installation",
         {nullptr, nullptr, nullptr, nullptr},
         RunKind::None,
         "Last Backup: none recorded",
         true},
        {"new installation, failed run",
         {nullptr, nullptr, nullptr, nullptr},
         RunKind::Failed,
         "Last Backup: none recorded",
         true},
        {"new installation, then its second failed run",
         {"28/01/2026", "09:00", "", ""},
         RunKind::Failed,
         "Last Backup: none recorded",
         true},
        {"new installation, verified run",
         {nullptr, nullptr, nullptr, nullptr},
         RunKind::Verified,
         "Last Backup: 29/01/2026 @ 10:00",
         false},
        {"old file",
         {"12/01/2026", "09:05", nullptr, nullptr},
         RunKind::None,
         "Last Backup: 12/01/2026 @ 09:05 (17 days ago)",
         true},
        {"old file, failed run: still its last backup",
         {"12/01/2026", "09:05", nullptr, nullptr},
         RunKind::Failed,
         "Last Backup: 12/01/2026 @ 09:05 (17 days ago)",
         true},
        {"old file, verified run",
         {"12/01/2026", "09:05", nullptr, nullptr},
         RunKind::Verified,
         "Last Backup: 29/01/2026 @ 10:00",
         false},
        {"old file without a time: none",
         {"12/01/2026", "", nullptr, nullptr},
         RunKind::Failed,
         "Last Backup: none recorded",
         true},
        {"this version, failed run after a verified one",
         {"27/01/2026", "09:05", "12/01/2026", "08:15"},
         RunKind::Failed,
         "Last Backup: 12/01/2026 @ 08:15 (17 days ago)",
         true},
        {"this version, one verified key only",
         {"27/01/2026", "09:05", nullptr, ""},
         RunKind::Failed,
         "Last Backup: none recorded",
         true},
        {"date unknown",
         {"2026-01-27", "09:05", nullptr, nullptr},
         RunKind::Failed,
         "Last Backup: 2026-01-27 @ 09:05 (date unknown)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case: since Put skips null keys, a key left by the case before would
        // turn a new installation into an old file.
        test::IniGuard fresh;
        Put("Date", c.file.date);
        Put("Time", c.file.time);
        Put("VerifiedDate", c.file.verifiedDate);
        Put("VerifiedTime", c.file.verifiedTime);
        if (c.run != RunKind::None) {  // as a run records its moment
            // This overwrites Date and Time even when the run failed. For an old file the earlier
            // pair must therefore be carried into the verified keys first: 12/01/2026 09:05 is
            // still shown after the failed run of 29/01/2026, as 17 days old.
            EXPECT_TRUE(settings::SetLastBackup(runDate, runTime));
        }
        if (c.run == RunKind::Verified) {
            // Comes after the attempt is recorded, so the run's own moment replaces whatever was
            // carried over from an old file.
            EXPECT_TRUE(settings::SetVerifiedBackup(runDate, runTime));
        }
        const LastBackupLine line = MakeLastBackupLine(settings::VerifiedBackupDate(),
                                                       settings::VerifiedBackupTime(), 7, runDate, runTime);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.overdue, c.overdue);
        // After a run the file has both keys: nothing is taken for an old file again.
        if (c.run != RunKind::None) {
            // True after a failed run on a new installation as well. Without the keys, the next
            // start would take the failed attempt in Date and Time for a good backup.
            EXPECT_TRUE(settings::VerifiedKeysRecorded());
            EXPECT_EQ(settings::LastBackupTime(), "10:00");
        }
    }
}

// Blanks around the value and its case are ignored, but the whole word must match: ZipCrypto2 and
// AES128 are not understood. An absent or empty value is the default, not an error.
TEST_F(Settings, EncryptionIsAesUnlessZipCryptoAndAnUnknownValueIsNotUnderstood) {
    struct Case {
        const char* value;  // nullptr: absent
        std::optional<ZipEncryption> setting;
    } cases[] = {
        {nullptr, ZipEncryption::Aes256},
        {"", ZipEncryption::Aes256},
        {"AES256", ZipEncryption::Aes256},
        {" aes256 ", ZipEncryption::Aes256},
        {"ZipCrypto", ZipEncryption::ZipCrypto},
        {"  zipcrypto", ZipEncryption::ZipCrypto},
        {"Blowfish", std::nullopt},
        {"AES128", std::nullopt},
        {"ZipCrypto2", std::nullopt},
    };
    for (const Case& c : cases) {
        // A null pointer cannot be traced as text, so the absent key gets a label.
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        test::IniGuard fresh;
        Put("Encryption", c.value);
        std::string raw;
        EXPECT_EQ(settings::EncryptionSetting(&raw), c.setting);
        // Encryption() hides the difference that EncryptionSetting() reports: for Blowfish the
        // first gives Aes256, the second no value.
        EXPECT_EQ(settings::Encryption(), c.setting.value_or(ZipEncryption::Aes256));
        if (!c.setting) {
            // The raw text is what a message can quote to the user. The value is not null here,
            // because the absent key has a setting and never enters this branch.
            EXPECT_EQ(raw, c.value);
        }
    }
}

}  // namespace
}  // namespace vk
