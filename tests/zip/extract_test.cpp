// Extraction into a folder: targets, mapping, replacement and the all-or-nothing rule.
#include "zip/extract.h"

#include <gtest/gtest.h>

#include "zip/files.h"
#include "zip/journal.h"
#include "zip/lsuz.h"
#include "zip/name_fold.h"
#include "zip/support/temp_folder.h"
#include "zip/support/zip_builder.h"

namespace vkzip {
namespace {

using testing::ArchiveSpec;
using testing::Build;
using testing::MemberSpec;
using testing::ReadFileText;
using Tree = std::set<std::string>;

// Copies the characters unchanged into the byte vector that WriteFile takes, so a later
// ReadFileText can be compared with the same literal. The tests plant files in the destination
// with it before an extraction runs over them.
void Put(const std::string& path, const std::string& text) {
    testing::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Every test gets a fresh instance with its own temporary root: an empty folder dest to extract
// into, and the archive beside it rather than inside it, so DestTree shows only what the test
// planted and what the extraction left.
class Extract : public ::testing::Test {
  protected:
    // The destination has to exist before a run, because ExtractArchive answers a missing one with
    // VKZ_ERR_DESTINATION instead of creating it.
    void SetUp() override { std::filesystem::create_directory(root.path() / "dest"); }
    // Every call writes to the same path, so a second call within one test swaps the contents
    // under the name the test already uses. The returned path is just the member `archive`, which
    // is why most callers ignore it.
    std::string Archive(std::vector<MemberSpec> members) {
        testing::WriteFile(archive, Build(ArchiveSpec{.members = std::move(members)}).bytes);
        return archive;
    }
    // Names are relative to dest, use forward slashes and include folders as entries of their own
    // ("x", "x/y", "x/y/z.wld"). Comparing the whole set therefore also catches temporary files,
    // journals or folders left behind.
    Tree DestTree() const { return testing::ListTree(root.path() / "dest"); }
    // Must stay declared before `archive` and `dest`: members are initialised in declaration order
    // and both of those build their paths from root.
    testing::TempFolder root;
    std::string archive = root / "set.zip";
    std::string dest = root / "dest";
};

TEST_F(Extract, WritesEveryMemberAndCreatesItsFolders) {
    // Neither DATA nor x/y has an entry of its own, so those folders must be derived from the file
    // names, while "empty/" is an entry for a folder alone. Method 0 means stored without
    // compression, so both stored and otherwise packed data can be covered.
    Archive({{.name = "DATA/diary.tps", .data = "d"},
             {.name = "x/y/z.wld", .data = "z", .method = 0},
             {.name = "empty/"},
             {.name = "top.exe", .data = std::string(100000, 'e')}});
    ASSERT_EQ(ExtractArchive(archive, dest, {}), VKZ_OK);
    EXPECT_EQ(DestTree(), (Tree{"DATA", "DATA/diary.tps", "x", "x/y", "x/y/z.wld", "empty", "top.exe"}));
    EXPECT_EQ(ReadFileText(dest + "/DATA/diary.tps"), "d");
    EXPECT_EQ(ReadFileText(dest + "/top.exe"), std::string(100000, 'e'));
}

// Also names that no ANSI code page holds whole (Greek and Japanese beside Western letters).
TEST_F(Extract, NamesFlaggedAsUtf8BecomeTheSameNamesOnDisk) {
    Archive({{.name = "DATA/M\xC3\xBCller \xC3\xA9t\xC3\xA9.tps", .data = "umlaut", .utf8 = true},
             {.name = "DATA/\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1.tps", .data = "omega", .utf8 = true},
             {.name = "\xE6\x97\xA5\xE6\x9C\xAC/\xC3\xA9.tps", .data = "nihon", .utf8 = true}});
    ASSERT_EQ(ExtractArchive(archive, dest, {}), VKZ_OK);
    auto base = root.path() / "dest";
    // A path made from a u8 literal is converted from UTF-8 to the platform's native form. A plain
    // char string would be read in the ANSI code page on Windows and could look for another name.
    EXPECT_TRUE(
        std::filesystem::exists(base / "DATA" / std::filesystem::path(u8"M\u00FCller \u00E9t\u00E9.tps")));
    EXPECT_TRUE(std::filesystem::exists(base / "DATA" /
                                        std::filesystem::path(u8"\u03A9\u03BC\u03AD\u03B3\u03B1.tps")));
    EXPECT_TRUE(std::filesystem::exists(base / std::filesystem::path(u8"\u65E5\u672C/\u00E9.tps")));
}

TEST_F(Extract, ReplacesOrKeepsExistingFilesAndLeavesOthersAlone) {
    Put(dest + "/a.tps", "old a");
    Put(dest + "/other.tps", "other");
    Archive({{.name = "a.tps", .data = "new a"}, {.name = "b.tps", .data = "new b"}});
    ExtractOptions keep;
    // Keeping is not a failure: a.tps is passed over, b.tps is still added, and the result stays
    // VKZ_OK.
    keep.replaceExisting = false;
    ASSERT_EQ(ExtractArchive(archive, dest, keep), VKZ_OK);
    EXPECT_EQ(ReadFileText(dest + "/a.tps"), "old a");
    EXPECT_EQ(ReadFileText(dest + "/b.tps"), "new b");
    // Default options replace. By now b.tps exists too, from the run before, so this run meets two
    // existing targets, and other.tps, which the archive does not name, must come through
    // untouched.
    ASSERT_EQ(ExtractArchive(archive, dest, {}), VKZ_OK);
    EXPECT_EQ(ReadFileText(dest + "/a.tps"), "new a");
    EXPECT_EQ(ReadFileText(dest + "/other.tps"), "other");
    EXPECT_EQ(DestTree(), (Tree{"a.tps", "b.tps", "other.tps"}));
}

TEST_F(Extract, ALaterBadMemberReplacesNothingAndRemovesWhatItMade) {
    Put(dest + "/a.tps", "old a");
    // The member with the false checksum stands last, so two good members come before the failure.
    // The folder "new" must vanish along with new/c.tps, which is why the tree is compared and not
    // just the files.
    Archive({{.name = "a.tps", .data = "new a"},
             {.name = "new/c.tps", .data = "c"},
             {.name = "z.tps", .data = "zzz", .crc = 77}});
    EXPECT_EQ(ExtractArchive(archive, dest, {}), VKZ_ERR_CRC);
    EXPECT_EQ(ReadFileText(dest + "/a.tps"), "old a");
    EXPECT_EQ(DestTree(), (Tree{"a.tps"}));
}

TEST_F(Extract, ReportsProgressByBytesUpToTheEnd) {
    // Each member is half of the 12 MiB total. The check below wants more than one report strictly
    // between 0 and 100, counting calls and not distinct values.
    Archive({{.name = "a.tps", .data = std::string(6u << 20, 'a')},
             {.name = "b.tps", .data = std::string(6u << 20, 'b')}});
    ExtractOptions o;
    std::vector<int> seen;
    std::set<std::string> names;
    o.progress = [&](int percent, const std::string& name) {
        seen.push_back(percent);
        // A report may come without a member name, so empty ones are skipped; the set also merges
        // the repeated reports for one member.
        if (!name.empty()) names.insert(name);
        return true;
    };
    ASSERT_EQ(ExtractArchive(archive, dest, o), VKZ_OK);
    // Equal neighbours count as sorted, so a percentage may be reported twice but must never fall.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; }), 1);
    EXPECT_EQ(names, (std::set<std::string>{"a.tps", "b.tps"}));
}

TEST_F(Extract, CancellingFromProgressReplacesNothing) {
    Put(dest + "/a.tps", "old a");
    Archive({{.name = "a.tps", .data = "new a"}, {.name = "b.tps", .data = "b"}});
    ExtractOptions o;
    int calls = 0;
    // Returning false cancels. The first call makes calls 1 and goes on, the second makes it 2 and
    // stops, so the cancellation arrives in a run that has already started.
    o.progress = [&](int, const std::string&) { return ++calls < 2; };
    EXPECT_EQ(ExtractArchive(archive, dest, o), VKZ_ERR_CANCELLED);
    EXPECT_EQ(ReadFileText(dest + "/a.tps"), "old a");
    EXPECT_EQ(DestTree(), (Tree{"a.tps"}));
}

TEST_F(Extract, RefusesBadDestinationsAndTargets) {
    Archive({{.name = "a.tps", .data = "a"}, {.name = "sub/b.tps", .data = "b"}});
    EXPECT_EQ(ExtractArchive(archive, root / "missing", {}), VKZ_ERR_DESTINATION);
    // The archive's own path exists but is a file, so this shows that a destination must be a
    // folder and not merely be present.
    EXPECT_EQ(ExtractArchive(archive, archive, {}), VKZ_ERR_DESTINATION);
    EXPECT_EQ(ExtractArchive(root / "none.zip", dest, {}), VKZ_ERR_OPEN_ARCHIVE);
    std::filesystem::create_directory(dest + "/a.tps");  // a folder where a file goes
    EXPECT_EQ(ExtractArchive(archive, dest, {}), VKZ_ERR_REPLACE);
    // The throwing form of remove deletes a folder only when it is empty, so this line would also
    // fail the test if the refused run had put something inside.
    std::filesystem::remove(dest + "/a.tps");
    Put(dest + "/sub", "a file where a folder goes");
    EXPECT_EQ(ExtractArchive(archive, dest, {}), VKZ_ERR_REPLACE);
    // The member a.tps could have been written without trouble, yet it must be absent: one blocked
    // target refuses the whole archive.
    EXPECT_EQ(DestTree(), (Tree{"sub"}));
}

#ifndef _WIN32
TEST_F(Extract, DoesNotFollowALinkInTheDestination) {
    std::filesystem::create_directory(root.path() / "outside");
    // Following the link would create outside/a.tps, beyond the destination, even though the
    // member name itself has nothing wrong with it. The emptiness check on that folder below shows
    // that no write went through.
    std::filesystem::create_directory_symlink(root.path() / "outside", dest + "/DATA");
    Archive({{.name = "DATA/a.tps", .data = "a"}});
    EXPECT_EQ(ExtractArchive(archive, dest, {}), VKZ_ERR_SYMLINK);
    EXPECT_TRUE(std::filesystem::is_empty(root.path() / "outside"));
}
#endif

TEST_F(Extract, MappingChoosesTargetsAndRefusesUnsafeOnes) {
    Archive({{.name = "a.tps", .data = "a"}, {.name = "b.tps", .data = "b"}});
    ExtractOptions o;
    // The callback sets the target relative to the destination and returns true, or returns false
    // to leave the member out. Here a.tps becomes renamed/a.tps, and the folder "renamed" is
    // created for it as it would be for a member's own path.
    o.map = [](const ZipEntry& e, std::string& t) {
        if (e.name == "b.tps") return false;
        t = "renamed/" + e.name;
        return true;
    };
    ASSERT_EQ(ExtractArchive(archive, dest, o), VKZ_OK);
    EXPECT_EQ(DestTree(), (Tree{"renamed", "renamed/a.tps"}));
    o.map = [](const ZipEntry&, std::string& t) {
        // A target set by the callback goes through the name check as well, so a mapping cannot
        // lead out of the destination.
        t = "../escape.tps";
        return true;
    };
    EXPECT_EQ(ExtractArchive(archive, dest, o), VKZ_ERR_UNSAFE_NAME);
    // Leaving out every member is an error of its own, VKZ_ERR_NO_MEMBERS, unlike a run whose
    // members are all kept back because their files exist, which succeeds.
    o.map = [](const ZipEntry&, std::string&) { return false; };
    EXPECT_EQ(ExtractArchive(archive, dest, o), VKZ_ERR_NO_MEMBERS);
    o.map = [](const ZipEntry&, std::string& t) {
        // Both members are sent to one target although their own names differ, so duplicates have
        // to be looked for among the mapped targets, and before the first of them is written.
        t = "same.tps";
        return true;
    };
    EXPECT_EQ(ExtractArchive(archive, dest, o), VKZ_ERR_DUPLICATE);
    EXPECT_FALSE(std::filesystem::exists(dest + "/same.tps"));
}

// One archive and the tree it should leave: `names` are the member names, where a trailing slash
// makes a folder entry, and `expected` is compared with DestTree.
struct DataMapCase {
    const char* what;
    std::vector<std::string> names;
    Tree expected;
};

TEST_F(Extract, DataFolderMapsOntoTheDestination) {
    // When a member lies under DATA, in whatever case, that first folder is stripped and members
    // outside it are dropped: DATA/diary.tps lands as diary.tps and vaultkit.exe is left out. Only
    // one level goes, so DATA/sub/x.tps becomes sub/x.tps. Without such a member the names stay as
    // they are.
    const DataMapCase cases[] = {
        {"data backup",
         {"DATA/", "DATA/diary.tps", "DATA/upg_progpath.tps"},
         {"diary.tps", "upg_progpath.tps"}},
        {"program and data: root members left out",
         {"vaultkit.exe", "upg.tps", "DATA/diary.tps"},
         {"diary.tps"}},
        {"folder name in other case", {"data/diary.tps", "Data/jobs.wld"}, {"diary.tps", "jobs.wld"}},
        {"no DATA members: restored as they are", {"diary.tps", "jobs.wld"}, {"diary.tps", "jobs.wld"}},
        {"nested under DATA", {"DATA/sub/x.tps"}, {"sub", "sub/x.tps"}},
    };
    for (const auto& c : cases) {
        // All cases share one fixture, so the destination is emptied each time; files from the
        // case before would otherwise show up in the tree.
        std::filesystem::remove_all(dest);
        std::filesystem::create_directory(dest);
        std::vector<MemberSpec> members;
        for (const auto& n : c.names)
            members.push_back({.name = n, .data = n.back() == '/' ? "" : "content"});
        Archive(members);
        ExtractOptions o;
        o.mapDataFolder = true;
        EXPECT_EQ(ExtractArchive(archive, dest, o), VKZ_OK) << c.what;
        EXPECT_EQ(DestTree(), c.expected) << c.what;
    }
}

TEST_F(Extract, ListsTheFilesItWouldReplace) {
    Put(dest + "/diary.tps", "old");
    Archive({{.name = "DATA/diary.tps", .data = "new"}, {.name = "DATA/jobs.wld", .data = "new"}});
    ExtractOptions o;
    o.mapDataFolder = true;
    std::vector<std::string> targets;
    // The list holds mapped targets that already exist. DATA/diary.tps maps onto the planted
    // diary.tps and is listed, while jobs.wld would be new and is not.
    ASSERT_EQ(ListTargetsToReplace(archive, dest, o, targets), VKZ_OK);
    ASSERT_EQ(targets.size(), 1u);
    // Compares the identity of the files and not the text of the paths, so separators or spelling
    // may differ. Both must exist for this call to succeed.
    EXPECT_TRUE(std::filesystem::equivalent(targets[0], dest + "/diary.tps"));
    EXPECT_EQ(ReadFileText(dest + "/diary.tps"), "old");
}

TEST_F(Extract, CallSetRefusesBadSettings) {
    Archive({{.name = "a.tps", .data = "a"}});
    // The settings live behind the functions and not in an object of the test, so each test of the
    // call set starts by clearing whatever an earlier one left. The setters answer 1 for accepted
    // and 0 for refused.
    LSUZ_RESET();
    EXPECT_EQ(LSUZ_ZIPNAME(""), 0);
    EXPECT_EQ(LSUZ_ZIPNAME("   "), 0);
    EXPECT_EQ(LSUZ_ZIPNAME(nullptr), 0);
    EXPECT_EQ(LSUZ_ZIPNAME((root / "none.zip").c_str()), 0);
    EXPECT_EQ(LSUZ_ZIPNAME(dest.c_str()), 0);
    EXPECT_EQ(LSUZ_INCLUDE(""), 0);
    EXPECT_EQ(LSUZ_EXTRACTTO(""), 0);
    EXPECT_EQ(LSUZ_EXTRACTTO(archive.c_str()), 0);
    EXPECT_EQ(LSUZ_EXTRACTTO((root / "missing").c_str()), 0);
    EXPECT_EQ(LSUZ_EXECUTE(3, 2), VKZ_ERR_ARGUMENT);  // nothing accepted yet
    ASSERT_EQ(LSUZ_ZIPNAME(archive.c_str()), 1);
    ASSERT_EQ(LSUZ_INCLUDE("*.*"), 1);
    ASSERT_EQ(LSUZ_EXTRACTTO(dest.c_str()), 1);
    // The settings are complete at this point, so each refusal comes from the one argument that is
    // out of range: the tests use 1 to 3 for the first and 1 or 2 for the second.
    EXPECT_EQ(LSUZ_EXECUTE(4, 2), VKZ_ERR_ARGUMENT);
    EXPECT_EQ(LSUZ_EXECUTE(3, 0), VKZ_ERR_ARGUMENT);
    LSUZ_RESET();
    // The very arguments that other tests run with are refused here, because the reset has
    // forgotten the archive, the pattern and the destination.
    EXPECT_EQ(LSUZ_EXECUTE(3, 2), VKZ_ERR_ARGUMENT);
    EXPECT_TRUE(DestTree().empty());
}

TEST_F(Extract, CallSetRestoresDataFilesAsTheRestoreAsksIt) {
    Put(dest + "/diary.tps", "old diary");
    Put(dest + "/notes.tps", "not in the archive");
    Archive({{.name = "vaultkit.exe", .data = "program"},
             {.name = "DATA/diary.tps", .data = "new diary"},
             {.name = "DATA/jobs.wld", .data = "jobs", .crypt = testing::Crypt::Aes, .password = "pw"}});
    LSUZ_RESET();
    ASSERT_EQ(LSUZ_ZIPNAME(archive.c_str()), 1);
    ASSERT_EQ(LSUZ_INCLUDE("*.*"), 1);
    ASSERT_EQ(LSUZ_EXTRACTTO((dest + "/").c_str()), 1);
    // Only jobs.wld is encrypted, but the missing password stops the whole run, so the unencrypted
    // diary.tps keeps its old text as well.
    EXPECT_EQ(LSUZ_EXECUTE(3, 2), VKZ_ERR_PASSWORD_REQUIRED);
    EXPECT_EQ(ReadFileText(dest + "/diary.tps"), "old diary");
    // Only the password is given again. Archive, pattern and destination stay in force through
    // failed and finished runs until LSUZ_RESET, and all the runs below depend on that.
    EXPECT_EQ(LSUZ_PASSWORD("pw"), 1);
    EXPECT_EQ(LSUZ_EXECUTE(1, 2), VKZ_OK);  // test only
    EXPECT_EQ(ReadFileText(dest + "/diary.tps"), "old diary");
    EXPECT_EQ(LSUZ_EXECUTE(2, 2), VKZ_OK);  // keep existing
    EXPECT_EQ(ReadFileText(dest + "/diary.tps"), "old diary");
    EXPECT_EQ(ReadFileText(dest + "/jobs.wld"), "jobs");
    EXPECT_EQ(LSUZ_PASSWORD("wrong"), 1);
    EXPECT_EQ(LSUZ_EXECUTE(1, 2), VKZ_ERR_WRONG_PASSWORD);  // members of existing files are tested too
    EXPECT_EQ(LSUZ_PASSWORD("pw"), 1);
    std::vector<std::string> targets;
    ASSERT_EQ(LsuzTargetsToReplace(2, targets), VKZ_OK);
    // Both targets exist by now, because the keeping run above created jobs.wld. The file
    // notes.tps is not counted, since no member maps onto it.
    EXPECT_EQ(targets.size(), 2u);
    EXPECT_EQ(LSUZ_EXECUTE(3, 2), VKZ_OK);
    EXPECT_EQ(ReadFileText(dest + "/diary.tps"), "new diary");
    EXPECT_EQ(LSUZ_EXECUTE(2, 2), VKZ_OK);  // every file exists: nothing to do is no failure
    EXPECT_EQ(DestTree(), (Tree{"diary.tps", "jobs.wld", "notes.tps"}));
    LSUZ_RESET();
}

TEST_F(Extract, CallSetIncludePatternsSelectMembers) {
    Archive({{.name = "DATA/diary.tps", .data = "d"},
             {.name = "DATA/jobs.wld", .data = "j"},
             {.name = "x.exe", .data = "x"}});
    LSUZ_RESET();
    ASSERT_EQ(LSUZ_ZIPNAME(archive.c_str()), 1);
    // One string carries several patterns separated by a space. Case is ignored and a backslash
    // matches the slash in member names, so data\*.TPS takes DATA/diary.tps but not DATA/jobs.wld.
    ASSERT_EQ(LSUZ_INCLUDE("data\\*.TPS x.exe"), 1);
    ASSERT_EQ(LSUZ_EXTRACTTO(dest.c_str()), 1);
    // With 1 as the second argument the folder DATA is kept in the targets, where 2 in the test
    // before puts its contents straight into the destination.
    EXPECT_EQ(LSUZ_EXECUTE(3, 1), VKZ_OK);
    EXPECT_EQ(DestTree(), (Tree{"DATA", "DATA/diary.tps", "x.exe"}));
    LSUZ_RESET();
}

// A volume with this much room, whatever the disk under the test has.
class RoomOf final : public files::ForwardingFileSystem {
  public:
    explicit RoomOf(std::uint64_t bytes) : ForwardingFileSystem(files::SystemFiles()), bytes_(bytes) {}
    // Gives the same figure for any path and never fails; the figure does not shrink as files are
    // written. Everything else is forwarded to the platform's files, so the extraction really
    // writes.
    bool FreeSpace(const std::string&, std::uint64_t& bytes) override {
        bytes = bytes_;
        return true;
    }

  private:
    std::uint64_t bytes_;
};

// An honest bomb: three members of 8 MiB of zeros (a few KiB in the archive). It goes in where there
// is room and is refused, before anything is written, where there is not, with both figures.
TEST_F(Extract, RefusesBeforeWritingWhenTheNewFilesDoNotFit) {
    Put(dest + "/a.tps", "old a");
    std::vector<MemberSpec> members;
    for (const char* name : {"a.tps", "b.tps", "c.tps"})
        members.push_back({.name = name, .data = std::string(8u << 20, '\0')});
    Archive(members);
    // Makes sure that the archive is tiny beside its contents, so the room needed can only come
    // out right when it is reckoned from the unpacked sizes.
    EXPECT_LT(std::filesystem::file_size(archive), 100000u);
    struct Case {
        std::uint64_t free;
        int expected;
    } cases[] = {{20u << 20, VKZ_ERR_NO_ROOM}, {(24u << 20) - 1, VKZ_ERR_NO_ROOM}, {25u << 20, VKZ_OK}};
    // The destination is not emptied between cases, so the one that succeeds has to stay last: it
    // leaves b.tps and c.tps behind, and the refused cases expect a.tps alone.
    for (const Case& c : cases) {
        RoomOf volume(c.free);
        RoomReport room;
        ExtractOptions o;
        o.room = &room;
        int rc;
        {
            // The installed file system holds only for this block. It ends before `volume` does,
            // and the checks afterwards read through the platform's files.
            files::ScopedFiles use(volume);
            rc = ExtractArchive(archive, dest, o);
        }
        EXPECT_EQ(rc, c.expected) << c.free;
        // Three times 8 MiB is 24 MiB, and the figure must lie above that but below 25 MiB. So one
        // byte short of 24 MiB is refused and 25 MiB is enough. The report is filled in on success
        // too.
        EXPECT_GT(room.needed, 24u << 20);
        EXPECT_LT(room.needed, 25u << 20);
        EXPECT_EQ(room.free, c.free);
        if (rc == VKZ_ERR_NO_ROOM) {
            EXPECT_EQ(DestTree(), (Tree{"a.tps"}));
            EXPECT_EQ(ReadFileText(dest + "/a.tps"), "old a");
        } else {
            EXPECT_EQ(DestTree(), (Tree{"a.tps", "b.tps", "c.tps"}));
        }
    }
}

// Names that differ only in case as Windows' file systems fold it are one file there: such an
// archive is refused before anything is written, even with a later member that would fail. Names
// that Windows keeps apart (no linguistic folding) both go in.
TEST_F(Extract, RefusesMembersThatWindowsTakesForOneFile) {
    // The names are UTF-8 bytes, and `twins` says whether the pair is one file. A hex escape
    // swallows any hex digit after it, so the letters d and D are written as \x64 and \x44, and
    // "Stra\xC3\x9F" is split before its "e". Joining or simplifying these literals would change
    // the names.
    struct Case {
        const char* what;
        std::string first, second;
        bool twins;
    } cases[] = {
        {"Latin-1", "DATA/\xC3\x84_jobs.tps", "DATA/\xC3\xA4_jobs.tps", true},
        {"Latin Extended-A", "\xC5\x81\xC3\xB3\x64\xC5\xBA.tps", "\xC5\x82\xC3\x93\x44\xC5\xB9.tps", true},
        {"Greek", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1.tps",
         "\xCF\x89\xCE\x9C\xCE\x88\xCE\x93\xCE\x91.tps", true},
        {"Cyrillic", "\xD0\xAF\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE.tps",
         "\xD1\x8F\xD0\x91\xD0\x9B\xD0\x9E\xD0\x9A\xD0\x9E.tps", true},
        {"a folder and a file", "\xC3\x84/x.tps", "\xC3\xA4", true},
        {"sharp s is not SS",
         "Stra\xC3\x9F"
         "e.tps",
         "STRASSE.tps", false},
        {"final sigma is not sigma", "\xCF\x83.tps", "\xCF\x82.tps", false},
        {"dotless i is not I", "\xC4\xB1.tps", "I.tps", false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dest);
        std::filesystem::create_directory(dest);
        Put(dest + "/keep.tps", "old keep");
        Archive({{.name = "keep.tps", .data = "new keep"},
                 {.name = c.first, .data = "first", .utf8 = true},
                 {.name = c.second, .data = "second", .utf8 = true}});
        // The test-only run must give the same answer as the real one, so that a caller who tests
        // first is not surprised later. For pairs kept apart, the second round is the one that
        // writes the files measured below.
        for (bool testOnly : {true, false}) {
            ExtractOptions o;
            o.testOnly = testOnly;
            EXPECT_EQ(ExtractArchive(archive, dest, o), c.twins ? VKZ_ERR_DUPLICATE : VKZ_OK) << c.what;
        }
        if (c.twins) {
            EXPECT_EQ(DestTree(), (Tree{"keep.tps"})) << c.what;
            EXPECT_EQ(ReadFileText(dest + "/keep.tps"), "old keep") << c.what;
            // With a member after them that would fail: the same answer, nothing written.
            Archive({{.name = "keep.tps", .data = "new keep"},
                     {.name = c.first, .data = "first", .utf8 = true},
                     {.name = c.second, .data = "second", .utf8 = true},
                     {.name = "z.tps", .data = "zzz", .crc = 77}});
            std::string reason;
            ExtractOptions o;
            o.reason = &reason;
            EXPECT_EQ(ExtractArchive(archive, dest, o), VKZ_ERR_DUPLICATE) << c.what;
            // The reason has to name the second of the pair, the member at which the clash
            // appears, in the archive's own spelling.
            EXPECT_NE(reason.find(c.second), std::string::npos) << reason;
            EXPECT_EQ(ReadFileText(dest + "/keep.tps"), "old keep") << c.what;
        } else {
            // Two files, each with its own bytes (the sizes tell them apart).
            const std::filesystem::path base(dest);
            EXPECT_EQ(std::filesystem::file_size(base / std::filesystem::u8path(c.first)), 5u) << c.what;
            EXPECT_EQ(std::filesystem::file_size(base / std::filesystem::u8path(c.second)), 6u) << c.what;
        }
    }
}

// The table that the POSIX build compares names with, on letters of each script and on what must
// stay apart (the Windows build checks the whole table against the system's own mapping).
TEST(FoldByTable, MapsLettersAsWindowsFileSystemsDo) {
    // Both sides are UTF-8 bytes. Folding works on whole characters and may change the lead byte:
    // ÿ is C3 BF and becomes Ÿ, C5 B8, so shifting the last byte alone would not do.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"diary.tps", "DIARY.TPS"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xBF\xC3\xA6", "\xC3\x84\xC3\x96\xC3\x9C\xC5\xB8\xC3\x86"},  // äöüÿæ
        {"\xC3\x9F\xC3\xB7\xC2\xB5", "\xC3\x9F\xC3\xB7\xC2\xB5"},                  // ß ÷ µ stay
        {"\xC5\x82\xC5\xBC\xC4\x8D", "\xC5\x81\xC5\xBB\xC4\x8C"},                  // łżč
        {"\xC4\xB1\xC5\xBF", "\xC4\xB1\xC5\xBF"},                                  // ı ſ stay
        {"\xCE\xAC\xCF\x89\xCF\x83\xCF\x82", "\xCE\x86\xCE\xA9\xCE\xA3\xCF\x82"},  // άωσ, ς stays
        {"\xD0\xB0\xD1\x8F\xD1\x91\xD1\x97\xD2\x91", "\xD0\x90\xD0\xAF\xD0\x81\xD0\x87\xD2\x90"},  // аяёїґ
        {"\xE6\x97\xA5\xF0\x9F\x98\x80", "\xE6\x97\xA5\xF0\x9F\x98\x80"},  // CJK and emoji stay
        {"a\xFF\xC3", "A\xFF\xC3"},                                        // not UTF-8: bytes stay
    };
    for (const Case& c : cases) EXPECT_EQ(FoldByTable(c.in), c.out) << c.in;
}

// A name that passes the checks but that the destination's disk cannot hold (a part of 300
// characters) is refused by the test pass, before the safety copy and before anything is written.
TEST_F(Extract, RefusesANameTheDiskCannotHoldAlreadyInTheTestPass) {
    Put(dest + "/a.tps", "old a");
    Archive(
        {{.name = "a.tps", .data = "new a"}, {.name = "sub/" + std::string(300, 'n') + ".tps", .data = "n"}});
    for (bool testOnly : {true, false}) {
        std::string reason;
        ExtractOptions o;
        o.testOnly = testOnly;
        o.reason = &reason;
        EXPECT_EQ(ExtractArchive(archive, dest, o), VKZ_ERR_UNSAFE_NAME) << testOnly;
        EXPECT_NE(reason.find("too long"), std::string::npos) << reason;
        EXPECT_EQ(DestTree(), (Tree{"a.tps"}));
        EXPECT_EQ(ReadFileText(dest + "/a.tps"), "old a");
    }
    // 255 is the most a part may have.
    Archive({{.name = "sub/" + std::string(251, 'n') + ".tps", .data = "n"}});
    // 251 letters and the four characters of ".tps" make exactly 255. The folder "sub/" is a part
    // of its own and does not count towards it.
    EXPECT_EQ(ExtractArchive(archive, dest, {}), VKZ_OK);
}

// Refuses renames onto b.tps and a.tps: the first one onto b (its new file), and, when told, every
// one onto a but the first (so a's old file cannot be put back). Read-only files are refused as
// Windows refuses them, where POSIX and Wine would let the step pass: neither renamed onto nor removed.
class WindowsRules final : public files::ForwardingFileSystem {
  public:
    WindowsRules(bool refuseB, bool refuseABack)
        : ForwardingFileSystem(files::SystemFiles()), refuseB_(refuseB), refuseABack_(refuseABack) {}
    int Replace(const std::string& from, const std::string& to) override {
        // Looks at the target before the counters below, so a rename refused for a read-only file
        // does not use up the single refusal meant for b.tps.
        if (inner_.IsReadOnly(to)) return VKZ_ERR_RENAME;
        // Refuses only once: refusedB_ lets later renames onto b.tps through, so putting things
        // back is not hindered there.
        if (refuseB_ && to.ends_with("b.tps") && !refusedB_) {
            refusedB_ = true;
            return VKZ_ERR_RENAME;
        }
        // The counter moves only when refuseABack_ is set. The first rename onto a.tps sees 0 and
        // passes, as the new file going in; the next sees 1 and is refused, as the old file coming
        // back.
        if (refuseABack_ && to.ends_with("a.tps") && ontoA_++ > 0) return VKZ_ERR_RENAME;
        return inner_.Replace(from, to);
    }
    int RemoveFile(const std::string& path) override {
        return inner_.IsReadOnly(path) ? VKZ_ERR_WRITE : inner_.RemoveFile(path);
    }

  private:
    bool refuseB_, refuseABack_, refusedB_ = false;
    int ontoA_ = 0;
};

// Whether a file may now hold other bytes is the extraction's own word: the new files here have
// the old ones' sizes and times, so no time stamp could tell.
TEST_F(Extract, SaysWhetherAnExistingFileWasLeftReplaced) {
    struct Case {
        const char* what;
        bool refuseB, refuseABack;
        int expected;
        bool replaced;
        const char* a;
    } cases[] = {
        {"finished", false, false, VKZ_OK, true, "new a"},
        {"b refused, a put back", true, false, VKZ_ERR_REPLACE, false, "old a"},
        {"b refused, a cannot be put back", true, true, VKZ_ERR_REPLACE, true, "new a"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dest);
        std::filesystem::create_directory(dest);
        Put(dest + "/a.tps", "old a");
        Put(dest + "/b.tps", "old b");
        Archive({{.name = "a.tps", .data = "new a"}, {.name = "b.tps", .data = "new b"}});
        WindowsRules windows(c.refuseB, c.refuseABack);
        // Starts as the opposite of the expected value, so an extraction that never sets it fails
        // the check.
        bool replaced = !c.replaced;
        ExtractOptions o;
        o.replacedAny = &replaced;
        {
            files::ScopedFiles use(windows);
            EXPECT_EQ(ExtractArchive(archive, dest, o), c.expected) << c.what;
        }
        EXPECT_EQ(replaced, c.replaced) << c.what;
        EXPECT_EQ(ReadFileText(dest + "/a.tps"), c.a) << c.what;
        if (c.expected != VKZ_OK && c.replaced) {
            // Its journal stays, marked so that the next run puts back what the failed one could not.
            journal::RecoveryReport report;
            // Runs after the scope has ended, on the platform's files, so the renames refused
            // before now succeed. Recovery goes backwards here (`forward` is false): a.tps turns
            // from "new a" into "old a" again.
            EXPECT_EQ(RecoverDestination(dest, report), VKZ_OK);
            EXPECT_TRUE(report.found);
            EXPECT_FALSE(report.forward);
            EXPECT_EQ(ReadFileText(dest + "/a.tps"), "old a");
            EXPECT_EQ(ReadFileText(dest + "/b.tps"), "old b");
            EXPECT_EQ(DestTree(), (Tree{"a.tps", "b.tps"}));
        }
    }
    // Refused before any file was touched.
    Archive({{.name = "a.tps", .data = "new a"}, {.name = "z.tps", .data = "z", .crc = 7}});
    bool replaced = true;
    ExtractOptions o;
    o.replacedAny = &replaced;
    EXPECT_EQ(ExtractArchive(archive, dest, o), VKZ_ERR_CRC);
    EXPECT_FALSE(replaced);
}

// A read-only data file is replaced and stays read-only, and its second name does not stay
// behind; when a later file fails it comes back, read-only, as it was, and no journal is left.
TEST_F(Extract, AReadOnlyDataFileIsReplacedOrPutBackAndStaysReadOnly) {
    for (bool laterFails : {false, true}) {
        std::filesystem::remove_all(dest);
        std::filesystem::create_directory(dest);
        Put(dest + "/a.tps", "old a");
        Put(dest + "/b.tps", "old b");
        // While this flag is set, WindowsRules refuses both a rename onto the file and its
        // removal, on every platform, so a run can finish only if the extraction deals with the
        // flag itself.
        ASSERT_EQ(files::SystemFiles().SetReadOnly(dest + "/a.tps", true), VKZ_OK);
        Archive({{.name = "a.tps", .data = "new a"}, {.name = "b.tps", .data = "new b"}});
        // The refusal falls on b.tps, which comes after a.tps in the archive, so the failing round
        // has to undo a replacement of a read-only file that was already made.
        WindowsRules windows(laterFails, false);
        int rc;
        {
            files::ScopedFiles use(windows);
            rc = ExtractArchive(archive, dest, {});
        }
        EXPECT_EQ(rc, laterFails ? VKZ_ERR_REPLACE : VKZ_OK);
        EXPECT_EQ(ReadFileText(dest + "/a.tps"), laterFails ? "old a" : "new a");
        EXPECT_EQ(ReadFileText(dest + "/b.tps"), laterFails ? "old b" : "new b");
        EXPECT_TRUE(files::SystemFiles().IsReadOnly(dest + "/a.tps")) << laterFails;
        // The flag belongs to a.tps alone and must not spread to its neighbour.
        EXPECT_FALSE(files::SystemFiles().IsReadOnly(dest + "/b.tps")) << laterFails;
        EXPECT_EQ(DestTree(), (Tree{"a.tps", "b.tps"})) << laterFails;
        (void)files::SystemFiles().SetReadOnly(dest + "/a.tps", false);
    }
}

// Fails the creation of the journal, or of a folder, for lack of room.
class FullAt final : public files::ForwardingFileSystem {
  public:
    // The flag picks which of two steps fails: true refuses the journal file and lets folders
    // through, false refuses every folder and lets the journal through.
    FullAt(bool journal) : ForwardingFileSystem(files::SystemFiles()), journal_(journal) {}
    std::unique_ptr<files::OutFile> CreateNew(const std::string& path, int& result) override {
        if (journal_ && path.ends_with(journal::kFileName)) {
            result = VKZ_ERR_DISK_FULL;
            return nullptr;
        }
        return inner_.CreateNew(path, result);
    }
    int MakeFolder(const std::string& path) override {
        return journal_ ? inner_.MakeFolder(path) : VKZ_ERR_DISK_FULL;
    }

  private:
    bool journal_;
};

TEST_F(Extract, AFullDiskWhileMakingTheJournalOrAFolderSaysSo) {
    Put(dest + "/a.tps", "old a");
    // The member in "sub" is needed for the second round, since without a folder to make
    // MakeFolder would have nothing to refuse.
    Archive({{.name = "a.tps", .data = "new a"}, {.name = "sub/b.tps", .data = "new b"}});
    for (bool journal : {true, false}) {
        FullAt full(journal);
        int rc;
        {
            files::ScopedFiles use(full);
            rc = ExtractArchive(archive, dest, {});
        }
        // The cause has to reach the caller as it is, from either step, and not be folded into the
        // general VKZ_ERR_EXTRACT_WRITE. The folder "sub", made in the first round, must be gone
        // again as well.
        EXPECT_EQ(rc, VKZ_ERR_DISK_FULL) << journal;
        EXPECT_EQ(DestTree(), (Tree{"a.tps"})) << journal;
        EXPECT_EQ(ReadFileText(dest + "/a.tps"), "old a");
    }
}

}  // namespace
}  // namespace vkzip
