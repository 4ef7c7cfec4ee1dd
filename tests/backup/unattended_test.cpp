// The run without a window: its exit codes (held to docs/unattended.md), the Backup= values it takes
// and the line it appends to its log.
#include "backup/unattended.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "backup/health.h"
#include "zip/result.h"

namespace vk {
namespace {

// One entry of a result list as data. The macros below fill it from each entry, so the
// documentation tables and the checks of the codes walk the same rows, and a result added to a
// list is covered without a change here.
struct Row {
    int code;
    const char* name;
    const char* text;
    const char* meaning;
};

// The list calls the macro once for each of its results, and #name turns the identifier itself
// into the string, as in "RUN_OK". The array's length follows the list.
const Row kRows[] = {
#define VK_RUN_ROW(name, code, text, meaning) {code, #name, text, meaning},
    VK_RUN_RESULT_LIST(VK_RUN_ROW)
#undef VK_RUN_ROW
};

// The exit codes of "vaultkit.exe Check".
const Row kCheckRows[] = {
#define VK_CHECK_ROW(name, code, text, meaning) {code, #name, text, meaning},
    VK_CHECK_RESULT_LIST(VK_CHECK_ROW)
#undef VK_CHECK_ROW
};

// N is deduced from the array, so both lists fit whatever their lengths. Each line built here
// starts with '|' and ends with a newline, because ExpectTable finds the end of a table by just
// that.
template <std::size_t N>
std::string TableFromList(const Row (&rows)[N],
                          const char* header = "| Exit code | Name | Text | Meaning |") {
    // The separator has four columns, so a header passed in needs four as well.
    std::string t = std::string(header) + "\n|---:|---|---|---|\n";
    for (const Row& r : rows) {
        t += "| ";
        t += std::to_string(r.code);
        t += " | `";
        t += r.name;
        // Text and meaning go in unescaped: a '|' or a line break in a list entry would split its
        // row in the document.
        t += "` | ";
        t += r.text;
        t += " | ";
        t += r.meaning;
        t += " |\n";
    }
    return t;
}

// The short form covers backup runs only and leaves out name and meaning. Its first line has to
// begin with the header that is given to ExpectTable for it.
std::string ShortTableFromList() {
    std::string t = "| Exit code | Result |\n|---:|---|\n";
    for (const Row& r : kRows) {
        t += "| ";
        t += std::to_string(r.code);
        t += " | ";
        t += r.text;
        t += " |\n";
    }
    return t;
}

// The table that starts with `header` in the file `relative` of the source tree is `expected`;
// VK_WRITE_DOCS=1 writes it there instead.
void ExpectTable(const std::string& relative, const std::string& header, const std::string& expected) {
    // A failed ASSERT leaves only this function, so the calling test still goes on to its next
    // table.
    const char* src = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "VK_SOURCE_DIR names the source tree";
    const std::string path = std::string(src) + "/" + relative;
    // Binary mode keeps the line ends as they are in the file. The expected table has plain "\n",
    // so a document with "\r\n" would not match, and writing back leaves the text around the table
    // unchanged.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << path;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string doc = buffer.str();
    // The first place where the header occurs counts. The search heeds case, so "| Exit code |
    // Name |" does not match inside "| Check exit code | Name |".
    const std::size_t begin = doc.find(header);
    ASSERT_NE(begin, std::string::npos) << "no table of exit codes in " << path;
    std::size_t end = begin;
    // Each pass steps over one line that starts with '|', its newline included, so the range ends
    // just as the expected table does. The first other line, such as a blank one, ends the table;
    // a last line without a newline ends at the end of the file.
    while (end < doc.size() && doc[end] == '|') {
        const std::size_t eol = doc.find('\n', end);
        end = eol == std::string::npos ? doc.size() : eol + 1;
    }
    // The variable only has to exist: a value of "0" writes too. Nothing is compared in that case.
    if (std::getenv("VK_WRITE_DOCS")) {
        doc.replace(begin, end - begin, expected);
        std::ofstream(path, std::ios::binary) << doc;
        return;
    }
    EXPECT_EQ(doc.substr(begin, end - begin), expected)
        << relative << " and backup/run_result_list.h differ: run this test with VK_WRITE_DOCS=1";
}

// Two tables live in the same file. Each call reads the file afresh, and the stream that writes it
// is closed at the end of its statement, so with VK_WRITE_DOCS the second call keeps what the
// first one wrote.
TEST(RunResults, TheDocumentedTablesAreTheList) {
    ExpectTable("docs/unattended.md", "| Exit code | Name |", TableFromList(kRows));
    ExpectTable("docs/unattended.md", "| Check exit code | Name |",
                TableFromList(kCheckRows, "| Check exit code | Name | Text | Meaning |"));
    ExpectTable("README.md", "| Exit code | Result |", ShortTableFromList());
}

// Each kind of failure has a number of its own; only success is 0, and 1 (Windows' and the windowed
// program's own failure) is never one of ours. Exit codes above 255 would be cut by some callers.
TEST(RunResults, EveryCodeIsDistinctAndHasItsText) {
    // Shared by both loops: the codes of the check are inserted after those of the runs, so a
    // clash within either list or between the two fails.
    std::set<int> seen;
    for (const Row& r : kRows) {
        EXPECT_TRUE(seen.insert(r.code).second) << r.name << " shares its code";
        // Holds both ways: RUN_OK must be 0, and no other name may be.
        EXPECT_EQ(r.code == 0, std::string(r.name) == "RUN_OK") << r.name;
        EXPECT_NE(r.code, 1) << r.name;
        EXPECT_GE(r.code, 0) << r.name;
        EXPECT_LE(r.code, 255) << r.name;
        EXPECT_STREQ(RunResultText(r.code), r.text) << r.name;
    }
    // 1 is in no row, so it shows the text for a code outside the list.
    EXPECT_STREQ(RunResultText(1), "Unknown result");
    // A logon check's code is never taken for a backup run's.
    for (const Row& c : kCheckRows) {
        // Success is 0 for both programs' callers, and the runs' 0 is already in the set.
        if (c.code == 0) continue;
        EXPECT_TRUE(seen.insert(c.code).second) << c.name << " is a backup run's code too";
    }
}

// Only the verify error gets a result of its own; the other errors listed, a bad argument among
// them, share RUN_WRITE_FAILED.
TEST(RunResults, AWriteThatDidNotVerifyHasItsOwnCode) {
    const struct {
        int zip;
        RunResult expected;
    } cases[] = {
        {vkzip::VKZ_ERR_VERIFY, RUN_VERIFY_FAILED},     {vkzip::VKZ_ERR_DISK_FULL, RUN_WRITE_FAILED},
        {vkzip::VKZ_ERR_CREATE, RUN_WRITE_FAILED},      {vkzip::VKZ_ERR_EXISTS, RUN_WRITE_FAILED},
        {vkzip::VKZ_ERR_OPEN_SOURCE, RUN_WRITE_FAILED}, {vkzip::VKZ_ERR_ARGUMENT, RUN_WRITE_FAILED},
    };
    for (const auto& c : cases) EXPECT_EQ(WriteFailureResult(c.zip), c.expected) << c.zip;
}

// The whole value has to match, with case and surrounding blanks ignored. An empty optional means
// refused and differs from false, which means Data, so an empty value must not pass for Data.
TEST(BackupParameter, TakesDataOrProgramOnly) {
    const struct {
        const char* value;
        std::optional<bool> includeProgram;
    } cases[] = {
        {"Data", false},
        {"data", false},
        {"DATA", false},
        {" Data ", false},
        {"Program", true},
        {"pRoGrAm", true},
        {"\tProgram", true},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"Dat", std::nullopt},
        {"Datas", std::nullopt},
        {"Data,Program", std::nullopt},
        {"Data Program", std::nullopt},
        {"1", std::nullopt},
        {"Both", std::nullopt},
        {"Programme", std::nullopt},
        {"\"Data\"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseBackupKind(c.value), c.includeProgram) << '"' << c.value << '"';
}

// An empty or blank value means 0, not an error. The upper limit is 1440, a full day; 1441 is
// refused rather than lowered to it, and so is a number with anything after it, as in "2m".
TEST(Unattended, RetryMinutesValues) {
    const struct {
        const char* value;
        std::optional<int> minutes;
    } cases[] = {
        {"", 0},
        {" ", 0},
        {"0", 0},
        {"2", 2},
        {" 30 ", 30},
        {"1440", 1440},
        {"1441", std::nullopt},
        {"-1", std::nullopt},
        {"2m", std::nullopt},
        {"1.5", std::nullopt},
        {"99999", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseRetryMinutes(c.value), c.minutes) << '"' << c.value << '"';
}

// A successful run that the tests below change field by field. It sets neither text nor waited,
// and the expected lines count on their defaults: no remark and waited=0.0.
RunRecord Written() {
    RunRecord r;
    r.start = {2026, 1, 12, 18, 0, 1};
    r.end = {2026, 1, 12, 18, 0, 4};
    r.kind = "Data";
    r.result = RUN_OK;
    r.archive = "Wayledger Backup_20260112_180002.zip";
    r.members = 3;
    r.bytes = 20480;
    r.seconds = 2.94;
    return r;
}

// The failed records still carry the archive, members and bytes from Written(), yet their expected
// lines lack them: LogLine shows these fields by the result, here for exit 0, 10 and 15. The text
// follows in brackets after a written set and after a colon otherwise.
TEST(LogLine, OneLineForEachOutcome) {
    RunRecord pruned = Written();
    pruned.text = "2 old sets removed";
    RunRecord notPruned = Written();
    notPruned.result = RUN_NOT_PRUNED;
    notPruned.text = "the setting Keep=abc is not a number of sets from 0 to 9999, so no old set was removed";
    RunRecord notCopied = Written();
    notCopied.result = RUN_NOT_COPIED;
    notCopied.text = "E:\\VaultKit cannot be reached. Connect the backup drive";
    RunRecord inUse = Written();
    inUse.result = RUN_FILES_IN_USE;
    inUse.text = "DATA\\Diary.wld is open in another program";
    inUse.seconds = 0.04;
    RunRecord staging = Written();
    staging.result = RUN_STAGING_FAILED;
    // Leading bars vanish, and a run of them inside the text becomes a single " / ".
    staging.text =
        "||These files could not be copied and are not in a backup set:|DATA\\Locked.tps||Close the program";
    staging.waited = 3.26;
    staging.seconds = 5;
    RunRecord badKind = Written();
    // The blank turns into '_' in the Backup= field, which has no quotes and must stay one word;
    // the quoted result keeps it.
    badKind.kind = "Every day";
    badKind.result = RUN_BAD_PARAMETER;
    badKind.text = "Backup=Every day is not Data or Program";
    badKind.seconds = 0;
    RunRecord quoted = Written();
    quoted.result = RUN_STOPPED;
    // Double quotes become single ones, since they would end the quoted result early. The pair
    // "\r\n" gives one " / " and the tab a blank.
    quoted.text = "Error: \"x\"\r\nline\ttwo";
    quoted.start = {2026, 12, 31, 23, 59, 59};
    quoted.end = {2027, 1, 1, 0, 0, 2};
    // A negative duration is logged as 0.0.
    quoted.seconds = -1;

    // The records are bound by reference. The temporary from Written() in the first row lives as
    // long as the array, because brace initialization of an aggregate extends it.
    const struct {
        const RunRecord& record;
        const char* line;
    } cases[] = {
        {Written(),
         "2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Data exit=0 archive=\"Wayledger "
         "Backup_20260112_180002.zip\" members=3 bytes=20480 seconds=2.9 waited=0.0 result=\"Written and "
         "verified\""},
        {pruned,
         "2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Data exit=0 archive=\"Wayledger "
         "Backup_20260112_180002.zip\" members=3 bytes=20480 seconds=2.9 waited=0.0 result=\"Written and "
         "verified "
         "(2 old sets removed)\""},
        {notPruned,
         "2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Data exit=10 archive=\"Wayledger "
         "Backup_20260112_180002.zip\" members=3 bytes=20480 seconds=2.9 waited=0.0 result=\"Written and "
         "verified, "
         "but old sets were not removed (the setting Keep=abc is not a number of sets from 0 to 9999, so no "
         "old set "
         "was removed)\""},
        {notCopied,
         "2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Data exit=15 archive=\"Wayledger "
         "Backup_20260112_180002.zip\" members=3 bytes=20480 seconds=2.9 waited=0.0 result=\"Written and "
         "verified, but not copied (E:\\VaultKit cannot be reached. Connect the backup drive)\""},
        {inUse,
         "2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Data exit=4 seconds=0.0 waited=0.0 result=\"The "
         "data "
         "files are in use: DATA\\Diary.wld is open in another program\""},
        {staging,
         "2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Data exit=6 seconds=5.0 waited=3.3 result=\"The "
         "files "
         "could not be staged: These files could not be copied and are not in a backup set: / "
         "DATA\\Locked.tps / "
         "Close the program\""},
        {badKind,
         "2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Every_day exit=2 seconds=0.0 waited=0.0 "
         "result=\"A "
         "parameter is not valid: Backup=Every day is not Data or Program\""},
        {quoted,
         "2026-12-31 23:59:59 - 2027-01-01 00:00:02 Backup=Data exit=12 seconds=0.0 waited=0.0 result=\"The "
         "run was "
         "stopped by an unexpected error: Error: 'x' / line two\""},
    };
    for (const auto& c : cases) {
        // The empty second argument is the password: there is none to mask here.
        const std::string line = LogLine(c.record, "");
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
}

TEST(LogLine, ABadValueOfBackupIsCutShort) {
    RunRecord r = Written();
    r.result = RUN_BAD_PARAMETER;
    // Of the 300 characters 40 remain, followed by "...", so a wrong value cannot swell the log
    // line.
    r.kind = std::string(300, 'x');
    const std::string line = LogLine(r, "");
    EXPECT_NE(line.find(" Backup=" + std::string(40, 'x') + "... exit=2 "), std::string::npos) << line;
}

TEST(LogLine, ThePasswordNeverAppears) {
    const std::string secret = "Tr0ub4dor&3";
    RunRecord r = Written();
    r.result = RUN_BAD_PARAMETER;
    r.kind = secret;  // typed into the wrong parameter
    // The secret stands alone once and then twice in a row; each occurrence becomes five stars,
    // hence the ten before the closing quote.
    r.text = "Backup=" + secret + " is not Data or Program; " + secret + secret;
    const std::string line = LogLine(r, secret);
    EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_NE(line.find("Backup=***** exit=2"), std::string::npos) << line;
    EXPECT_NE(line.find("Program; **********\""), std::string::npos) << line;
    // A password that the flattening would change (a '|' in it) is masked in its flat form too.
    r.kind = "Data";
    // Flattened, this reads a / b'c, which a search for the password as typed would no longer
    // find.
    r.text = "a|b\"c";
    EXPECT_EQ(LogLine(r, "a|b\"c").find("a / b'c"), std::string::npos) << LogLine(r, "a|b\"c");
    // Very short passwords are not looked for: they would blot out ordinary words.
    r.text = "abc";
    // Three characters are left as they are, while the five of the case above are masked.
    EXPECT_NE(LogLine(r, "abc").find("abc"), std::string::npos);
}

}  // namespace
}  // namespace vk
