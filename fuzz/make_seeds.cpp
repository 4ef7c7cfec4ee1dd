// Writes the seed corpus of the fuzz targets: small archives of every form the reader knows and table
// files of every record kind. The committed files under fuzz/seeds/ come from this program; run it again
// (`vk_fuzz_seeds fuzz/seeds`) after a change of either format.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/tables/diary.h"
#include "runtime/tables/memory_table.h"
#include "runtime/tables/tablefile.h"
#include "zip/journal.h"
#include "zip/support/zip_builder.h"
#include "zip/writer.h"

namespace fs = std::filesystem;
namespace tf = vk::tables::tablefile;
using vkzip::testing::ArchiveSpec;
using vkzip::testing::Crypt;
using vkzip::testing::MemberSpec;

namespace {

// The stream's state after the write is the result. A file that could not be opened gives false
// too, because a write on a failed stream does nothing.
bool Save(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector and no error, so FromWriter asks the writer's
// result before it loads the archive.
std::vector<std::uint8_t> Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Text that deflates to something more than one stored block.
std::string Prose(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i)
        s += "job " + std::to_string(i * 37 % 101) + " loading at dock " + std::to_string(i % 7) +
             ", crew of " + std::to_string(i % 4 + 2) + "\n";
    return s;
}

// An archive from the program's own writer: time stamps, the UTF-8 flag, a folder part, and with a
// password the writer's own AES or ZipCrypto members.
bool FromWriter(const fs::path& out, vkzip::Protection protection) {
    // The process id keeps two runs at the same time out of each other's folder. Whatever an
    // earlier process with the same id left there is removed first, so that the archive starts
    // from known files.
    fs::path work = fs::temp_directory_path() / ("vk_seed_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "DATA");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before WriteArchive reads it. A named stream would hold the text back until its scope
    // ends.
    std::ofstream(work / "DATA" / "diary.tps") << Prose(40);
    // The literal is split after \xBC because a hex escape takes in as many hex digits as follow,
    // and the b and e of "ber" are hex digits.
    std::ofstream(work / "DATA" /
                  "\xC3\xBC"
                  "ber.wld")
        << "small";
    std::ofstream(work / "upg_progpath.tps") << "";
    // Each pair is the path on disk and then the name inside the archive, so the temporary
    // folder's path does not become a member name.
    std::vector<vkzip::SourceFile> files = {
        {(work / "DATA" / "diary.tps").string(), "DATA/diary.tps"},
        {(work / "DATA" /
          "\xC3\xBC"
          "ber.wld")
             .string(),
         "DATA/\xC3\xBC"
         "ber.wld"},
        {(work / "upg_progpath.tps").string(), "upg_progpath.tps"},
    };
    vkzip::WriteOptions o;
    o.protection = protection;
    if (protection != vkzip::Protection::None) o.password = "pw";
    fs::path zip = work / "out.zip";
    int rc = vkzip::WriteArchive(zip.string(), files, o);
    // A negative result stops before the load, so no seed is saved from a failed write. The
    // archive is in memory by the time the work folder goes, on success and on failure alike.
    bool ok = rc >= 0 && Save(out, Load(zip));
    fs::remove_all(work);
    return ok;
}

// Takes the description by value so that callers can pass a braced list naming just the fields
// that matter to a seed; the others keep the defaults of ArchiveSpec and MemberSpec.
std::vector<std::uint8_t> Zip(ArchiveSpec spec) {
    return vkzip::testing::Build(spec).bytes;
}

bool ZipSeeds(const fs::path& dir) {
    // An ofstream does not create folders, so the folder must exist before the first Save.
    fs::create_directories(dir);
    const std::string text = Prose(30);
    // `&=` does not short-circuit as `&&` does: after one failed seed the later ones are still
    // written, and the failure stays in the result.
    bool ok = true;
    ok &=
        Save(dir / "stored.zip", Zip({.members = {{.name = "DATA/", .method = 0},
                                                  {.name = "DATA/a.tps", .data = "stored bytes", .method = 0},
                                                  {.name = "b.tps", .data = "", .method = 0}}}));
    ok &= Save(dir / "deflate_comment.zip",
               Zip({.members = {{.name = "DATA/jobs.tps", .data = text}, {.name = "empty.tps", .data = ""}},
                    .comment = "backup set"}));
    // With a descriptor the sizes follow the data. The stored member is the harder case, since its
    // data has no end mark of its own as a deflate stream has.
    ok &= Save(dir / "descriptor.zip",
               Zip({.members = {{.name = "a.tps", .data = text, .descriptor = true},
                                {.name = "b.tps", .data = "short", .method = 0, .descriptor = true}}}));
    // Just one of the two members has the zip64 form, so the reader meets both forms in one
    // archive.
    ok &= Save(dir / "zip64_end.zip", Zip({.members = {{.name = "DATA/a.tps", .data = text, .zip64 = true},
                                                       {.name = "b.tps", .data = "x", .method = 0}},
                                           .zip64End = true}));
    // In the zip64 form the descriptor's sizes take eight bytes instead of four, a layout that
    // descriptor.zip does not cover.
    ok &= Save(dir / "zip64_descriptor.zip",
               Zip({.members = {{.name = "a.tps", .data = text, .descriptor = true, .zip64 = true}},
                    .zip64End = true}));
    ok &=
        Save(dir / "aes256.zip",
             Zip({.members = {
                      {.name = "a.tps", .data = text, .crypt = Crypt::Aes, .password = "pw"},
                      {.name = "b.tps", .data = "s", .method = 0, .crypt = Crypt::Aes, .password = "pw"}}}));
    ok &= Save(dir / "aes128_ae1.zip", Zip({.members = {{.name = "a.tps",
                                                         .data = text,
                                                         .crypt = Crypt::Aes,
                                                         .password = "pw",
                                                         .aesStrength = 1,
                                                         .aesVersion = 1}}}));
    ok &= Save(dir / "aes192.zip", Zip({.members = {{.name = "a.tps",
                                                     .data = "middle strength",
                                                     .crypt = Crypt::Aes,
                                                     .password = "pw",
                                                     .aesStrength = 2}}}));
    ok &= Save(
        dir / "zipcrypto.zip",
        Zip({.members = {{.name = "a.tps", .data = text, .crypt = Crypt::ZipCrypto, .password = "pw"}}}));
    ok &= Save(dir / "zipcrypto_descriptor.zip", Zip({.members = {{.name = "a.tps",
                                                                   .data = text,
                                                                   .crypt = Crypt::ZipCrypto,
                                                                   .password = "pw",
                                                                   .descriptor = true}}}));
    // The high byte 3 of versionMadeBy names Unix as the maker, which gives the upper 16 bits of
    // the attributes their meaning as a file mode: 0100644, a regular file, becomes 0x81A40000.
    ok &= Save(dir / "utf8_unix.zip", Zip({.members = {{.name = "DATA/\xC3\xBC"
                                                                "ber.tps",
                                                        .data = "u",
                                                        .utf8 = true,
                                                        .versionMadeBy = 0x031E,
                                                        .externalAttributes = 0100644u << 16}}}));
    ok &= Save(dir / "empty.zip", Zip({}));
    ok &= FromWriter(dir / "writer_plain.zip", vkzip::Protection::None);
    ok &= FromWriter(dir / "writer_aes.zip", vkzip::Protection::Aes256);
    ok &= FromWriter(dir / "writer_zipcrypto.zip", vkzip::Protection::ZipCrypto);
    return ok;
}

// Every field type, keys ascending and descending, without case and without duplicates.
vk::tables::TableDef AllKinds() {
    using vk::tables::FieldType;
    // The key parts refer to fields by position from 0: 2 is L, 3 is T, 0 is B, 4 is D and 5 is H.
    // Moving a field changes the keys, and also the field that three_tables.tps fills by number.
    return {{{"B", FieldType::Byte, 1},
             {"S", FieldType::Short, 2},
             {"L", FieldType::Long, 4},
             {"T", FieldType::String, 6},
             {"D", FieldType::Date, 4},
             {"H", FieldType::Time, 4}},
            {{"BYL", {{2, false}}, false, false},
             {"BYTEXT", {{3, false}, {0, true}}, true, true},
             {"BYWHEN", {{4, true}, {5, false}}, true, false}}};
}

// The memory table serves as a buffer that packs values into a record, so `def` must be the
// definition `t` was made with. With five records field 2 gets 17, 14, 11, 8, 5: records arrive
// against the ascending order of BYL. "ABD" and "abc" sort one way with case and the other way
// without, and where the text repeats, field 0 still differs.
std::vector<std::uint8_t> Records(tf::TableImage& t, const vk::tables::TableDef& def, int count) {
    vk::tables::MemoryTable rec("X", def);
    for (int i = 0; i < count; ++i) {
        rec.ClearRecord();
        for (int f = 0; f < static_cast<int>(def.fields.size()); ++f) {
            if (def.fields[f].type == vk::tables::FieldType::String)
                rec.SetString(f, i % 2 ? "abc" : "ABD");
            else
                rec.SetLong(f, (count - i) * 3 + f);
        }
        (void)tf::AddRecord(t, rec.Record().data());
    }
    tf::FileImage image;
    image.tables.push_back(t);
    return tf::Serialize(image);
}

bool TableSeeds(const fs::path& dir) {
    fs::create_directories(dir);
    // A fixed salt instead of a random one, so that the salt makes no difference between runs.
    const std::array<std::uint8_t, 16> salt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    bool ok = true;
    {
        tf::TableImage diary = tf::NewTable("DIARY", vk::tables::DiaryDef(), "", {});
        ok &= Save(dir / "diary.tps", Records(diary, vk::tables::DiaryDef(), 2));
    }
    {
        tf::TableImage t = tf::NewTable("KINDS", AllKinds(), "", {});
        ok &= Save(dir / "all_kinds.tps", Records(t, AllKinds(), 5));
    }
    {
        // With a count of 0 the loop does not run, and the file holds a table definition without
        // records.
        tf::TableImage t = tf::NewTable("EMPTY", AllKinds(), "", {});
        ok &= Save(dir / "no_records.tps", Records(t, AllKinds(), 0));
    }
    {
        tf::TableImage t = tf::NewTable("", AllKinds(), "", {});
        ok &= Save(dir / "unnamed.tps", Records(t, AllKinds(), 1));
    }
    {
        tf::TableImage t = tf::NewTable("OWNED", AllKinds(), "owner", salt, 1000);
        ok &= Save(dir / "owner_password.tps", Records(t, AllKinds(), 2));
    }
    {
        tf::TableImage t = tf::NewTable("HELD", AllKinds(), "", {});
        // The lock has to be set before Records, which serializes a copy of the table; a later
        // change would not reach the file. Constant values keep the seed independent of the
        // machine and process that write it.
        t.lock.held = true;
        t.lock.pid = 4242;
        t.lock.started = 0x01D9'0000'0000'0000ull;
        t.lock.lockedAt = 1700000000;
        t.lock.machine = "DEPOT-PC";
        ok &= Save(dir / "lock_held.tps", Records(t, AllKinds(), 1));
    }
    {
        // Put together by hand because Records returns a file with a single table.
        tf::FileImage image;
        for (const char* name : {"FIRST", "SECOND", "THIRD"}) {
            tf::TableImage t = tf::NewTable(name, AllKinds(), "", {});
            vk::tables::MemoryTable rec("X", AllKinds());
            rec.ClearRecord();
            rec.SetLong(2, 7);
            (void)tf::AddRecord(t, rec.Record().data());
            image.tables.push_back(std::move(t));
        }
        ok &= Save(dir / "three_tables.tps", tf::Serialize(image));
    }
    {
        tf::FileImage none;
        ok &= Save(dir / "no_tables.tps", tf::Serialize(none));
    }
    // Edit scripts for the target's generated file (input beginning with 'E').
    ok &= Save(dir / "edit_script_record", {'E', 0x40, 0x01, 0x20, 0x90, 0x01, 0x01});
    ok &= Save(dir / "edit_script_lock", {'E', 0x70, 0x00, 0x01});
    return ok;
}

// Restore journals: one entry beside its target, staged entries with and without an old file, a
// created folder, and a first journal (stage folders, no entries).
bool JournalSeeds(const fs::path& dir) {
    fs::create_directories(dir);
    vkzip::journal::Journal j;
    // The run number appears again in hex in the temporary names below. The journal target traps
    // when a stage's name carries another run than the journal, so change both together.
    j.run = 0x1234abcd;
    j.startedUtc = 1797600300;
    j.entries = {{"a.tps", "~vk1234abcd-1.tmp", "~vk1234abcd-2.tmp", 5, 0x12345678}};
    bool ok = Save(dir / "beside.vkj", vkzip::journal::Encode(j));
    j.folders = {"sub"};
    // Stage folders lie in the target's own folder, hence the "sub/" before the second entry's
    // stage. Its empty third field means there is no old file, a case the target's check lets
    // through.
    j.entries = {{"jobs.tps", "~vk1234abcd-0.tmp/01/~vk1234abcd-1.tmp",
                  "~vk1234abcd-0.tmp/02/~vk1234abcd-2.tmp", 7, 1},
                 {"sub/new.tps", "sub/~vk1234abcd-0.tmp/03/~vk1234abcd-3.tmp", "", 0, 0}};
    j.stages = {"~vk1234abcd-0.tmp", "sub/~vk1234abcd-0.tmp"};
    ok &= Save(dir / "staged.vkj", vkzip::journal::Encode(j));
    // Run, folders and stages stay from the journal before; only the entries go.
    j.entries.clear();
    ok &= Save(dir / "first.vkj", vkzip::journal::Encode(j));
    j = {};
    ok &= Save(dir / "empty.vkj", vkzip::journal::Encode(j));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: vk_fuzz_seeds <folder>  (writes <folder>/zipreader_fuzz, tablefile_fuzz, "
                     "journal_fuzz)\n");
        return 2;
    }
    fs::path root = argv[1];
    // Here `&&` does stop early: when one group fails, the folders after it are not written.
    bool ok = ZipSeeds(root / "zipreader_fuzz") && TableSeeds(root / "tablefile_fuzz") &&
              JournalSeeds(root / "journal_fuzz");
    if (!ok) std::fprintf(stderr, "vk_fuzz_seeds: a seed could not be written\n");
    return ok ? 0 : 1;
}
