/*
 * Runs the Windows services against the real system: command line, environment, INI values,
 * directory listings, paths, copying, error texts and the clock. The file tests work in a folder
 * that their fixture makes the current one, so a relative name such as DATA\jobs.tps is found
 * there. Many results are checked by a second route, for instance by listing a copy again to read
 * its time. Command line, environment and current folder belong to the whole process, so a test
 * that changes them has to put them back for the tests that follow.
 */
#include "runtime/win32/services.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/datetime.h"
#include "runtime/text.h"
#include "runtime/win32/wide.h"
#include "tests/support/companion_folder.h"
#include "tests/support/test_env.h"

namespace vk {
namespace {

using test::CompanionFolderTest;
using test::ScopedCommandLine;
using test::ScopedEnv;

// ---- command line ----

struct CommandCase {
    const char* line;
    const char* name;
    const char* value;
};

// Quotes may enclose the value alone or the whole Name=value, and a doubled quote inside them
// stands for one. The name ends at the first equals sign, so Password=a=b gives a=b, and it must
// match as a whole, so PasswordX is not Password. A blank value ends at the next blank and does
// not swallow the parameter after it. A missing parameter and a blank one both read as empty text.
TEST(CommandLineTest, ParametersByName) {
    const CommandCase cases[] = {
        {"Password=abc CHAIN=next.exe", "Password", "abc"},
        {"Password=abc CHAIN=next.exe", "CHAIN", "next.exe"},
        {"Password=abc CHAIN=next.exe", "password", "abc"},  // names ignore case
        {"password=abc", "PASSWORD", "abc"},
        {"Password=abc CHAIN=next.exe", "Missing", ""},
        {"", "Password", ""},
        {"Password=", "Password", ""},  // blank
        {"Password= CHAIN=x.exe", "CHAIN", "x.exe"},
        {"Password=\"my secret\" CHAIN=x", "Password", "my secret"},
        {"\"Password=my secret\"", "Password", "my secret"},
        {"CHAIN=\"C:\\Program Files\\Way\\way.exe\" Password=p", "CHAIN", "C:\\Program Files\\Way\\way.exe"},
        {"Password=\"say \"\"hi\"\"\"", "Password", "say \"hi\""},
        {"Password=first Password=second", "Password", "first"},  // the first one counts
        {"Password=a=b", "Password", "a=b"},
        {"PasswordX=1 XPassword=2", "Password", ""},
        {"  \tPassword=tabbed\t  ", "Password", "tabbed"},
        {"Password=c:\\dir\\", "Password", "c:\\dir\\"},  // backslashes are ordinary
    };
    for (const CommandCase& c : cases) {
        // Lives for one row only, so the earlier command line is back before the next row sets its
        // own.
        ScopedCommandLine line(c.line);
        EXPECT_EQ(Command(c.name), c.value) << "[" << c.line << "] " << c.name;
    }
}

// The helpers nest: the inner one must bring back the line of the outer one, not that of the
// process. The last check catches a line that would otherwise leak into later tests.
TEST(CommandLineTest, HelperRestoresTheProcessCommandLine) {
    const std::string own = CommandLineParameters();
    {
        ScopedCommandLine outer("Password=outer");
        {
            ScopedCommandLine inner("Password=inner");
            EXPECT_EQ(Command("Password"), "inner");
        }
        EXPECT_EQ(Command("Password"), "outer");
    }
    EXPECT_EQ(CommandLineParameters(), own);
}

TEST(CommandLineTest, ExecutablePathIsTheRunningProgram) {
    const std::string exe = ExecutablePath();
    EXPECT_TRUE(Exists(exe)) << exe;
    EXPECT_NE(exe.find(':'), std::string::npos) << "a full path: " << exe;
    const std::string lower = Lower(exe);
    EXPECT_TRUE(lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0) << exe;
    // LongPath leaves the path unchanged, which shows that it holds no 8.3 short names.
    EXPECT_EQ(exe, LongPath(exe));
}

// ---- environment ----

TEST(EnvironmentTest, SetReadAndRemove) {
    // The process id keeps the name apart from variables that already exist and from those of a
    // test run going on at the same time. An unset variable reads as empty text, just like one set
    // to empty text.
    const std::string name = "VK_CORE_TEST_" + std::to_string(GetCurrentProcessId());
    EXPECT_EQ(GetEnv(name), "");
    ASSERT_TRUE(SetEnv(name, "C:\\Some Temp"));
    EXPECT_EQ(GetEnv(name), "C:\\Some Temp");
    ASSERT_TRUE(SetEnv(name, ""));
    EXPECT_EQ(GetEnv(name), "");
    {
        ScopedEnv tmp("TMP", "C:\\elsewhere");
        EXPECT_EQ(GetEnv("TMP"), "C:\\elsewhere");
    }
    EXPECT_NE(GetEnv("TMP"), "C:\\elsewhere");
}

// ---- profiles ----

class WindowsFolderIni : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and tick count keep runs from meeting in the shared Windows folder. The
        // functions under test get only the bare name; the full path serves to look for the file
        // and to delete it.
        name_ =
            "vkcore" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount()) + ".ini";
        char dir[MAX_PATH] = {};
        GetWindowsDirectoryA(dir, MAX_PATH);
        full_ = std::string(dir) + "\\" + name_;
    }
    void TearDown() override {
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, name_.c_str());  // flush the cache
        DeleteFileA(full_.c_str());
    }
    std::string name_;
    std::string full_;
};

TEST_F(WindowsFolderIni, ValuesRoundTripInAFileOfTheWindowsFolder) {
    // The file does not exist yet, so the default comes back.
    EXPECT_EQ(GetIni("Copy Data Files", "Folder", "C:\\Default\\Backups", name_), "C:\\Default\\Backups");
    ASSERT_TRUE(PutIni("Copy Data Files", "Folder", "C:\\My Backups\\Office", name_));
    ASSERT_TRUE(PutIni("Copy Data Files", "Time", "09:05", name_));
    ASSERT_TRUE(PutIni("Copy Data Files", "Date", "25/10/2022", name_));
    // Long enough to show a read that goes through a small fixed buffer, which would return the
    // value cut short.
    const std::string longValue(3000, 'v');
    ASSERT_TRUE(PutIni("Other", "Long", longValue, name_));
    // Written out first, so that the check for the file looks at the disk and not at values still
    // held in a cache.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, name_.c_str());

    EXPECT_TRUE(Exists(full_)) << "a file named without a folder lives in the Windows folder: " << full_;
    EXPECT_EQ(GetIni("Copy Data Files", "Folder", "", name_), "C:\\My Backups\\Office");
    EXPECT_EQ(GetIni("copy data files", "time", "", name_), "09:05");
    EXPECT_EQ(GetIni("Copy Data Files", "Date", "", name_), "25/10/2022");
    EXPECT_EQ(GetIni("Copy Data Files", "Absent", "dflt", name_), "dflt");
    EXPECT_EQ(GetIni("Other", "Long", "", name_), longValue);
    ASSERT_TRUE(PutIni("Copy Data Files", "Time", "", name_));
    EXPECT_EQ(GetIni("Copy Data Files", "Time", "dflt", name_), "") << "a blank value is not an absent one";
}

// ---- files and folders ----

// Sets the last-change time of a file to a local date and time.
void SetLocalWriteTime(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
    // A failed ASSERT leaves only this helper, so the calling test goes on with the failure
    // recorded. ASSERT also requires the function to return void.
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(y);
    local.wMonth = static_cast<WORD>(mo);
    local.wDay = static_cast<WORD>(d);
    local.wHour = static_cast<WORD>(h);
    local.wMinute = static_cast<WORD>(mi);
    local.wSecond = static_cast<WORD>(s);
    SYSTEMTIME utc{};
    // The null zone means the one the machine is set to. Daylight saving is decided by the given
    // date, not by today, so a June time set in winter is not an hour off.
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
    // The right to write attributes is all that SetFileTime needs here. FILE_FLAG_BACKUP_SEMANTICS
    // lets the same call open a folder as well.
    HANDLE h2 = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h2, INVALID_HANDLE_VALUE) << path;
    ASSERT_TRUE(SetFileTime(h2, nullptr, nullptr, &ft));
    CloseHandle(h2);
}

// A set, because the tests do not rely on the order in which entries are listed.
std::set<std::string> Names(const std::vector<FFRecord>& list) {
    std::set<std::string> names;
    for (const FFRecord& r : list) names.insert(r.FILENAME);
    return names;
}

// Compares the exact case and gives null when the name is absent. The pointer goes into the
// vector, so it must not be used after the list grows.
const FFRecord* Find(const std::vector<FFRecord>& list, const std::string& name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const FFRecord& r) { return r.FILENAME == name; });
    return it == list.end() ? nullptr : &*it;
}

class DirectoryTest : public CompanionFolderTest {
  protected:
    void SetUp() override {
        // The base goes first, because all the lines after it work in the folder it provides.
        CompanionFolderTest::SetUp();
        ASSERT_TRUE(App().WriteFile("DATA\\Diary.wld", "diary"));
        ASSERT_TRUE(App().WriteFile("DATA\\jobs.tps", "12345"));
        ASSERT_TRUE(App().WriteFile("DATA\\UPPER.TPS", ""));
        // Its size does not fit in 16 bits, and its name, long and with blanks, needs a short name
        // that differs from it.
        ASSERT_TRUE(App().WriteFile("DATA\\Customer accounts 2022.tps", std::string(70000, 'c')));
        ASSERT_TRUE(App().WriteFile("DATA\\notes.txt", "n"));
        ASSERT_TRUE(App().WriteFile("DATA\\jobs.tpsold", "o"));  // its 8.3 name ends in .TPS
        ASSERT_TRUE(App().WriteFile("DATA\\hidden.tps", "h"));
        SetFileAttributesA(App().PathOf("DATA\\hidden.tps").c_str(), FILE_ATTRIBUTE_HIDDEN);
        // A folder whose name matches *.tps, so only the mask decides whether that pattern lists
        // it.
        ASSERT_TRUE(CreateDirectoryA(App().PathOf("DATA\\folder.tps").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(App().PathOf("empty").c_str(), nullptr));
    }
};

// The mask adds to the files and does not narrow them: 0 gives files, hidden ones included, and
// ff_DIRECTORY gives folders besides. Patterns are held against the long name, so *.tps leaves out
// jobs.tpsold although its short name would match. As in Windows, *.* also takes names without a
// dot, such as DATA. A missing folder gives an empty list.
TEST_F(DirectoryTest, WildcardAndMaskChooseTheEntries) {
    const struct {
        const char* pattern;
        std::uint8_t mask;
        std::set<std::string> names;
    } cases[] = {
        {"DATA\\*.tps", 0, {"jobs.tps", "UPPER.TPS", "Customer accounts 2022.tps", "hidden.tps"}},
        {"DATA\\*.tps",
         ff_DIRECTORY,
         {"jobs.tps", "UPPER.TPS", "Customer accounts 2022.tps", "hidden.tps", "folder.tps"}},
        {"DATA\\*.wld", 0, {"Diary.wld"}},
        {"DATA\\*.*",
         ff_DIRECTORY,
         {"Diary.wld", "jobs.tps", "UPPER.TPS", "Customer accounts 2022.tps", "notes.txt", "hidden.tps",
          "folder.tps", "jobs.tpsold"}},
        {"DATA\\*",
         0,
         {"Diary.wld", "jobs.tps", "UPPER.TPS", "Customer accounts 2022.tps", "notes.txt", "hidden.tps",
          "jobs.tpsold"}},
        {"DATA\\jobs.tps", 0, {"jobs.tps"}},
        {"*.*", 0, {}},                            // only folders at the top
        {"*.*", ff_DIRECTORY, {"DATA", "empty"}},  // never "." or ".."
        {"DATA\\j?bs.tps", 0, {"jobs.tps"}},
        {"empty\\*.*", ff_DIRECTORY, {}},
        {"missing\\*.*", ff_DIRECTORY, {}},
        {"DATA\\*.zip", 0, {}},
    };
    for (const auto& c : cases) {
        // Made anew for each row, since Directory appends to what the list already holds.
        std::vector<FFRecord> list;
        Directory(list, c.pattern, c.mask);
        EXPECT_EQ(Names(list), c.names) << c.pattern << " mask " << int{c.mask};
        // The set of names hides duplicates, so the count is what catches an entry listed twice.
        EXPECT_EQ(list.size(), c.names.size()) << c.pattern;
    }
}

TEST_F(DirectoryTest, RecordsCarryShortNameLocalTimeSizeAndAttributes) {
    const std::string longFile = App().PathOf("DATA\\Customer accounts 2022.tps");
    // Hour, minute and second are single digits, so the formatted time also shows the leading
    // zeros: 09:05:07.
    SetLocalWriteTime(longFile, 2022, 10, 25, 9, 5, 7);
    SetLocalWriteTime(App().PathOf("DATA\\jobs.tps"), 1999, 12, 31, 23, 59, 58);

    std::vector<FFRecord> list;
    list.push_back(FFRecord{"kept", "KEPT", 1, 1, 1, 0});   // the listing appends
    Directory(list, App().Data() + "\\*.*", ff_DIRECTORY);  // folder part absolute, not the current one
    ASSERT_EQ(list.front().FILENAME, "kept");

    const FFRecord* accounts = Find(list, "Customer accounts 2022.tps");
    ASSERT_NE(accounts, nullptr);
    const std::string shortPath = ShortPath(longFile);
    // The expected value is the last part of the path that ShortPath gives. This and the next two
    // checks need a volume on which short names are made; 8 characters, a dot and 3 more give the
    // limit of 12.
    EXPECT_EQ(accounts->FILESHORTNAME, shortPath.substr(shortPath.find_last_of('\\') + 1));
    EXPECT_LE(accounts->FILESHORTNAME.size(), 12u);
    EXPECT_EQ(accounts->FILESHORTNAME.find(' '), std::string::npos);
    EXPECT_EQ(accounts->FILEDATE, DateFromYmd(2022, 10, 25));
    EXPECT_EQ(Format(accounts->FILETIME, "T04"), "09:05:07");
    EXPECT_EQ(accounts->FILESIZE, 70000);
    EXPECT_EQ(accounts->FILEATTRIB & ff_DIRECTORY, 0);

    const FFRecord* jobs = Find(list, "jobs.tps");
    ASSERT_NE(jobs, nullptr);
    EXPECT_EQ(Format(jobs->FILEDATE, "D06"), "31/12/1999");
    EXPECT_EQ(Format(jobs->FILETIME, "T05"), "235958");
    EXPECT_EQ(jobs->FILESIZE, 5);
    // A name that already fits the 8.3 form may come back in capitals, so case is left out.
    EXPECT_EQ(Lower(jobs->FILESHORTNAME), "jobs.tps");

    const FFRecord* hidden = Find(list, "hidden.tps");
    ASSERT_NE(hidden, nullptr);
    EXPECT_NE(hidden->FILEATTRIB & ff_HIDDEN, 0);

    const FFRecord* folder = Find(list, "folder.tps");
    ASSERT_NE(folder, nullptr);
    EXPECT_NE(folder->FILEATTRIB & ff_DIRECTORY, 0);
}

TEST_F(CompanionFolderTest, FoldersPathsAndRemoval) {
    const std::string root = LongPath(App().Root());
    // Both sides go through LongPath and Lower, because the same folder can be reported in short
    // form or in another case.
    EXPECT_EQ(Lower(LongPath(Path())), Lower(root)) << "the fixture makes its folder the current one";
    EXPECT_TRUE(IsFolder("DATA"));
    EXPECT_FALSE(IsFolder("nothing"));

    EXPECT_TRUE(MakeFolder("Long folder name"));
    EXPECT_FALSE(MakeFolder("Long folder name")) << "already there";
    EXPECT_FALSE(MakeFolder("a\\b")) << "one level only";
    ASSERT_TRUE(SetPath("Long folder name"));
    const std::string longForm = Path();
    EXPECT_EQ(LongPath(), longForm);
    const std::string shortForm = ShortPath();
    EXPECT_EQ(shortForm.find(' '), std::string::npos) << shortForm;
    EXPECT_EQ(LongPath(shortForm), longForm);
    // A closing backslash survives the conversion.
    EXPECT_EQ(ShortPath(longForm + "\\"), shortForm + "\\");
    EXPECT_EQ(LongPath("C:\\does not exist\\x"), "C:\\does not exist\\x") << "unchanged when missing";
    // The relative names below count from the root again. Windows also refuses to delete a folder
    // that is the current one of a running process, which would hinder the clean-up.
    ASSERT_TRUE(SetPath(App().Root()));

    ASSERT_TRUE(App().WriteFile("gone.txt", "x"));
    EXPECT_TRUE(Exists("gone.txt"));
    EXPECT_TRUE(RemoveFile("gone.txt"));
    EXPECT_FALSE(Exists("gone.txt"));
    EXPECT_FALSE(RemoveFile("gone.txt"));
    EXPECT_FALSE(SetPath("nothing here"));
}

// A file that a scanner holds (sharing deletion) when it is removed keeps its name until the scanner
// lets go ("delete pending"); the emptying of the staging folder then lists it as a stale file and a
// new file of that name cannot be made. The removal waits for the name to go.
TEST_F(CompanionFolderTest, ARemovalWaitsForTheNameOfAFileAScannerHolds) {
    // Named in Cyrillic, made with the wide call (the fixture's helpers take ANSI names).
    const std::string name = "DATA\\\xd0\x96\xd1\x83\xd1\x80\xd0\xbd\xd0\xb0\xd0\xbb.tps";
    HANDLE scanner =
        CreateFileW(win::WidePath(name).c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
    // Holds the file for about 300 ms, so the removal below begins while the handle is still open.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(scanner);
    });
    const bool removed = RemoveFile(name);
    // Asked before the join: after it the handle is surely closed and the name would be gone even
    // if RemoveFile had not waited. The checks also come after the join, because leaving the test
    // with the thread still joinable would end the process.
    const bool stillThere = Exists(name);
    letGo.join();
    EXPECT_TRUE(removed);
    EXPECT_FALSE(stillThere) << "the name was still there when the removal returned";
    // CREATE_NEW fails if the name exists in any form, so success proves that it is free. The
    // handle shares nothing and must be closed before the last removal.
    HANDLE anew = CreateFileW(win::WidePath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_NE(anew, INVALID_HANDLE_VALUE) << "the name can be made anew";
    if (anew != INVALID_HANDLE_VALUE) CloseHandle(anew);
    EXPECT_TRUE(RemoveFile(name));
}

// For a drive root the backslash is part of the meaning, as "C:" alone stands for the current
// folder on that drive. Other folders come back without one.
TEST(PathTest, RootKeepsItsBackslash) {
    const std::string keep = Path();
    ASSERT_TRUE(SetPath("C:\\"));
    EXPECT_EQ(Path(), "C:\\");
    ASSERT_TRUE(SetPath(keep));
    EXPECT_NE(Path().back(), '\\');
}

// ---- copying ----

class CopyTest : public CompanionFolderTest {
  protected:
    // No temporary file left beside a target.
    void ExpectNoLeftovers(const std::string& folder) {
        std::vector<FFRecord> list;
        Directory(list, folder + "\\*.tmp", 0);
        // The message is evaluated only when the check fails, and then the list has a first entry.
        EXPECT_TRUE(list.empty()) << list.front().FILENAME;
    }
};

TEST_F(CopyTest, CopiesAFileTheOtherProgramHoldsOpenForWriting) {
    const std::string source = App().PathOf("DATA\\Diary.wld");
    // 3 << 20 is 3,145,728 bytes, and the three letters after them make the end differ from the
    // rest, so a copy that loses its last, partial block is noticed.
    ASSERT_TRUE(App().WriteFile("DATA\\Diary.wld", std::string(3 << 20, 'd') + "end"));
    // Comes after the contents, since writing them would change the time again.
    SetLocalWriteTime(source, 2021, 6, 1, 8, 0, 0);
    // How the companion application keeps its table open: read/write, others may only read.
    HANDLE held = CreateFileA(source.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // A reader that does not allow writers is refused while the file is held (what a plain copy does).
    HANDLE plain =
        CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(plain, INVALID_HANDLE_VALUE);
    if (plain != INVALID_HANDLE_VALUE) CloseHandle(plain);
    ASSERT_TRUE(MakeFolder("stage"));

    EXPECT_TRUE(CopyFileTo(source, "stage")) << SystemErrorText(GetLastError());            // into a folder
    EXPECT_TRUE(CopyFileTo(source, "stage\\copy.wld")) << SystemErrorText(GetLastError());  // to a file
    // Released before the comparison, so that reading the source back does not depend on how
    // ReadFile shares it.
    CloseHandle(held);

    for (const char* copy : {"stage\\Diary.wld", "stage\\copy.wld"}) {
        EXPECT_EQ(App().ReadFile(copy), App().ReadFile("DATA\\Diary.wld")) << copy;
        std::vector<FFRecord> list;
        Directory(list, App().PathOf(copy), 0);
        ASSERT_EQ(list.size(), 1u) << copy;
        EXPECT_EQ(Format(list[0].FILEDATE, "D06") + " " + Format(list[0].FILETIME, "T04"),
                  "01/06/2021 08:00:00")
            << "the time of last change is kept";
    }
    ExpectNoLeftovers(App().PathOf("stage"));
}

TEST_F(CopyTest, ReplacesAnExistingTargetAndAcceptsAFolderEndingInBackslash) {
    ASSERT_TRUE(App().WriteFile("DATA\\jobs.tps", "new contents"));
    // 33 characters against the 12 of the new text: writing over the old file without shortening
    // it would leave a tail.
    ASSERT_TRUE(App().WriteFile("stage\\jobs.tps", "old, longer contents that must go"));
    EXPECT_TRUE(CopyFileTo("DATA\\jobs.tps", App().PathOf("stage") + "\\"));
    EXPECT_EQ(App().ReadFile("stage\\jobs.tps"), "new contents");
    ExpectNoLeftovers(App().PathOf("stage"));
}

TEST_F(CopyTest, FailureLeavesTheTargetAsItWas) {
    ASSERT_TRUE(App().WriteFile("stage\\jobs.tps", "keep me"));
    EXPECT_FALSE(CopyFileTo("DATA\\missing.tps", "stage\\jobs.tps"));
    // Callers learn the reason from GetLastError, so any tidying up inside CopyFileTo must leave
    // that code as the failed step set it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(App().ReadFile("stage\\jobs.tps"), "keep me");
    ASSERT_TRUE(App().WriteFile("DATA\\jobs.tps", "x"));
    // The folder of the target is not created on the way; a missing one makes the copy fail.
    EXPECT_FALSE(CopyFileTo("DATA\\jobs.tps", "no such folder\\jobs.tps"));
    // A source locked against reading too (deny all) cannot be copied, and says so.
    HANDLE locked = CreateFileA(App().PathOf("DATA\\jobs.tps").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CopyFileTo("DATA\\jobs.tps", "stage\\jobs.tps"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(locked);
    EXPECT_EQ(App().ReadFile("stage\\jobs.tps"), "keep me");
    ExpectNoLeftovers(App().PathOf("stage"));
}

// ---- the rest ----

TEST(SystemErrorTextTest, TextWithoutTrailingBreaksOrStop) {
    // Windows ends its message texts with a full stop and a line break, which would look wrong
    // inside a longer sentence. The ASSERT comes first because back() needs at least one
    // character.
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '.');
    EXPECT_NE(text.back(), ' ');
    // A code without a message of its own must still give the user something to read.
    EXPECT_FALSE(SystemErrorText(0xDEADBEEF).empty());
}

TEST(ClockTest, TodayAndClockAreTheLocalDateAndTime) {
    SYSTEMTIME before{};
    // The system time is read before and after the calls, so each result must lie between the two,
    // however slowly the test runs.
    GetLocalTime(&before);
    const Date today = Today();
    const Time now = Clock();
    Date nowDate = 0;
    Time nowTime = 0;
    Now(nowDate, nowTime);
    SYSTEMTIME after{};
    GetLocalTime(&after);
    // Past midnight the time of day starts again near zero and the dates differ, so the
    // comparisons below would mean nothing.
    if (before.wDay != after.wDay) GTEST_SKIP() << "midnight passed during the test";
    EXPECT_EQ(today, DateFromYmd(before.wYear, before.wMonth, before.wDay));
    // Milliseconds are divided down to hundredths, the last argument of TimeFromHms: 987 ms
    // becomes 98. Both limits round down in the same way.
    EXPECT_GE(now, TimeFromHms(before.wHour, before.wMinute, before.wSecond, before.wMilliseconds / 10));
    EXPECT_LE(now, TimeFromHms(after.wHour, after.wMinute, after.wSecond, after.wMilliseconds / 10));
    EXPECT_EQ(nowDate, today);
    // Now ran after Clock, so its time can be equal or later but not earlier.
    EXPECT_GE(nowTime, now);
    EXPECT_LE(nowTime, TimeFromHms(after.wHour, after.wMinute, after.wSecond, after.wMilliseconds / 10));
}

}  // namespace
}  // namespace vk
