/*
 * Runs whole restores on a scratch data folder and judges each by the bytes left in DATA, the
 * messages shown and the safety archive left behind. A test builds an archive with the real writer
 * or with RawZip, passes a request to ExtractionRun, and often restores the safety archive
 * afterwards to prove that it undoes the first run. The scripted host collects messages and
 * supplies answers, so tests with several runs clear its list in between. The later tests plant a
 * journal, or put a refusing file system in the way, to reach half-done restores that
 * RecoverInterruptedRestore must settle.
 */
#include "restore/restore_run.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "raw_zip.h"
#include "resources/progress_window_layout.h"
#include "restore/restore_progress.h"
#include "restore/restore_recovery.h"
#include "runtime/datetime.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "support/companion_folder.h"
#include "support/scripted_host.h"
#include "support/test_env.h"
#include "zip/files.h"
#include "zip/journal.h"
#include "zip/reader.h"
#include "zip/result.h"
#include "zip/temporary.h"
#include "zip/writer.h"

namespace vk::test {
namespace {

// The prefix loses its trailing spaces before the rest is added, and each part of the time is
// padded to two digits: 9:05:31 becomes 090531. The names therefore sort by date and time, and the
// wildcard in SafetyArchives finds them.
TEST(SafetyArchiveName, IsPrefixBeforeRestoreDateAndTime) {
    EXPECT_EQ(SafetyArchiveName("Wayledger  ", DateFromYmd(2024, 3, 7), TimeFromHms(9, 5, 31)),
              "Wayledger Before Restore_20240307_090531.zip");
}

// Each test starts from the same three data files. Two of them are also in the archive that
// WriteBackup makes, with other contents; notes.tps is not, so it shows whether a restore leaves
// files alone that its archive does not hold.
class ExtractionRunTest : public CompanionFolderTest {
  protected:
    // The base class is set up before App() is used here. A failed ASSERT in SetUp makes
    // GoogleTest skip the test body, so no test runs on a half-made folder.
    void SetUp() override {
        CompanionFolderTest::SetUp();
        ASSERT_TRUE(MakeFolder(App().PathOf("Backups")));
        ASSERT_TRUE(App().WriteFile("DATA\\diary.wld", "diary as it is now"));
        ASSERT_TRUE(App().WriteFile("DATA\\jobs.tps", "jobs as they are now"));
        ASSERT_TRUE(App().WriteFile("DATA\\notes.tps", "not in any backup"));
    }

    // The destination ends in a backslash, as the other destinations in these tests do. Fields not
    // set here, such as the default folder, the steps and zipCrypto, keep the defaults of the
    // request, and a test that needs others changes them on the returned copy.
    ExtractionRequest Request(const std::string& archiveName, const std::string& password = "") {
        ExtractionRequest r;
        r.archivePath = App().PathOf("Backups\\" + archiveName);
        r.destination = App().Data() + "\\";
        r.password = password;
        r.backupFolder = App().PathOf("Backups");
        r.prefix = "Wayledger";
        return r;
    }

    // A data backup as the backup run writes it, through the real writer.
    void WriteBackup(const std::string& archiveName, const std::string& password = "") {
        // The sources lie under stage, apart from DATA, so making a backup leaves the live files
        // as they are. An ASSERT that fails in this helper returns from the helper alone: the
        // calling test goes on and fails at its restore.
        ASSERT_TRUE(App().WriteFile("stage\\DATA\\diary.wld", "diary as backed up"));
        ASSERT_TRUE(App().WriteFile("stage\\DATA\\jobs.tps", "jobs as backed up"));
        ASSERT_TRUE(App().WriteFile("stage\\vaultkit.exe", "program bytes"));
        // The program file sits at the root of the archive, beside the DATA folder, so that a test
        // can see whether a restore leaves it out.
        std::vector<vkzip::SourceFile> files = {{App().PathOf("stage\\vaultkit.exe"), "vaultkit.exe"},
                                                {App().PathOf("stage\\DATA\\diary.wld"), "DATA/diary.wld"},
                                                {App().PathOf("stage\\DATA\\jobs.tps"), "DATA/jobs.tps"}};
        vkzip::WriteOptions options;
        // An empty password leaves the options at their defaults, which gives an unprotected
        // archive. With a password the backup is always AES-256, also in the cases that set
        // zipCrypto: that flag belongs to the request and decides how the safety archive is
        // written, not how the backup was.
        if (!password.empty()) {
            options.protection = vkzip::Protection::Aes256;
            options.password = password;
        }
        // Errors are negative numbers, so a result of zero or more passes.
        ASSERT_GE(vkzip::WriteArchive(App().PathOf("Backups\\" + archiveName), files, options), 0);
    }

    // Looks in Backups alone and returns bare file names without the folder. A safety archive that
    // went to another default folder does not show up here, so the tests for that case look at
    // outcome.safetyFolder instead.
    std::vector<std::string> SafetyArchives() {
        std::vector<FFRecord> list;
        Directory(list, App().PathOf("Backups\\Wayledger Before Restore_*.zip"), 0);
        std::vector<std::string> names;
        for (const FFRecord& r : list) names.push_back(r.FILENAME);
        return names;
    }

    // Compares the contents of the three files, not their times. EXPECT rather than ASSERT lets
    // one failing file still show the state of the other two. An extra file in DATA would pass
    // unnoticed, so tests that fear one check for it separately.
    void ExpectDataUnchanged() {
        EXPECT_EQ(App().ReadFile("DATA\\diary.wld"), "diary as it is now");
        EXPECT_EQ(App().ReadFile("DATA\\jobs.tps"), "jobs as they are now");
        EXPECT_EQ(App().ReadFile("DATA\\notes.tps"), "not in any backup");
    }

    // Being a member, it is in place for the whole test body. Its message list grows with each
    // run, hence the clear() calls before a count of messages is checked.
    ScopedScriptedHost host_;
};

TEST_F(ExtractionRunTest, RestoresDataFilesOnlyAndSavesWhatItReplaces) {
    WriteBackup("Wayledger Backup_20240307_090531.zip");
    const ExtractionOutcome outcome = ExtractionRun(Request("Wayledger Backup_20240307_090531.zip"));
    EXPECT_TRUE(outcome.restored);
    EXPECT_EQ(App().ReadFile("DATA\\diary.wld"), "diary as backed up");
    EXPECT_EQ(App().ReadFile("DATA\\jobs.tps"), "jobs as backed up");
    EXPECT_EQ(App().ReadFile("DATA\\notes.tps"), "not in any backup");
    // The archive has a DATA folder, so its root member stays out. The next check shows that the
    // folder name is taken off: DATA/diary.wld lands as DATA\diary.wld and not as
    // DATA\DATA\diary.wld.
    EXPECT_FALSE(App().Exists("DATA\\vaultkit.exe"));
    EXPECT_FALSE(App().Exists("DATA\\DATA"));
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].caption, "Data Restored");
    EXPECT_EQ(host_.messages[0].text, "The data has been restored.|Press OK to continue");
    EXPECT_EQ(host_.messages[0].icon, Icon::Information);
    EXPECT_EQ(host_.sounds, (std::vector<Sound>{Sound::Asterisk}));

    // The safety archive undoes the restore.
    ASSERT_EQ(SafetyArchives(), (std::vector<std::string>{outcome.safetyArchive}));
    // The date and time come from the clock at the moment of the run, so just the shape of the
    // name can be checked.
    EXPECT_TRUE(
        std::regex_match(outcome.safetyArchive, std::regex(R"(Wayledger Before Restore_\d{8}_\d{6}\.zip)")))
        << outcome.safetyArchive;
    // The undo replaces files too and saves them in its turn, which is why the list of safety
    // archives is compared before this line and not after it.
    const ExtractionOutcome undo = ExtractionRun(Request(outcome.safetyArchive));
    EXPECT_TRUE(undo.restored);
    ExpectDataUnchanged();
}

TEST_F(ExtractionRunTest, AnArchiveWithoutDataFolderRestoresItsRootMembers) {
    // With no DATA member in the archive, the root members themselves are taken as data files. One
    // replaces a file, one is new, and jobs.tps, which the archive lacks, keeps its bytes.
    ASSERT_TRUE(WriteBytes(App().PathOf("Backups\\Wayledger flat.zip"),
                           RawZip({{"diary.wld", "flat diary"}, {"new.tps", "a new file"}})));
    EXPECT_TRUE(ExtractionRun(Request("Wayledger flat.zip")).restored);
    EXPECT_EQ(App().ReadFile("DATA\\diary.wld"), "flat diary");
    EXPECT_EQ(App().ReadFile("DATA\\new.tps"), "a new file");
    EXPECT_EQ(App().ReadFile("DATA\\jobs.tps"), "jobs as they are now");
}

TEST_F(ExtractionRunTest, PasswordProtectedBackupsNeedTheRightPassword) {
    WriteBackup("Wayledger secret.zip", "s3cret pass");
    struct Case {
        const char* password;
        const char* message;
    } failing[] = {{"", "Error extracting data - ERROR #: -25|The archive is protected by a password."},
                   {"wrong", "Error extracting data - ERROR #: -26|The password is wrong."}};
    // The failing passwords go first: a successful restore would leave a safety archive and
    // changed data, and the checks in this loop would then fail for the wrong reason. A missing
    // password and a wrong one have different numbers, -25 and -26.
    for (const Case& c : failing) {
        host_.messages.clear();
        const ExtractionOutcome outcome = ExtractionRun(Request("Wayledger secret.zip", c.password));
        EXPECT_FALSE(outcome.restored) << c.password;
        ASSERT_EQ(host_.messages.size(), 1u);
        EXPECT_EQ(host_.messages[0].text, c.message) << c.password;
        EXPECT_EQ(host_.messages[0].caption, "");
        EXPECT_EQ(host_.messages[0].icon, Icon::None);
        ExpectDataUnchanged();
        EXPECT_TRUE(SafetyArchives().empty());
    }
    const ExtractionOutcome outcome = ExtractionRun(Request("Wayledger secret.zip", "s3cret pass"));
    EXPECT_TRUE(outcome.restored);
    EXPECT_EQ(App().ReadFile("DATA\\diary.wld"), "diary as backed up");
    // The saved copies are protected like the backups.
    ASSERT_FALSE(outcome.safetyArchive.empty());
    host_.messages.clear();
    // Tried without a password first. If the saved copies were unprotected, this restore would
    // succeed and the data files would be readable by whoever finds the archive, though the backup
    // itself was locked.
    EXPECT_FALSE(ExtractionRun(Request(outcome.safetyArchive, "")).restored);
    EXPECT_TRUE(ExtractionRun(Request(outcome.safetyArchive, "s3cret pass")).restored);
    ExpectDataUnchanged();
}

// The safety archive is protected as a backup is: the password, with the chosen encryption.
TEST_F(ExtractionRunTest, TheSafetyArchiveFollowsTheEncryptionSetting) {
    // The backup of the second row is still written with AES-256, so the expected ZipCrypto can
    // come from nothing but the request. The third row sets the flag without a password and
    // expects no encryption: the flag chooses a method, it does not turn protection on.
    struct Case {
        const char* password;
        bool zipCrypto;
        vkzip::Encryption expected;
    } cases[] = {
        {"s3cret pass", false, vkzip::Encryption::Aes},
        {"s3cret pass", true, vkzip::Encryption::ZipCrypto},
        {"", true, vkzip::Encryption::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + (c.zipCrypto ? " ZipCrypto" : " AES256"));
        const std::string name =
            std::string("Wayledger ") + (c.zipCrypto ? "zc" : "aes") + c.password + ".zip";
        WriteBackup(name, c.password);
        ExtractionRequest request = Request(name, c.password);
        request.zipCrypto = c.zipCrypto;
        const ExtractionOutcome outcome = ExtractionRun(request);
        ASSERT_TRUE(outcome.restored);
        {
            // The inner block ends the reader before the same archive is restored from and then
            // removed. The check that there are entries matters, because the loop below would pass
            // on an empty list.
            vkzip::ZipReader reader;
            ASSERT_EQ(reader.Open(App().PathOf("Backups\\" + outcome.safetyArchive)), vkzip::VKZ_OK);
            ASSERT_FALSE(reader.Entries().empty());
            for (const vkzip::ZipEntry& e : reader.Entries()) EXPECT_EQ(e.encryption, c.expected) << e.name;
        }
        // This request leaves zipCrypto at its default even where the archive uses ZipCrypto, so
        // reading has to follow what the archive says about itself.
        EXPECT_TRUE(ExtractionRun(Request(outcome.safetyArchive, c.password)).restored);
        ExpectDataUnchanged();
        ASSERT_TRUE(RemoveFile(App().PathOf("Backups\\" + outcome.safetyArchive)));
    }
}

// The backup run hands the writer the first 64 characters of a longer password.
TEST_F(ExtractionRunTest, ALongPasswordRestoresTheBackupsWrittenWithIt) {
    // The backup is written with the first 64 of 70 characters, and the request carries all 70.
    // The restore succeeds when it cuts the password to the same 64. The safety archive is then
    // opened with all 70 again, so writing and reading must shorten alike.
    const std::string longPassword(70, 'k');
    WriteBackup("Wayledger long.zip", longPassword.substr(0, 64));
    const ExtractionOutcome outcome = ExtractionRun(Request("Wayledger long.zip", longPassword));
    ASSERT_TRUE(outcome.restored) << (host_.messages.empty() ? "" : host_.messages[0].text);
    EXPECT_EQ(App().ReadFile("DATA\\diary.wld"), "diary as backed up");
    EXPECT_TRUE(ExtractionRun(Request(outcome.safetyArchive, longPassword)).restored);
    ExpectDataUnchanged();
}

TEST_F(ExtractionRunTest, BrokenAndHostileArchivesChangeNothing) {
    // Half of this archive has lost the end record that a zip keeps at its tail, so the truncated
    // row is refused as no zip at all, with the same -21 as 300 bytes of x.
    const std::string good =
        RawZip({{"DATA/diary.wld", "replacement diary"}, {"DATA/jobs.tps", "replacement jobs"}});
    // The number stays the first line; the second says why.
    struct Case {
        // In the rows with a bad member, that member comes after a good DATA/diary.wld. A restore
        // that wrote files as it met them would already have replaced the diary, and
        // ExpectDataUnchanged would show it. Messages give names with forward slashes, also where
        // the archive has backslashes.
        const char* label;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2),
         "Error extracting data - ERROR #: -21|The file is not a zip archive."},
        {"bad crc",
         RawZip({{"DATA/diary.wld", "replacement diary"}, {"DATA/jobs.tps", "replacement jobs", true}}),
         "Error extracting data - ERROR #: -24|The member \"DATA/jobs.tps\" is damaged: its data does not "
         "match "
         "its checksum."},
        {"traversal", RawZip({{"DATA/diary.wld", "replacement diary"}, {"..\\..\\evil.txt", "evil"}}),
         "Error extracting data - ERROR #: -28|The member \"../../evil.txt\" has a name that a restore "
         "refuses"},
        {"data traversal", RawZip({{"DATA/diary.wld", "replacement diary"}, {"DATA/../../evil.txt", "evil"}}),
         "Error extracting data - ERROR #: -28|The member \"DATA/../../evil.txt\" has a name"},
        {"absolute", RawZip({{"DATA/diary.wld", "replacement diary"}, {"C:\\evil.txt", "evil"}}),
         "Error extracting data - ERROR #: -28|The member \"C:/evil.txt\" has a name"},
        {"rooted", RawZip({{"DATA/diary.wld", "replacement diary"}, {"/evil.txt", "evil"}}),
         "Error extracting data - ERROR #: -28|The member \"/evil.txt\" has a name"},
        {"not a zip", std::string(300, 'x'),
         "Error extracting data - ERROR #: -21|The file is not a zip archive."},
        {"a method not read",
         RawZip({{"DATA/diary.wld", "replacement diary"}, {"DATA/jobs.tps", "replacement jobs", false, 14}}),
         "Error extracting data - ERROR #: -23|The member \"DATA/jobs.tps\" is compressed with LZMA, which "
         "VaultKit does not read."},
    };
    for (const Case& c : cases) {
        host_.messages.clear();
        // The same file name serves each row, and WriteBytes truncates, so nothing of the previous
        // row's archive remains.
        ASSERT_TRUE(WriteBytes(App().PathOf("Backups\\Wayledger bad.zip"), c.bytes));
        const ExtractionOutcome outcome = ExtractionRun(Request("Wayledger bad.zip"));
        EXPECT_FALSE(outcome.restored) << c.label;
        ASSERT_EQ(host_.messages.size(), 1u) << c.label;
        // Compared over the length of the expected text, since some rows stop in the middle of a
        // sentence.
        EXPECT_EQ(host_.messages[0].text.substr(0, c.message.size()), c.message) << c.label;
        ExpectDataUnchanged();
        EXPECT_FALSE(App().Exists("evil.txt")) << c.label;
        EXPECT_FALSE(Exists("C:\\evil.txt")) << c.label;
        // A refused archive must not leave a safety archive either, because nothing was replaced
        // that it could undo.
        EXPECT_TRUE(SafetyArchives().empty()) << c.label;
    }
}

// An observer that writes down what the run tells it, in order, and answers nothing on screen.
struct RecordingObserver : ExtractionObserver {
    // The calls land in one list, so comparing it with the expected one checks both which calls
    // came and their order, and an unexpected call fails the row.
    std::vector<std::string> told;
    void Step(std::string_view title) override { told.push_back("step " + std::string(title)); }
    void CannotOpen(const std::string&) override { told.push_back("cannot open"); }
    void Refused(const std::string& text) override { told.push_back("refused " + text); }
    void ExtractFailed(int result) override { told.push_back("failed " + std::to_string(result)); }
    void HeldOpen(const std::string& name, const std::string&) override { told.push_back("held " + name); }
    void NoRoom(const std::string&) override { told.push_back("no room"); }
    // The one call here whose answer steers the run: false declines to go on without a safety
    // copy. No row below expects "asked", so a run that puts the question fails the comparison.
    bool RestoreWithoutSafetyCopy() override {
        told.push_back("asked");
        return false;
    }
    void Restored(const std::string&, bool) override { told.push_back("restored"); }
    void Checked() override { told.push_back("checked"); }
};

// The same run with steps switched off: a check reads every member back and writes nothing; an
// extraction without the safety step replaces the files without saving them. Only the observer
// hears of it: nothing is shown.
TEST_F(ExtractionRunTest, StepsSwitchedOffAreLeftOutOfTheSameRun) {
    using Told = std::vector<std::string>;
    const std::string good = RawZip({{"DATA/diary.wld", "diary as backed up"}, {"DATA/jobs.tps", "jobs"}});
    const std::string damaged =
        RawZip({{"DATA/diary.wld", "diary as backed up"}, {"DATA/jobs.tps", "jobs", true}});
    // The second flag of the steps is the safety archive and the third the writing. The check rows
    // leave the second on and still expect no safety archive, since a run that writes nothing
    // replaces nothing. checked is true for the full extraction as well, and false once a member
    // turns out damaged.
    struct Case {
        const char* what;
        const std::string& bytes;
        ExtractionSteps steps;
        Told told;
        bool checked, restored, safety;
    } cases[] = {
        {"check",
         good,
         {true, true, false},
         {"step Restore: checking the archive", "checked"},
         true,
         false,
         false},
        {"check of a damaged archive",
         damaged,
         {true, true, false},
         {"step Restore: checking the archive", "failed -24"},
         false,
         false,
         false},
        {"no safety archive",
         good,
         {true, false, true},
         {"step Restore: checking the archive", "step Restore: writing the files", "restored"},
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the diary back to its starting bytes, so the result of a row does not depend on the
        // rows before it.
        ASSERT_TRUE(App().WriteFile("DATA\\diary.wld", "diary as it is now"));
        ASSERT_TRUE(WriteBytes(App().PathOf("Backups\\Wayledger steps.zip"), c.bytes));
        ExtractionRequest request = Request("Wayledger steps.zip");
        request.steps = c.steps;
        RecordingObserver observer;
        const ExtractionOutcome outcome = ExtractionRun(request, observer);
        EXPECT_EQ(observer.told, c.told);
        EXPECT_EQ(outcome.checked, c.checked);
        EXPECT_EQ(outcome.restored, c.restored);
        EXPECT_EQ(!outcome.safetyArchive.empty(), c.safety);
        EXPECT_EQ(App().ReadFile("DATA\\diary.wld"),
                  c.restored ? "diary as backed up" : "diary as it is now");
        EXPECT_TRUE(SafetyArchives().empty());
        // front() in the failure text is evaluated only when the check fails, that is when there
        // is a message, so the empty list of a passing run is not touched.
        EXPECT_TRUE(host_.messages.empty()) << host_.messages.front().text;
    }
}

// The companion folder's helpers take names in the ANSI code page; these take UTF-8, as the program does.
std::filesystem::path Utf8Path(const std::string& path) {
    // A path built from a plain std::string is read in the ANSI code page on Windows; built from a
    // u8string it is read as UTF-8. The bytes are copied one for one, so the caller must pass
    // valid UTF-8.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
void WriteUtf8(const std::string& path, const std::string& contents) {
    // Makes the missing parent folders first, as the stage folder does not exist yet in the test
    // below. The stream in the next line is a temporary and closes at the end of its statement, so
    // the file is complete before the writer reads it.
    std::filesystem::create_directories(Utf8Path(path).parent_path());
    std::ofstream(Utf8Path(path), std::ios::binary) << contents;
}
std::string ReadUtf8(const std::string& path) {
    // A file that is missing gives an empty string and no error. The comparisons below still catch
    // it, because their expected texts are never empty.
    std::ifstream in(Utf8Path(path), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names outside the code page, as the data folder and the archive both carry them (UTF-8 inside):
// every replaced file gets into the safety archive, and restoring that puts them back.
TEST_F(ExtractionRunTest, TheSafetyArchiveKeepsFilesWhoseNamesAreOutsideTheCodePage) {
    // The names use UTF-8 sequences of two, three and four bytes. One literal is split before the
    // letter d because a hex escape takes in as many hex digits as follow, and d is one of them.
    const std::vector<std::string> names = {"caf\xC3\xA9.tps",
                                            "\xC5\x81\xC3\xB3"
                                            "d\xC5\xBA Depot.tps",
                                            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.tps",
                                            "\xF0\x9F\x93\xA6 boxes.tps"};
    std::vector<vkzip::SourceFile> files;
    for (const std::string& name : names) {
        // Each file's contents include its own name, so a restore that mixed up two of the files
        // would be noticed and not just one that failed.
        WriteUtf8(App().PathOf("DATA") + "\\" + name, name + " as it is now");
        WriteUtf8(App().PathOf("stage") + "\\" + name, name + " as backed up");
        files.push_back({App().PathOf("stage") + "\\" + name, "DATA/" + name});
    }
    ASSERT_GE(vkzip::WriteArchive(App().PathOf("Backups\\Wayledger Backup_2.zip"), files, {}), 0);

    const ExtractionOutcome outcome = ExtractionRun(Request("Wayledger Backup_2.zip"));
    ASSERT_TRUE(outcome.restored) << (host_.messages.empty() ? "" : host_.messages[0].text);
    for (const std::string& name : names)
        EXPECT_EQ(ReadUtf8(App().PathOf("DATA") + "\\" + name), name + " as backed up");
    ASSERT_FALSE(outcome.safetyArchive.empty()) << "no safety copy";
    // The restore must not have got through by way of the question about going on without a safety
    // copy.
    for (const auto& m : host_.messages) EXPECT_EQ(m.text.find("cannot be saved first"), std::string::npos);
    {
        vkzip::ZipReader reader;
        ASSERT_EQ(reader.Open(App().PathOf("Backups\\" + outcome.safetyArchive)), vkzip::VKZ_OK);
        std::vector<std::string> saved;
        for (const vkzip::ZipEntry& e : reader.Entries()) saved.push_back(e.name);
        // The safety archive keeps its members under DATA/ with the same UTF-8 names, the layout
        // of a backup, which is what lets an ordinary restore undo the first one.
        for (const std::string& name : names)
            EXPECT_NE(std::find(saved.begin(), saved.end(), "DATA/" + name), saved.end()) << name;
    }
    EXPECT_TRUE(ExtractionRun(Request(outcome.safetyArchive)).restored);
    for (const std::string& name : names)
        EXPECT_EQ(ReadUtf8(App().PathOf("DATA") + "\\" + name), name + " as it is now");
}

// A backup of a password of any script opens with that password and not with a look-alike; the
// safety copy is protected with it too (AES-256 when ZipCrypto cannot hold it) and opens with it.
TEST_F(ExtractionRunTest, PasswordsOfEveryScriptOpenTheirBackupsAndTheirSafetyCopies) {
    // In the first row the two passwords differ in a single accented letter, so a conversion that
    // dropped accents would let the wrong one in. Rows two and three have the same passwords and
    // differ in the flag: both expect AES, since ZipCrypto cannot hold that password, while it can
    // hold the one of row one.
    struct Case {
        const char* password;
        const char* other;
        bool zipCrypto;
        vkzip::Encryption safety;
    } cases[] = {
        {"Caf\xC3\xA9"
         "2026",
         "Caf\xC3\xA8"
         "2026",
         true, vkzip::Encryption::ZipCrypto},
        {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
         "123",
         "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5"
         "123",
         false, vkzip::Encryption::Aes},
        {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
         "123",
         "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5"
         "123",
         true, vkzip::Encryption::Aes},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", false,
         vkzip::Encryption::Aes},
        {"\xF0\x9F\x93\xA6"
         "boxes",
         "\xF0\x9F\x93\xAB"
         "boxes",
         false, vkzip::Encryption::Aes},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + (c.zipCrypto ? " ZipCrypto" : " AES256"));
        // Numbered names, pw0 to pw4, keep the password out of the file name, where its characters
        // would bring in a second thing to go wrong.
        const std::string name = "Wayledger pw" + std::to_string(n++) + ".zip";
        WriteBackup(name, c.password);
        host_.messages.clear();
        ExtractionRequest wrong = Request(name, c.other);
        wrong.zipCrypto = c.zipCrypto;
        // The wrong password is tried while no safety archive exists yet, so the check for an
        // empty list is a real one.
        EXPECT_FALSE(ExtractionRun(wrong).restored);
        ExpectDataUnchanged();
        EXPECT_TRUE(SafetyArchives().empty());
        ExtractionRequest right = Request(name, c.password);
        right.zipCrypto = c.zipCrypto;
        const ExtractionOutcome outcome = ExtractionRun(right);
        ASSERT_TRUE(outcome.restored) << (host_.messages.empty() ? "" : host_.messages.back().text);
        ASSERT_FALSE(outcome.safetyArchive.empty());
        {
            vkzip::ZipReader reader;
            ASSERT_EQ(reader.Open(App().PathOf("Backups\\" + outcome.safetyArchive)), vkzip::VKZ_OK);
            for (const vkzip::ZipEntry& e : reader.Entries()) EXPECT_EQ(e.encryption, c.safety) << e.name;
        }
        // The safety copy must refuse the look-alike as the backup did. After that the right
        // password undoes the restore, which returns the data to the state the next row starts
        // from.
        EXPECT_FALSE(ExtractionRun(Request(outcome.safetyArchive, c.other)).restored);
        EXPECT_TRUE(ExtractionRun(Request(outcome.safetyArchive, c.password)).restored);
        ExpectDataUnchanged();
        // That restore saved what it replaced in its turn.
        for (const std::string& safety : SafetyArchives())
            ASSERT_TRUE(RemoveFile(App().PathOf("Backups\\" + safety)));
    }
}

// Where the safety archive goes when the backup folder cannot take it, and what the user is told.
TEST_F(ExtractionRunTest, TheSafetyArchiveGoesToTheDefaultFolderWhenTheBackupFolderCannotTakeIt) {
    WriteBackup("Wayledger Backup_1.zip");
    // A file with this name stands in for an unusable folder in two ways: as the backup folder
    // itself, and as the parent of a default folder that therefore cannot be created.
    ASSERT_TRUE(App().WriteFile("blocker", "a file where a folder should be"));
    const std::string fallback = App().PathOf("Default Backups");
    const std::string unusable = App().PathOf("blocker\\Backups");  // cannot be made: a file is in the way
    struct Case {
        // The question comes up when neither folder can be used. Then BUTTON_NO ends the run with
        // the data untouched, and BUTTON_YES restores with no safety archive, so safetyFolder is
        // empty in both rows. In the last row the backup folder works, and the fallback is not
        // used although it is there.
        std::string backupFolder, defaultFolder;
        int answer;            // to the question, when it is asked
        bool asked, restored;  // whether the question came, whether the data came back
        std::string safetyFolder;
    } cases[] = {
        {App().PathOf("no such folder"), fallback, BUTTON_NO, false, true, fallback},
        {App().PathOf("blocker"), fallback, BUTTON_NO, false, true, fallback},
        {App().PathOf("no such folder"), unusable, BUTTON_NO, true, false, ""},
        {App().PathOf("no such folder"), unusable, BUTTON_YES, true, true, ""},
        {App().PathOf("Backups"), fallback, BUTTON_NO, false, true, App().PathOf("Backups")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backupFolder + " / " + c.defaultFolder);
        // An earlier row may have ended in a restore without a safety copy, which nothing can
        // undo, so the two files are written afresh.
        ASSERT_TRUE(App().WriteFile("DATA\\diary.wld", "diary as it is now"));
        ASSERT_TRUE(App().WriteFile("DATA\\jobs.tps", "jobs as they are now"));
        host_.messages.clear();
        // An answer is queued only for rows that expect the question. If the question does not
        // come, PendingMessageAnswers is not 0 below; if one comes unexpectedly, its text makes
        // the message lists differ.
        if (c.asked) host_.AnswerMessage(c.answer);
        ExtractionRequest request = Request("Wayledger Backup_1.zip");
        request.backupFolder = c.backupFolder;
        request.defaultFolder = c.defaultFolder;
        const ExtractionOutcome outcome = ExtractionRun(request);
        EXPECT_EQ(host_.PendingMessageAnswers(), 0u);
        EXPECT_EQ(outcome.restored, c.restored);
        EXPECT_EQ(App().ReadFile("DATA\\jobs.tps"),
                  c.restored ? "jobs as backed up" : "jobs as they are now");
        EXPECT_EQ(outcome.safetyFolder, c.safetyFolder);
        std::vector<std::string> texts;
        for (const auto& m : host_.messages) texts.push_back(m.text);
        // The list is built in the order in which the user meets the messages: the question, the
        // success, then where the copy went. Comparing whole lists also rules out extra messages.
        std::vector<std::string> expected;
        if (c.asked)
            expected.push_back(
                "The files that this restore replaces cannot be saved first.|Restore without a safety copy?");
        if (c.restored) expected.push_back("The data has been restored.|Press OK to continue");
        if (c.restored && c.safetyFolder == fallback)
            expected.push_back(
                "The backup folder cannot take the copy of the files that this restore replaced, so it was "
                "saved in the default backup folder:|" +
                fallback + "\\" + outcome.safetyArchive);
        EXPECT_EQ(texts, expected);
        if (c.asked) {
            // The default is No, so pressing Enter by habit does not replace files that could not
            // be saved.
            EXPECT_EQ(host_.messages[0].defaultButton, BUTTON_NO);
            EXPECT_EQ(host_.messages[0].buttons, BUTTON_YES | BUTTON_NO);
        }
        if (!c.safetyFolder.empty()) {
            // It undoes the restore from where it is.
            ExtractionRequest undo = Request(outcome.safetyArchive);
            undo.archivePath = c.safetyFolder + "\\" + outcome.safetyArchive;
            // The undo gets no usable folder on purpose. It then asks, the queued Yes lets it go
            // on, and it writes no safety archive of its own that would be left for the next row.
            undo.backupFolder = App().PathOf("no such folder");
            undo.defaultFolder = unusable;
            host_.AnswerMessage(BUTTON_YES);
            EXPECT_TRUE(ExtractionRun(undo).restored);
            EXPECT_EQ(App().ReadFile("DATA\\jobs.tps"), "jobs as they are now");
            ASSERT_TRUE(RemoveFile(undo.archivePath));
        } else {
            EXPECT_TRUE(outcome.safetyArchive.empty());
        }
    }
}

// The longest backup folder a backup accepts: its archive path fills the 254 characters of the
// write call. The safety archive's longer name would not fit the restore's 255: it goes to the
// default folder, from where it can be restored.
TEST_F(ExtractionRunTest, TheLongestBackupFolderStillGetsARestorableSafetyArchive) {
    const std::string backupName = "Wayledger Backup_20240307_090531.zip";
    // The name has 36 characters, so the folder may have 254 - 1 - 36 = 217, with 1 for the
    // backslash. The safety archive's name has 44, and 217 + 1 + 44 = 262 is over the 255 that a
    // restore takes.
    const std::size_t longest = 254 - 1 - backupName.size();
    std::string folder = App().PathOf("L");
    ASSERT_TRUE(MakeFolder(folder));
    // Room is needed for at least a backslash and one letter more, or the loop could not reach the
    // exact length.
    ASSERT_LT(folder.size() + 2, longest) << "the test's folder is too deep already";
    while (folder.size() < longest) {
        const std::size_t room = longest - folder.size() - 1;  // after the backslash
        std::size_t n = std::min<std::size_t>(room, 50);
        // A further folder needs two characters, a backslash and a letter. With room for 51,
        // taking 50 would leave 1, which cannot be filled; taking 49 leaves 2, just enough for one
        // more. So the loop ends exactly on the wanted length and never one short.
        if (room > n && room - n < 2) n = room - 2;  // leave room for one more folder
        folder.append(1, '\\').append(n, 'f');
        // Each level is made before the next is added, so no call has to create more than one
        // folder.
        ASSERT_TRUE(MakeFolder(folder)) << folder;
    }
    ASSERT_EQ(folder.size() + 1 + backupName.size(), 254u);
    ASSERT_TRUE(App().WriteFile("stage\\DATA\\jobs.tps", "jobs as backed up"));
    std::vector<vkzip::SourceFile> files = {{App().PathOf("stage\\DATA\\jobs.tps"), "DATA/jobs.tps"}};
    ASSERT_GE(vkzip::WriteArchive(folder + "\\" + backupName, files, {}), 0);

    ExtractionRequest request = Request(backupName);
    request.archivePath = folder + "\\" + backupName;
    request.backupFolder = folder;
    // Backups is the default folder here and not the backup folder, so SafetyArchives finds the
    // copy just when the run has fallen back to it.
    request.defaultFolder = App().PathOf("Backups");
    const ExtractionOutcome outcome = ExtractionRun(request);
    ASSERT_TRUE(outcome.restored) << host_.LastMessage().text;
    EXPECT_EQ(App().ReadFile("DATA\\jobs.tps"), "jobs as backed up");
    EXPECT_EQ(outcome.safetyFolder, App().PathOf("Backups"));
    EXPECT_EQ(SafetyArchives(), (std::vector<std::string>{outcome.safetyArchive}));
    // The full path must be in the last message, since the copy is not in the folder where the
    // user would look for it.
    EXPECT_NE(host_.LastMessage().text.find(App().PathOf("Backups") + "\\" + outcome.safetyArchive),
              std::string::npos);
    EXPECT_TRUE(ExtractionRun(Request(outcome.safetyArchive)).restored);
    EXPECT_EQ(App().ReadFile("DATA\\jobs.tps"), "jobs as they are now");
}

// A data file held open by another program: found before anything is written, named in the message,
// and no safety archive is left behind.
TEST_F(ExtractionRunTest, AFileHeldOpenIsNamedAndLeavesNoSafetyArchive) {
    WriteBackup("Wayledger Backup_1.zip");
    // Sharing for reading alone lets others read the file but not write, rename or delete it.
    // Saving a copy would work and just the replacement would fail, so the run has to look for
    // this before it starts to write.
    HANDLE held = CreateFileA(App().PathOf("DATA\\jobs.tps").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const ExtractionOutcome outcome = ExtractionRun(Request("Wayledger Backup_1.zip"));
    // Closed before the checks, because a failing ASSERT would return from the test and leave the
    // file held.
    CloseHandle(held);
    EXPECT_FALSE(outcome.restored);
    EXPECT_TRUE(outcome.safetyArchive.empty());
    EXPECT_TRUE(SafetyArchives().empty());
    ExpectDataUnchanged();
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(
        host_.messages[0].text,
        "Error extracting data - ERROR #: -34|DATA\\jobs.tps is open in another program: close Wayledger "
        "on every workstation and try again.");
}

// A backup the list offered that cannot be opened: a folder named like an archive, one removed since,
// or a name the calls cannot carry. The user is told and chooses again; the program goes on.
TEST_F(ExtractionRunTest, ABackupThatCannotBeOpenedIsReportedAndTheProgramGoesOn) {
    ASSERT_TRUE(MakeFolder(App().PathOf("Backups\\Wayledger folder.zip")));
    // The question mark is a wildcard that Windows allows in no file name, so the third name
    // cannot belong to a real file.
    for (const std::string name : {"Wayledger folder.zip", "Wayledger missing.zip", "Wayledger ??.zip"}) {
        host_.messages.clear();
        const ExtractionRequest request = Request(name);
        ExtractionOutcome outcome;
        // The run must return normally here, unlike the refused settings in the next test, which
        // throw ProgramStopped. outcome is declared outside the macro because the checks after it
        // still need it.
        EXPECT_NO_THROW(outcome = ExtractionRun(request)) << name;
        EXPECT_FALSE(outcome.restored);
        ASSERT_EQ(host_.messages.size(), 1u);
        // rfind with position 0 tests whether the text starts with this. What follows the two bars
        // is the reason, which differs from name to name and is left open.
        EXPECT_EQ(host_.messages[0].text.rfind("ArchiveName ERROR: " + request.archivePath + "||", 0), 0u)
            << host_.messages[0].text;
        EXPECT_TRUE(SafetyArchives().empty());
        ExpectDataUnchanged();
    }
}

TEST_F(ExtractionRunTest, RefusedSettingsEndTheProgramAfterTheirMessage) {
    ExtractionRequest missing = Request("Wayledger missing.zip");
    ExtractionRequest noDestination = Request("Wayledger flat.zip");
    // This folder is never created. The archive written next is readable, so the destination is
    // the one thing wrong with the request.
    noDestination.destination = App().PathOf("NODATA") + "\\";
    ASSERT_TRUE(WriteBytes(App().PathOf("Backups\\Wayledger flat.zip"), RawZip({{"diary.wld", "x"}})));
    struct Case {
        ExtractionRequest request;
        std::string text;
    } cases[] = {
        {noDestination, "Destination ERROR: " + noDestination.destination},
    };
    for (const Case& c : cases) {
        host_.messages.clear();
        // The end of the program reaches the test as an exception. It must come after the message,
        // which is checked once the exception has been caught.
        EXPECT_THROW(ExtractionRun(c.request), ProgramStopped);
        ASSERT_EQ(host_.messages.size(), 1u);
        EXPECT_EQ(host_.messages[0].text, c.text);
        EXPECT_EQ(host_.messages[0].caption, "");
        ExpectDataUnchanged();
    }
}

// 2,000 files: the progress window shows each step in its title with the file being handled, its
// percentage rising, and the restore window takes no input meanwhile.
TEST_F(ExtractionRunTest, ShowsItsStepsInTheProgressWindow) {
    std::vector<vkzip::SourceFile> files;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "job" + std::to_string(i) + ".tps";
        // Sizes run from 400 to 699 bytes: job1999 has 400 + 199 = 599, which the check after the
        // run works out again. Each data file gets the short text "older" first, so all 2,000 are
        // replaced and the saving step has as many files to report as the writing step.
        ASSERT_TRUE(App().WriteFile("stage\\DATA\\" + name, std::string(400 + i % 300, 'j')));
        ASSERT_TRUE(App().WriteFile("DATA\\" + name, "older"));
        files.push_back({App().PathOf("stage\\DATA\\" + name), "DATA/" + name});
    }
    ASSERT_GE(vkzip::WriteArchive(App().PathOf("Backups\\Wayledger Backup_2000.zip"), files, {}), 0);
    struct Seen {
        std::string title, file;
        int percent;
    };
    std::vector<Seen> seen;
    std::string shot;
    // Called for each progress report. It notes title, file name and percentage as the window
    // shows them, and takes one screenshot, at the first report of 40% or more in the writing
    // step; a shot that is no longer empty stops further ones.
    SetRestoreProgressObserverForTest([&](ui::Window& window, int percent) {
        seen.push_back({window.Caption(), window.Text(ProgressWindowCtl::PROGRESS_FILENAME), percent});
        if (shot.empty() && window.Caption() == "Restore: writing the files" && percent >= 40) {
            shot = ArtifactPath("restore_progress_window.png");
            EXPECT_TRUE(window.SaveScreenshot(shot));
        }
    });
    const ExtractionOutcome outcome = ExtractionRun(Request("Wayledger Backup_2000.zip"));
    // The observer holds references to local variables of this test, so it must be taken out
    // before they go.
    SetRestoreProgressObserverForTest(nullptr);
    EXPECT_TRUE(outcome.restored);
    EXPECT_EQ(App().ReadFile("DATA\\job1999.tps"), std::string(400 + 1999 % 300, 'j'));
    EXPECT_FALSE(shot.empty()) << "no report past 40% while writing";
    // Runs of the same title collapse into one entry. A step that came back later would add a
    // second entry, so the comparison proves that the three steps follow each other once each.
    std::vector<std::string> titles;
    for (const Seen& s : seen)
        if (titles.empty() || titles.back() != s.title) titles.push_back(s.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Restore: checking the archive",
                                                "Restore: saving the files it replaces",
                                                "Restore: writing the files"}));
    // Starts below 0 so that a first report of 0% passes. The loop sets it back at each new title,
    // as the percentage begins again with each step. Equal values in a row are accepted, a falling
    // one is not.
    int last = -1;
    std::string lastTitle;
    bool named = false;
    for (const Seen& s : seen) {
        if (s.title != lastTitle) last = -1, lastTitle = s.title;
        EXPECT_GE(s.percent, last) << s.title;
        last = s.percent;
        named = named || s.file.rfind("DATA/job", 0) == 0;
    }
    EXPECT_TRUE(named) << "no file name shown";
}

// A restore that a killed run left half done (the journal and the new file under its temporary name
// in the data folder) is finished before the next restore, with one message saying so.
TEST_F(ExtractionRunTest, AnInterruptedRestoreIsFinishedFirstWithOneMessage) {
    WriteBackup("Wayledger Backup_1.zip");
    // The hexadecimal part of the temporary name is the run number that the journal carries below,
    // so the file and the journal belong to the same run.
    const std::string fresh = "~vk0badf00d-1.tmp";
    ASSERT_TRUE(App().WriteFile("DATA\\" + fresh, "jobs from the interrupted restore"));
    vkzip::journal::Journal j;
    j.run = 0x0badf00d;
    j.startedUtc = 1797600300;  // 18/12/2026 13:25 UTC
    const std::string text = "jobs from the interrupted restore";
    // The entry names the data file, the temporary file that holds its new contents, and the size
    // and checksum of those contents. Both are computed from the text written above, so the entry
    // and the file agree.
    j.entries.push_back({"jobs.tps", fresh, "", text.size(),
                         static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                                          static_cast<uInt>(text.size())))});
    const std::vector<std::uint8_t> bytes = vkzip::journal::Encode(j);
    ASSERT_TRUE(App().WriteFile("DATA\\~vkrestore.vkj", std::string(bytes.begin(), bytes.end())));

    EXPECT_TRUE(RecoverInterruptedRestore(App().Data() + "\\"));
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].caption, "Restore Data");
    // Hour and minute are matched as digits only, since the journal holds UTC and the displayed
    // time depends on the time zone of the machine.
    EXPECT_TRUE(std::regex_match(
        host_.messages[0].text,
        std::regex(R"(A restore was interrupted on 18/12/2026 at \d\d:\d\d; it has now been )"
                   R"(completed: the data folder holds the 1 restored files\.)")))
        << host_.messages[0].text;
    EXPECT_EQ(App().ReadFile("DATA\\jobs.tps"), text);
    // Journal and temporary file must both be gone. A journal left behind would make the next call
    // report the same restore again.
    EXPECT_FALSE(App().Exists("DATA\\~vkrestore.vkj"));
    EXPECT_FALSE(App().Exists("DATA\\" + fresh));
    // Once finished, nothing more is said.
    host_.messages.clear();
    // With no journal to find, the call still returns true, so true means that nothing stands in
    // the way and not that something was repaired.
    EXPECT_TRUE(RecoverInterruptedRestore(App().Data() + "\\"));
    EXPECT_TRUE(host_.messages.empty());
}

// Names that differ only in case outside ASCII are one file on Windows: refused with -37 before
// anything is written, though a member after them would fail too, and the data file of that name
// keeps its bytes.
TEST_F(ExtractionRunTest, CaseTwinsOutsideAsciiAreRefusedBeforeAnythingIsWritten) {
    // The wide literal gives the name to Windows as it is, whatever the code page of the machine.
    // It is the file that the first twin in the archive would replace.
    const std::filesystem::path twin = std::filesystem::path(App().Data()) / L"\u00C4_jobs.tps";
    { std::ofstream(twin, std::ios::binary) << "twin as it is now"; }
    // Names in the DOS code page, as old archivers store them: 0x8E is A umlaut, 0x84 a umlaut.
    ASSERT_TRUE(WriteBytes(App().PathOf("Backups\\Wayledger twins.zip"),
                           RawZip({{"DATA/diary.wld", "replacement diary"},
                                   {"DATA/\x8E_jobs.tps", "first twin"},
                                   {"DATA/\x84_jobs.tps", "second twin"},
                                   {"DATA/jobs.tps", "replacement jobs", true}})));
    const ExtractionOutcome outcome = ExtractionRun(Request("Wayledger twins.zip"));
    EXPECT_FALSE(outcome.restored);
    ASSERT_EQ(host_.messages.size(), 1u);
    // The text stops after DATA/ because the test leaves open which of the two names is reported.
    // The number matters: -37 and not the -24 of the damaged last member shows that names are
    // compared before the members' data is judged.
    const std::string expected = "Error extracting data - ERROR #: -37|The member \"DATA/";
    EXPECT_EQ(host_.messages[0].text.substr(0, expected.size()), expected) << host_.messages[0].text;
    EXPECT_NE(host_.messages[0].text.find("Windows does not tell their names apart"), std::string::npos);
    ExpectDataUnchanged();
    std::ifstream in(twin, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "twin as it is now");
    EXPECT_TRUE(SafetyArchives().empty());
}

// Refuses the new jobs.tps, and every rename onto diary.wld after its first, so that the failed
// restore cannot put diary.wld back.
class DiaryCannotGoBack final : public vkzip::files::ForwardingFileSystem {
  public:
    DiaryCannotGoBack() : ForwardingFileSystem(vkzip::files::SystemFiles()) {}
    // The first rename onto diary.wld finds the count at 0 and goes through, leaving it at 1. The
    // rename onto jobs.tps is refused, which makes the restore fail. When the run tries to put the
    // old diary back, the count is above 0 and that is refused too. Other renames pass to the real
    // file system.
    int Replace(const std::string& from, const std::string& to) override {
        if (to.ends_with("jobs.tps") || (to.ends_with("diary.wld") && ontoDiary_++ > 0))
            return vkzip::VKZ_ERR_RENAME;
        return inner_.Replace(from, to);
    }

  private:
    int ontoDiary_ = 0;
};

void SetTime(const std::string& path, const SYSTEMTIME& local) {
    SYSTEMTIME utc;
    FILETIME ft;
    // File times are kept in UTC, so the local time is converted first. Both conversions must
    // succeed before the result is used.
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) && SystemTimeToFileTime(&utc, &ft));
    // Permission to write attributes is enough to set a time, so the contents are not opened for
    // writing. The two null pointers in SetFileTime leave creation and access time as they are.
    HANDLE h = CreateFileW(std::filesystem::path(path).wstring().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
}

// A failed restore that could not put a file back keeps its safety archive, though the file left
// replaced has the old one's size and time to the second: whether anything changed is the
// extraction's word, not the time stamps'. The user is told that the next start finishes putting
// the files back, and it does.
TEST_F(ExtractionRunTest, ASafetyArchiveStaysWhenAFailedRestoreLeftAFileReplaced) {
    // The fields are year, month, day of the week, day, hour, minute, second and milliseconds, so
    // this is Thursday 7 March 2024, 09:05:30. The even second survives the two-second steps of
    // DOS times in a zip. Old and new diary are also both 18 bytes long, so neither size nor time
    // tells them apart.
    const SYSTEMTIME when{2024, 3, 4, 7, 9, 5, 30, 0};
    ASSERT_TRUE(App().WriteFile("stage\\DATA\\diary.wld", "diary as backed up"));  // as long as the old
    ASSERT_TRUE(App().WriteFile("stage\\DATA\\jobs.tps", "jobs as backed up"));
    SetTime(App().PathOf("stage\\DATA\\diary.wld"), when);
    SetTime(App().PathOf("DATA\\diary.wld"), when);
    ASSERT_GE(vkzip::WriteArchive(App().PathOf("Backups\\Wayledger Backup_1.zip"),
                                  {{App().PathOf("stage\\DATA\\diary.wld"), "DATA/diary.wld"},
                                   {App().PathOf("stage\\DATA\\jobs.tps"), "DATA/jobs.tps"}},
                                  {}),
              0);
    ExtractionOutcome outcome;
    {
        // Declared before the scope object, so it outlives its use. The block puts the real file
        // system back before the recovery below, which needs renames onto diary.wld to work again.
        DiaryCannotGoBack refusing;
        vkzip::files::ScopedFiles use(refusing);
        outcome = ExtractionRun(Request("Wayledger Backup_1.zip"));
    }
    EXPECT_FALSE(outcome.restored);
    EXPECT_EQ(App().ReadFile("DATA\\diary.wld"), "diary as backed up");
    ASSERT_FALSE(outcome.safetyArchive.empty());
    EXPECT_EQ(SafetyArchives(), (std::vector<std::string>{outcome.safetyArchive}));
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_NE(host_.messages[0].text.find("start VaultKit again: it then finishes putting them back"),
              std::string::npos)
        << host_.messages[0].text;
    // The diary in the folder holds the backup's bytes at this point, so a message that the old
    // file was kept would be false.
    EXPECT_EQ(host_.messages[0].text.find("the old file was kept"), std::string::npos)
        << host_.messages[0].text;
    host_.messages.clear();
    EXPECT_TRUE(RecoverInterruptedRestore(App().Data() + "\\"));
    // The recovery goes backwards here, to the state before the failed restore, while the journal
    // in the earlier test of an interrupted run is carried forward to completion.
    EXPECT_NE(host_.messages.at(0).text.find("put back to its state before that restore"), std::string::npos)
        << host_.messages[0].text;
    ExpectDataUnchanged();
}

// A safety archive cut short by a kill (its run's lock gone) is removed by the next restore; one of a
// live run stays.
TEST_F(ExtractionRunTest, APartialSafetyArchiveOfAKilledRunIsRemovedByTheNextRestore) {
    WriteBackup("Wayledger Backup_1.zip");
    // Looks like the temporary file of a run that no longer exists: no lock goes with it, which is
    // what marks it as left over.
    ASSERT_TRUE(App().WriteFile("Backups\\~vk00c0ffee-1.tmp", std::string(100000, 'p')));
    // This run stays in scope to the end of the test, so it counts as live while the restore
    // clears up the folder.
    vkzip::temporary::Run live;
    ASSERT_EQ(live.Start(App().PathOf("Backups")), vkzip::VKZ_OK);
    const std::string liveTemp = live.NameIn(App().PathOf("Backups"));
    // NameIn returns a full path, while WriteFile takes a path relative to the test's folder, so
    // the file name is cut out and put behind Backups again.
    ASSERT_TRUE(App().WriteFile("Backups\\" + std::filesystem::path(liveTemp).filename().string(), "live"));
    EXPECT_TRUE(ExtractionRun(Request("Wayledger Backup_1.zip")).restored);
    EXPECT_FALSE(App().Exists("Backups\\~vk00c0ffee-1.tmp"));
    EXPECT_TRUE(Exists(liveTemp));
}

// A recovery that cannot finish says which file stopped it and how to get out.
TEST(RecoveryMessage, NamesTheFileThatStoppedItAndWhatToDo) {
    // No fixture is needed, because the message is worked out from the report and the result code
    // without touching a folder.
    vkzip::journal::RecoveryReport report;
    report.found = true;
    // The journal's name has a forward slash. The message must show it as a Windows path below the
    // data folder, DATA\sub\jobs.tps, so that the user can find the file.
    report.stuck = "sub/jobs.tps";
    const std::string text = RecoveryMessage(report, vkzip::VKZ_ERR_RECOVER);
    EXPECT_NE(text.find("DATA\\sub\\jobs.tps could not be moved"), std::string::npos) << text;
    EXPECT_NE(text.find("start VaultKit again"), std::string::npos) << text;
    // Also when the run had changed nothing yet but its journal could not be cleared.
    vkzip::journal::RecoveryReport first;
    // The same report is used with two result codes. With the error the message says that the
    // matter is not settled yet; with success it says that the run had stopped before changing any
    // file.
    first.found = first.unchanged = true;
    EXPECT_NE(RecoveryMessage(first, vkzip::VKZ_ERR_RECOVER).find("could not be put right yet"),
              std::string::npos);
    EXPECT_NE(RecoveryMessage(first, vkzip::VKZ_OK).find("before it had changed any file"),
              std::string::npos);
}

}  // namespace
}  // namespace vk::test
