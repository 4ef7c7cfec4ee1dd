// Whether backups work, judged from the settings and the scheduled runs' log: the log line read back,
// and the logon check's decision at given moments as a table.
#include "backup/health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

// Feeds backup run records through the log format and through the health decision, and compares
// what comes out. ARun builds records on the moments At makes. The log tests write them with
// LogLine and read them back with ParseLogLine or ParseLog, while the health tests put them into
// HealthInputs and check the verdict JudgeHealth gives. The present moment is handed in as a field
// and not taken from the clock, so the expected ages in days stay true whenever the tests run.
LocalMoment At(int y, int mo, int d, int h, int mi) {
    return {y, mo, d, h, mi, 0};
}

// Fills in a finished run from its start and result code alone. The archive fields follow
// RunBackedUp, so a record for a failed run such as RUN_FILES_IN_USE names no archive, as the log
// round trip and the verdicts expect.
RunRecord ARun(LocalMoment start, int result, std::string text = {}) {
    RunRecord r;
    r.start = start;
    r.end = start;
    // At gives second 0, so the run lasts three seconds and the end differs from the start; a
    // reader that mixed up the two times in a log line would be noticed.
    r.end.second = 3;
    r.kind = "Data";
    r.result = result;
    r.text = std::move(text);
    if (RunBackedUp(result)) {
        r.archive = "Wayledger Backup_20261231_180000.zip";
        r.members = 341;
        r.bytes = 312000000;
    }
    return r;
}

// Takes one run that worked, one that failed and one that backed up but did not prune, so lines
// with and without an archive both make the round trip. The third text has quotation marks inside,
// which must not end the quoted result early or spoil the fields before it.
TEST(LogLine, WrittenLinesReadBack) {
    const RunRecord cases[] = {
        ARun(At(2026, 12, 31, 18, 0), RUN_OK, "2 old sets removed"),
        ARun(At(2026, 1, 2, 9, 5), RUN_FILES_IN_USE, "DATA\\Diary.wld is open in another program"),
        ARun(At(2024, 2, 29, 23, 59), RUN_NOT_PRUNED, "Keep=\"abc\" is not a number"),
    };
    for (const RunRecord& r : cases) {
        const std::string line = LogLine(r, "secret");
        // The line end is added here because LogLine's result is a bare line; the parser has to
        // accept it with the CR LF still on.
        const auto back = ParseLogLine(line + "\r\n");
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->start.day, r.start.day);
        EXPECT_EQ(back->start.hour, r.start.hour);
        EXPECT_EQ(back->end.second, 3);
        EXPECT_EQ(back->result, r.result);
        EXPECT_EQ(back->kind, "Data");
        EXPECT_EQ(back->archive, r.archive);
        EXPECT_EQ(back->members, r.members);
        EXPECT_EQ(back->bytes, r.bytes);
        // The text read back holds the standard wording of the result code, possibly with the
        // run's own text beside it, so it is searched and not compared as a whole.
        EXPECT_NE(back->text.find(RunResultText(r.result)), std::string::npos) << back->text;
    }
}

// The reader is lenient about fields and strict about form. A missing "waited" or an extra "tries"
// does no harm, but a line is passed over when its quotation is not closed, its exit code is
// absent or not a number, or its date does not exist, such as 30 February.
TEST(LogLine, OldAndForeignLinesAreToleratedOrPassedOver) {
    struct Case {
        const char* line;
        bool read;
        int result;
    } cases[] = {
        // An older version's line, without "waited".
        {"2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Data exit=0 archive=\"a.zip\" members=3 "
         "bytes=20480 "
         "seconds=2.9 result=\"Written and verified\"",
         true, 0},
        // A later version's line with a field this one does not know.
        {"2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Program exit=4 seconds=0.1 waited=0.0 tries=3 "
         "result=\"The data files are in use\"",
         true, 4},
        {"", false, 0},
        {"garbage", false, 0},
        {"2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Data exit=4 result=\"cut sho", false, 0},
        {"2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Data seconds=1", false, 0},
        {"2026-02-30 18:00:01 - 2026-02-30 18:00:04 Backup=Data exit=0", false, 0},
        {"2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Data exit=x4", false, 0},
    };
    for (const Case& c : cases) {
        const auto r = ParseLogLine(c.line);
        EXPECT_EQ(r.has_value(), c.read) << c.line;
        // The result in the rows that are not read is a mere filler, and there is no record to
        // look into, so it is compared for readable lines alone.
        if (r && c.read) {
            EXPECT_EQ(r->result, c.result) << c.line;
        }
    }
    // A whole log with noise, an empty line and both kinds of line end yields just the two good
    // runs. The second one having code 4 shows that the order of the file is kept.
    const auto runs = ParseLog(std::string(cases[0].line) + "\r\nnoise\r\n\r\n" + cases[1].line + "\n");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].result, 4);
}

// With a copy folder set, an old (or no) verified copy warns on its own, and says so beside the
// backup's state; without one the copy plays no part.
TEST(Health, TheCopyFolderIsJudgedAsTheBackupIs) {
    const LocalMoment now = At(2026, 12, 31, 20, 0);
    // An empty "says" is found in any message, so for the rows without a warning the warn flag is
    // what decides.
    struct Case {
        const char* what;
        bool copyFolderSet;
        std::optional<LocalMoment> copied;
        int remindDays;
        bool warn;
        std::string says;
    };
    const Case cases[] = {
        {"no copy folder", false, std::nullopt, 7, false, ""},
        {"fresh copy", true, At(2026, 12, 31, 9, 0), 7, false, ""},
        {"no copy recorded", true, std::nullopt, 7, true,
         "No verified copy into the copy folder is recorded."},
        {"old copy", true, At(2026, 12, 20, 18, 0), 7, true,
         "The last verified copy into the copy folder was made 11 days ago (20/12/2026 @ 18:00)."},
        {"reminder off", true, std::nullopt, 0, false, ""},
    };
    for (const Case& c : cases) {
        HealthInputs in;
        // The backup itself is 11 hours old, well inside the seven days, so a warning can come
        // from the copy alone. The old copy of 20/12 at 18:00 is 11 days and 2 hours old at "now",
        // which the message gives as 11 days.
        in.lastVerified = At(2026, 12, 31, 9, 0);
        // Zero turns the age reminder off for the copy as well: the last row has no copy recorded
        // and still gives no warning.
        in.remindDays = c.remindDays;
        in.now = now;
        in.copyFolderSet = c.copyFolderSet;
        in.lastCopied = c.copied;
        const HealthVerdict v = JudgeHealth(in);
        EXPECT_EQ(v.warn, c.warn) << c.what << ": " << v.message;
        EXPECT_NE(v.message.find(c.says), std::string::npos) << c.what << ": " << v.message;
        if (c.warn) {
            EXPECT_NE(v.message.find("Connect the drive of the copy folder"), std::string::npos) << c.what;
        }
    }
}

// Runs are listed oldest first, and the newest decides whether the schedule counts as failing:
// files in use on 29/12 followed by a good run on 30/12 gives no warning. Age and schedule are
// judged apart, so a backup made in the window today does not silence failed scheduled runs, and
// switching the reminder off does not either.
TEST(Health, DecisionAtGivenMoments) {
    const LocalMoment now = At(2026, 12, 31, 20, 0);
    // 22/12 at 18:00 is 9 days and 2 hours before "now", so it is past the limit of seven and
    // reported as 9 days.
    const auto good = At(2026, 12, 22, 18, 0);
    struct Case {
        const char* what;
        std::optional<LocalMoment> verified;
        int remindDays;
        std::vector<RunRecord> runs;
        bool warn;
        std::vector<std::string> says;  // parts the message holds
        std::string note;
        // The defaults let the rows about age and scheduled runs leave out both lists of failed
        // checks.
        std::vector<std::string> failedChecks = {};
        std::vector<std::string> failedCopies = {};
    };
    // The age limit has to be exceeded: 24/12 at 20:00 is exactly 168 hours back and passes with
    // seven days. Failures with the same cause share one explanation with their dates listed,
    // while different causes are given one after the other. In the expected texts "||" parts the
    // findings, the advice and the closing question.
    const Case cases[] = {
        {"fresh backup, no scheduled runs", At(2026, 12, 31, 9, 0), 7, {}, false, {}, ""},
        {"fresh backup, last scheduled run good",
         At(2026, 12, 30, 18, 0),
         7,
         {ARun(At(2026, 12, 29, 18, 0), RUN_FILES_IN_USE), ARun(At(2026, 12, 30, 18, 0), RUN_OK)},
         false,
         {},
         ""},
        {"not pruned still backed up",
         At(2026, 12, 30, 18, 0),
         7,
         {ARun(At(2026, 12, 30, 18, 0), RUN_NOT_PRUNED)},
         false,
         {},
         ""},
        {"not copied still backed up",
         At(2026, 12, 30, 18, 0),
         7,
         {ARun(At(2026, 12, 30, 18, 0), RUN_NOT_COPIED)},
         false,
         {},
         ""},
        {"old backup and four runs with files in use",
         good,
         7,
         {ARun(good, RUN_OK), ARun(At(2026, 12, 28, 18, 0), RUN_FILES_IN_USE),
          ARun(At(2026, 12, 29, 18, 0), RUN_FILES_IN_USE), ARun(At(2026, 12, 30, 18, 0), RUN_FILES_IN_USE),
          ARun(At(2026, 12, 31, 18, 0), RUN_FILES_IN_USE)},
         true,
         {"The last backup that worked was made 9 days ago (22/12/2026 @ 18:00). The 4 scheduled backups "
          "since "
          "then did not back up: DIARY was open on another workstation (28/12, 29/12, 30/12, 31/12 at "
          "18:00).||Close Wayledger on every workstation at the end of the day.||Back up now?"},
         "the scheduled backup of 31/12 did not run: files in use"},
        {"old backup, no log",
         At(2026, 12, 20, 8, 30),
         7,
         {},
         true,
         {"The last backup that worked was made 11 days ago (20/12/2026 @ 08:30).||Back up now?"},
         ""},
        {"exactly seven days of 24 hours is not old", At(2026, 12, 24, 20, 0), 7, {}, false, {}, ""},
        {"reminder off: age alone is not judged", At(2025, 1, 1, 8, 0), 0, {}, false, {}, ""},
        {"reminder off: a failed scheduled run still is",
         At(2025, 1, 1, 8, 0),
         0,
         {ARun(At(2026, 12, 31, 18, 0), RUN_DATA_MISSING)},
         true,
         {"The scheduled backup of 31/12 at 18:00 did not back up: the data files were not found.",
          "\"Start in\""},
         "the scheduled backup of 31/12 did not run: data files missing"},
        {"none recorded",
         std::nullopt,
         7,
         {},
         true,
         {"No backup that worked is recorded.||Back up now?"},
         ""},
        {"a recent window backup after failed scheduled ones",
         At(2026, 12, 31, 10, 0),
         7,
         {ARun(At(2026, 12, 29, 18, 0), RUN_WRITE_FAILED), ARun(At(2026, 12, 30, 18, 5), RUN_LOCK_TIMEOUT)},
         true,
         {"made today (31/12/2026 @ 10:00)", "The last 2 scheduled backups did not back up",
          "the archive could not be written (29/12 at 18:00); another backup run was under way (30/12 at "
          "18:05)",
          "||Check that the backup folder can be reached and has room. Do not back up from the window at the "
          "time of the scheduled backup.||"},
         "the scheduled backup of 30/12 did not run: another backup was under way"},
        {"a code of a later version",
         At(2026, 12, 31, 10, 0),
         7,
         {ARun(At(2026, 12, 31, 18, 0), 77)},
         true,
         {"did not back up: unknown result.", "See the log for the details."},
         "the scheduled backup of 31/12 did not run: unknown result"},
        {"fresh backup, but an older set failed its last check",
         At(2026, 12, 31, 9, 0),
         7,
         {ARun(At(2026, 12, 30, 18, 0), RUN_OK)},
         true,
         {"The last check of Wayledger Backup_20261220_180000.zip found it damaged: it cannot be restored.",
          "||Make a new backup now; delete a damaged set once a newer one works.||Back up now?"},
         "",
         {"Wayledger Backup_20261220_180000.zip"}},
        {"two failed checks",
         At(2026, 12, 31, 9, 0),
         7,
         {},
         true,
         {"The last check of 2 backup sets (a.zip, ...) found them damaged"},
         "",
         {"a.zip", "b.zip"}},
        {"fresh backup, but a copy in the copy folder failed its last check",
         At(2026, 12, 31, 9, 0),
         7,
         {ARun(At(2026, 12, 30, 18, 0), RUN_OK)},
         true,
         {"The last check of the copy of Wayledger Backup_20261220_180000.zip in the copy folder found it "
          "damaged.||Make a new backup now; delete a damaged set once a newer one works.||Back up now?"},
         "",
         {},
         {"Wayledger Backup_20261220_180000.zip"}},
        {"a set and two copies failed: the advice once",
         At(2026, 12, 31, 9, 0),
         7,
         {},
         true,
         {"found it damaged: it cannot be restored. The last check of 2 copies (a.zip, ...) in the copy "
          "folder "
          "found them damaged.||Make a new backup now; delete a damaged set once a newer one works.||Back up "
          "now?"},
         "",
         {"c.zip"},
         {"a.zip", "b.zip"}},
    };
    for (const Case& c : cases) {
        HealthInputs in;
        in.lastVerified = c.verified;
        in.remindDays = c.remindDays;
        in.runs = c.runs;
        in.failedChecks = c.failedChecks;
        in.failedCopies = c.failedCopies;
        in.now = now;
        const HealthVerdict v = JudgeHealth(in);
        EXPECT_EQ(v.warn, c.warn) << c.what << ": " << v.message;
        // A message is there exactly when there is a warning, so a quiet verdict must not carry
        // leftover text.
        EXPECT_EQ(v.message.empty(), !c.warn) << c.what;
        for (const std::string& part : c.says)
            EXPECT_NE(v.message.find(part), std::string::npos) << c.what << ": " << v.message;
        // The note is compared whole because it speaks of the last scheduled run alone; warnings
        // that come from age or from damaged sets leave it empty.
        EXPECT_EQ(v.scheduledNote, c.note) << c.what;
    }
}

// Day, month and four-digit year, then hours and minutes. Trailing spaces are accepted, and the
// date must exist: 29/02/2024 passes as a leap day, 31/04/2026 does not. 24:00 is out of range,
// and a date without a time gives no moment.
TEST(Health, MomentFromSettings) {
    EXPECT_TRUE(MomentFromSettings("22/12/2026", "18:00"));
    EXPECT_TRUE(MomentFromSettings("29/02/2024 ", "00:00 "));
    for (auto [d, t] : {std::pair{"31/04/2026", "18:00"},
                        {"2026-12-22", "18:00"},
                        {"22/12/2026", "24:00"},
                        {"", ""},
                        {"22/12/2026", ""},
                        {"22/12/26", "18:00"}})
        EXPECT_FALSE(MomentFromSettings(d, t)) << d << " " << t;
}

}  // namespace
}  // namespace vk
