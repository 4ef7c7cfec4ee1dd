// OpenTable and the file driver on real files in a companion-application folder, under Wine.
#include "runtime/win32/file_table.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filesvc/filesvc.h"
#include "holder.h"
#include "runtime/tables/diary.h"
#include "runtime/tables/memory_table.h"
#include "runtime/tables/tablefile.h"
#include "support/companion_folder.h"
#include "support/scripted_host.h"

namespace vk {
namespace {

namespace tf = tables::tablefile;
using tables::FileTable;

// Both constants must lead to the same file: the tests write and read bytes through kFile, while
// the table object and the holder process open kName.
const std::string kName = tables::kDiaryTableName;
const char* const kFile = "DATA\\Diary.wld";

// Everything one case needs, built afresh for it. Members are destroyed in reverse order, so the
// holder process has let go of the file before the folder object is destroyed.
struct Fixture {
    explicit Fixture(bool withData) : app(withData) {}
    test::CompanionFolder app;
    test::FileHolder holder;
    std::string before;  // the file as prepared
};

// A DIARY file of our format with three records, made through the format's own writer.
std::string DiaryWithRecords(const tables::TableDef& def, std::string_view owner, bool damageKeys) {
    tf::FileImage image;
    tf::TableImage t = tf::NewTable("DIARY", def, owner, {7, 7, 7}, 100);
    tables::MemoryTable rec("X", def);
    // The ids go in as 3, 1, 2, so the order of the records differs from the order of their ids.
    for (int id : {3, 1, 2}) {
        rec.ClearRecord();
        rec.SetLong(0, id);
        rec.SetString(1, "Block " + std::to_string(id));
        EXPECT_TRUE(tf::AddRecord(t, rec.Record().data()));
    }
    image.tables.push_back(std::move(t));
    std::vector<std::uint8_t> bytes = tf::Serialize(image);
    if (damageKeys) {
        // With 3 records each key takes 3 entries of 4 bytes, so two keys would start 24 bytes
        // before the end. The swap exchanges the first byte of entries 0 and 1 of the first key;
        // the file keeps its length and its records, and only the key data is wrong.
        const std::size_t keys = bytes.size() - def.keys.size() * 3 * 4;  // key data ends the file
        std::swap(bytes[keys], bytes[keys + 4]);
    }
    return std::string(bytes.begin(), bytes.end());
}

// Damaged key data over two records with one DIA:DIARYID, a unique key: no rebuild can succeed.
std::string DiaryWithDuplicateIds(std::string_view owner) {
    tf::FileImage image;
    tf::TableImage t = tf::NewTable("DIARY", tables::DiaryDef(), owner, {7}, 100);
    tables::MemoryTable rec("X", tables::DiaryDef());
    rec.SetLong(0, 5);
    // The same record image is appended twice as raw bytes. That goes round AddRecord, so
    // recordCount and the key entries must be set by hand below to agree with the two records.
    for (int i = 0; i < 2; ++i) t.records.insert(t.records.end(), rec.Record().begin(), rec.Record().end());
    t.recordCount = 2;
    t.keyData.assign(t.keys.size(), std::vector<std::uint32_t>{0, 1});
    image.tables.push_back(std::move(t));
    std::vector<std::uint8_t> bytes = tf::Serialize(image);
    return std::string(bytes.begin(), bytes.end());
}

// Parses the bytes on disk instead of asking a FileTable, so a case checks what was really
// written. The function returns a value and so cannot use ASSERT; a failed parse is recorded and
// the image is returned as it stands.
tf::FileImage ParseFile(const Fixture& fx) {
    const std::string bytes = fx.app.ReadFile(kFile);
    tf::FileImage image;
    int code = 0;
    EXPECT_EQ(tf::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image, code),
              tf::Status::Ok);
    return image;
}

// One changed field size is enough to make the record declaration differ: a file built with this
// definition must give error 47 when it is opened with DiaryDef().
tables::TableDef OtherLayout() {
    tables::TableDef def = tables::DiaryDef();
    def.fields[5].size = 200;  // DIA:CUSTOMERNAME
    return def;
}

struct Shown {
    const char* caption;
    std::string text;
    Icon icon = Icon::Exclamation;
    int buttons = BUTTON_OK;
    int defaultButton = BUTTON_OK;
};

const std::string kEnd = ".  Press OK to end this application.";

// One path through OpenTable. The loop at the end of the test runs prepare, queues the answers,
// calls OpenTable, compares messages and stop text, and then runs after. Either function may be
// null.
struct Case {
    const char* what;
    bool withData;
    std::function<void(Fixture&, FileTable&)> prepare;
    std::vector<int> answers;
    std::vector<Shown> shown;
    const char* stop;  // nullptr: OpenTable returned with the table open
    // Runs before the loop closes the table, so a check that needs the file in its closed state
    // must call Close itself.
    std::function<void(Fixture&, FileTable&)> after;
};

// ASSERT_TRUE only leaves this helper, not the test; the loop in EveryPath looks for the fatal
// failure. The copy in before lets a case check later that the file was left untouched.
void Write(Fixture& fx, const std::string& contents) {
    ASSERT_TRUE(fx.app.WriteFile(kFile, contents));
    fx.before = contents;
}

TEST(OpenTableOnFiles, EveryPath) {
    const std::string owner = tables::DiaryOwnerPassword();
    const Shown invalidKey{"Invalid Key", kName + " key file is invalid.  Do you want to rebuild the key?",
                           Icon::Question, BUTTON_YES | BUTTON_NO, BUTTON_YES};
    const std::vector<Case> cases = {
        {"opened",
         true,
         [](Fixture&, FileTable& t) { t.Create(); },
         {},
         {},
         nullptr,
         [](Fixture&, FileTable& t) { EXPECT_FALSE(t.IsOpaque()); }},
        {"already open",
         true,
         [](Fixture&, FileTable& t) {
             t.Create();
             t.Open();
             ASSERT_EQ(tables::ErrorCode(), 0);
         },
         {},
         {},
         nullptr,
         nullptr},
        {"missing file created and opened",
         true,
         nullptr,
         {},
         {},
         nullptr,
         [](Fixture& fx, FileTable&) {
             // The table is still open while the file is parsed, so the new table must be on disk
             // already and not just in memory.
             tf::FileImage image = ParseFile(fx);
             ASSERT_EQ(image.tables.size(), 1u);
             EXPECT_EQ(image.tables[0].name, "DIARY");
             EXPECT_TRUE(tf::LayoutMatches(image.tables[0], tables::DiaryDef()));
             EXPECT_EQ(image.tables[0].recordCount, 0u);
         }},
        {"missing DATA folder",
         false,
         nullptr,
         {},
         {{"File Creation Error", "Error: (Path Not Found (3)) creating " + kName + kEnd}},
         "File Creation Error!",
         [](Fixture& fx, FileTable&) { EXPECT_FALSE(fx.app.Exists("DATA")); }},
        {"another layout",
         true,
         [&](Fixture& fx, FileTable&) { Write(fx, DiaryWithRecords(OtherLayout(), owner, false)); },
         {},
         {{"Invalid File", "Error: (Invalid Record Declaration (47)) accessing " + kName + kEnd}},
         "Invalid File!",
         [](Fixture& fx, FileTable&) { EXPECT_EQ(fx.app.ReadFile(kFile), fx.before); }},
        {"damaged keys, Yes rebuilds",
         true,
         [&](Fixture& fx, FileTable&) { Write(fx, DiaryWithRecords(tables::DiaryDef(), owner, true)); },
         {BUTTON_YES},
         {invalidKey},
         nullptr,
         [&](Fixture& fx, FileTable& t) {
             // A rebuild must restore the file byte for byte: the result is compared with the same
             // three records written with sound keys. Closing first makes the comparison see what
             // the driver finally leaves.
             t.Close();
             EXPECT_EQ(fx.app.ReadFile(kFile), DiaryWithRecords(tables::DiaryDef(), owner, false));
         }},
        {"damaged keys, No",
         true,
         [&](Fixture& fx, FileTable&) { Write(fx, DiaryWithRecords(tables::DiaryDef(), owner, true)); },
         {BUTTON_NO},
         {invalidKey},
         "Invalid Key!",
         [](Fixture& fx, FileTable&) { EXPECT_EQ(fx.app.ReadFile(kFile), fx.before); }},
        {"damaged keys that cannot be rebuilt",
         true,
         [&](Fixture& fx, FileTable&) { Write(fx, DiaryWithDuplicateIds(owner)); },
         {BUTTON_YES},
         {invalidKey,
          {"Key Rebuild Error",
           "Error: (Duplicate value in a unique key (1009)) repairing key for " + kName + kEnd}},
         "Error Rebuilding Key!",
         [](Fixture& fx, FileTable&) { EXPECT_EQ(fx.app.ReadFile(kFile), fx.before); }},
        {"lock left by a process that ended abnormally",
         true,
         [](Fixture& fx, FileTable& t) {
             t.Create();
             ASSERT_EQ(fx.holder.Hold(kName, 0x42, true), "ready");
             // Release() would let the holder close the table and take its marker away; an abrupt
             // end leaves a marker whose owner is gone. OpenTable has to clear it without a
             // message.
             fx.holder.Kill();
         },
         {},
         {},
         nullptr,
         [](Fixture& fx, FileTable&) { EXPECT_FALSE(ParseFile(fx).tables[0].lock.held); }},
        {"lock of a running process",
         true,
         [](Fixture& fx, FileTable& t) {
             t.Create();
             ASSERT_EQ(fx.holder.Hold(kName, 0x42, true), "ready");
         },
         {},
         {{"File Access Error",
           "File (" + kName + ") could not be opened.  Error: File Is Already Locked (32)."}},
         "Disk Error",
         [](Fixture& fx, FileTable&) {
             fx.holder.Release();
             EXPECT_FALSE(ParseFile(fx).tables[0].lock.held);  // its owner let it go on closing
         }},
        {"held deny-all by another process",
         true,
         [](Fixture& fx, FileTable& t) {
             t.Create();
             // 0x12 is read/write with no sharing, the mode the exclusive test calls
             // kOpenReadWriteDenyAll, so a second open is refused with error 5.
             ASSERT_EQ(fx.holder.Hold(kName, 0x12), "ready");
         },
         {},
         {{"File Access Error", "File (" + kName + ") could not be opened.  Error: Access Denied (5)."}},
         "Disk Error",
         nullptr},
        // (A read-only file cannot stand in here: Wine running as root writes to it all the same.)
        {"a folder in the file's place",
         true,
         [](Fixture& fx, FileTable&) {
             // The name exists but is not a file, so the open fails with 5 and not with 2, and
             // OpenTable does not take the path that creates a missing file.
             ASSERT_TRUE(CreateDirectoryA(fx.app.PathOf(kFile).c_str(), nullptr));
         },
         {},
         {{"File Access Error", "File (" + kName + ") could not be opened.  Error: Access Denied (5)."}},
         "Disk Error",
         nullptr},
        {"another owner password",
         true,
         [](Fixture& fx, FileTable&) { Write(fx, DiaryWithRecords(tables::DiaryDef(), "not ours", false)); },
         {},
         {{"File Access Error",
           "File (" + kName + ") could not be opened.  Error: Invalid owner password (1006)."}},
         "Disk Error",
         nullptr},
        {"the companion application's own file",
         true,
         [](Fixture& fx, FileTable&) { Write(fx, std::string("tOpS\0\0\x01\x02 another format", 22)); },
         {},
         {},
         nullptr,
         [](Fixture& fx, FileTable& t) {
             // Foreign contents count as an open table that is opaque: no message, no stop, and
             // the same bytes on disk after Close.
             EXPECT_TRUE(t.IsOpaque());
             t.Close();
             EXPECT_EQ(fx.app.ReadFile(kFile), fx.before);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx(c.withData);
        FileTable table(kName, tables::DiaryDef(), owner);
        if (c.prepare) c.prepare(fx, table);
        // An ASSERT inside prepare only returns from the lambda. Without this check OpenTable
        // would run on a half-prepared file.
        if (::testing::Test::HasFatalFailure()) return;
        test::ScopedScriptedHost host;
        for (int a : c.answers) host.AnswerMessage(a);
        // Stands for a null c.stop, so an unexpected stop and a missing one both show up in one
        // string comparison.
        std::string stop = "(none)";
        try {
            // The end of the program arrives here as a ProgramStopped exception, which lets the
            // test go on and check the paths where OpenTable does not return.
            OpenTable(table, true);
        } catch (const test::ProgramStopped& s) {
            stop = s.text;
        }
        ASSERT_EQ(host.messages.size(), c.shown.size());
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            const test::ShownMessage& m = host.messages[i];
            EXPECT_EQ(m.caption, c.shown[i].caption);
            EXPECT_EQ(m.text, c.shown[i].text);
            EXPECT_EQ(m.icon, c.shown[i].icon);
            EXPECT_EQ(m.buttons, c.shown[i].buttons);
            EXPECT_EQ(m.defaultButton, c.shown[i].defaultButton);
        }
        EXPECT_EQ(stop, c.stop ? c.stop : "(none)");
        // Two outcomes are accepted: OpenTable returns with the table open, or it stops the
        // program with the table closed.
        EXPECT_EQ(table.IsOpen(), c.stop == nullptr);
        if (c.after) c.after(fx, table);
        if (table.IsOpen()) table.Close();
    }
}

// The backup run's exclusive-use test: an exclusive open fails while another process or another
// open of this one holds the table shared, and passes once it is closed.
TEST(FileTable, ExclusiveOpenFailsWhileTheTableIsHeldElsewhere) {
    for (bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "our format" : "another format");
        test::CompanionFolder app;
        FileTable diary(kName, tables::DiaryDef(), tables::DiaryOwnerPassword());
        if (ours)
            diary.Create();
        else
            ASSERT_TRUE(app.WriteFile(kFile, "not a table file of ours"));
        ASSERT_EQ(tables::ErrorCode(), 0);

        test::FileHolder holder;
        ASSERT_EQ(holder.Hold(kName, 0x42), "ready");
        diary.Open(tables::kOpenReadWriteDenyAll);
        EXPECT_EQ(tables::ErrorCode(), tables::ERR_AccessDenied);
        EXPECT_FALSE(diary.IsOpen());
        holder.Release();
        diary.Open(tables::kOpenReadWriteDenyAll);
        EXPECT_EQ(tables::ErrorCode(), tables::ERR_None);
        EXPECT_EQ(diary.IsOpaque(), !ours);

        // Held exclusively here: a shared open anywhere fails.
        FileTable second(kName, tables::DiaryDef(), tables::DiaryOwnerPassword());
        // Sharing is checked for each open and not for each process, so a second object in this
        // process is refused just like the holder.
        second.Open(tables::kOpenReadWriteDenyNone);
        EXPECT_EQ(tables::ErrorCode(), tables::ERR_AccessDenied);
        EXPECT_EQ(holder.Hold(kName, 0x42), "error 5");
        diary.Close();
        second.Open(tables::kOpenReadWriteDenyNone);
        EXPECT_EQ(tables::ErrorCode(), tables::ERR_None);
        // The roles are turned round: a shared open by another object of this process now blocks
        // the exclusive one.
        diary.Open(tables::kOpenReadWriteDenyAll);
        EXPECT_EQ(tables::ErrorCode(), tables::ERR_AccessDenied);
        second.Close();
    }
}

TEST(FileTable, CreateAddsTablesButNeverOverwrites) {
    test::CompanionFolder app;
    const std::string file = "DATA\\Multi.tps";
    tables::TableDef small{{{"N", tables::FieldType::Long, 4}}, {{"BYN", {{0, false}}, true, false}}};
    FileTable one(file + "\\!ONE", small), two(file + "\\!two", tables::DiaryDef(), "pw");
    one.Create();
    ASSERT_EQ(tables::ErrorCode(), 0);
    // A missing table in an existing file gives the same code as a missing file, which is the code
    // that sends OpenTable on to Create.
    two.Open();
    EXPECT_EQ(tables::ErrorCode(), tables::ERR_NotFound);  // the file exists, the table not yet
    two.Create();
    ASSERT_EQ(tables::ErrorCode(), 0);
    one.Open();
    EXPECT_EQ(tables::ErrorCode(), 0);
    two.Open();
    EXPECT_EQ(tables::ErrorCode(), 0);
    one.Close();
    two.Close();

    // The table exists, so Create must refuse. The driver's own reason is carried by
    // DriverErrorCode(), while ErrorCode() only says ERR_Driver.
    one.Create();
    EXPECT_EQ(tables::ErrorCode(), tables::ERR_Driver);
    EXPECT_EQ(tables::DriverErrorCode(), std::to_string(tf::DRV_TableExists));

    // Neither Create nor BuildKeys may write into a file of another format; the contents are
    // compared after each call.
    ASSERT_TRUE(app.WriteFile(kFile, "foreign"));
    FileTable diary(kName, tables::DiaryDef());
    diary.Create();
    EXPECT_EQ(tables::ErrorCode(), tables::ERR_Driver);
    EXPECT_EQ(tables::DriverErrorCode(), std::to_string(tf::DRV_ForeignFile));
    EXPECT_EQ(app.ReadFile(kFile), "foreign");
    diary.BuildKeys();
    EXPECT_EQ(tables::ErrorCode(), tables::ERR_Driver);
    EXPECT_EQ(app.ReadFile(kFile), "foreign");
}

TEST(FileTable, RecoverAppliesToTheNextOpenOnlyAndSparesALiveOwner) {
    test::CompanionFolder app;
    FileTable diary(kName, tables::DiaryDef(), tables::DiaryOwnerPassword());
    diary.Create();
    EXPECT_EQ(diary.Send("Recover"), "");
    EXPECT_EQ(diary.Send("RECOVER=0"), "0");
    diary.Open();  // nothing to recover; the request is used up
    ASSERT_EQ(tables::ErrorCode(), 0);
    // Writes a lock marker owned by this process, which is still running, so the later Recover
    // must not remove it.
    diary.Lock();  // this process, alive
    ASSERT_EQ(tables::ErrorCode(), 0);
    FileTable other(kName, tables::DiaryDef(), tables::DiaryOwnerPassword());
    other.Open();
    EXPECT_EQ(tables::ErrorCode(), tables::ERR_Locked);
    (void)other.Send("Recover=0");
    other.Open();
    EXPECT_EQ(tables::ErrorCode(), tables::ERR_Locked);  // a running owner on this machine keeps it
    diary.Close();
    other.Open();
    EXPECT_EQ(tables::ErrorCode(), 0);
    other.Close();
}

}  // namespace
}  // namespace vk
