// The restore journal: what an extraction is about to rename, written and flushed into the
// destination before the first rename, so that whatever moment the process dies, the next start
// (or the next extraction into that folder) finds the folder's files either all old or all new.
//
// An entry stands for one target: the new file under its temporary name, and, when the target
// existed, the second name its old file takes before the new one takes its name. Renames are atomic,
// so at each moment an entry's state can be read from which of the three names exist:
//   new temporary present            the new file has not taken its name; the target is old (or absent)
//   new temporary gone               the target is the new file
//   second name present              the old file is there (under the second name)
// Recovery completes the restore when every new file is present and matches the journal (size and
// CRC-32), under its temporary name or already under its own; otherwise it puts every old file back
// and removes what the restore added. Either way the journal goes last.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vkzip::journal {

// In the destination folder; neither the backup run (*.tps, *.wld) nor the backup list (*.zip) takes it.
inline constexpr char kFileName[] = "~vkrestore.vkj";

struct Entry {
    std::string target;  // relative to the destination, '/' separators, UTF-8
    std::string fresh;   // the new file's temporary name, relative likewise
    std::string old;     // the old file's second name; empty when the target did not exist
    std::uint64_t size = 0;
    std::uint32_t crc = 0;  // CRC-32 of the new file
};

// A run writes its journal twice. Before it makes its first folder or temporary file: the folders
// it will create and its stage folders, with no entries, so that a run killed while it writes the
// new files (the longest part) leaves nothing behind after recovery. Then, once every new file is
// on disk, the whole journal takes the first one's place in one step before the first rename.
struct Journal {
    std::uint32_t run = 0;             // the run whose lock shows it is alive (zip/temporary.h)
    std::int64_t startedUtc = 0;       // seconds since 1970
    std::vector<std::string> folders;  // folders the extraction creates, parents first
    std::vector<std::string> stages;   // its stage folders "<folder>/~vkR-0.tmp", relative likewise
    std::vector<Entry> entries;        // none: nothing has been renamed yet
    bool putBack = false;              // the run failed and could not put every file back: recovery
                                       // only puts back, never completes
};

std::vector<std::uint8_t> Encode(const Journal& journal);
// False for anything but a whole, undamaged journal whose names all stay inside the destination
// and whose temporary names are ours (a planted journal can do no more than our own could).
bool Parse(std::span<const std::uint8_t> bytes, Journal& journal);

struct RecoveryReport {
    bool found = false;      // a journal was there
    bool busy = false;       // ... and a live run holds it: left alone
    bool forward = false;    // the restore was completed (else: put back)
    bool damaged = false;    // the journal could not be read: nothing had been renamed yet
    bool unchanged = false;  // nothing had been renamed yet (a damaged or a first journal)
    std::int64_t startedUtc = 0;
    std::size_t files = 0;     // entries of the journal
    std::size_t problems = 0;  // files that could not be brought to the chosen side
    std::string stuck;         // when a step failed: the first file it failed on (relative, '/')
};

// Finds a journal in `destination` and completes it: forward when every new file is there and
// whole, and when a step forward fails (a name the volume refuses), backward to the old files,
// which are always kept until the new set stands. A zip result code: VKZ_OK also when there was
// none; VKZ_ERR_BUSY when a live run holds it; VKZ_ERR_RECOVER when a step failed both ways (a
// file held by another program: the journal is then kept, so that a later start tries again).
[[nodiscard]] int Recover(const std::string& destination, RecoveryReport& report);

// Completes an in-memory journal now, the way Recover would (the extractor's own undo after a
// failure, and Recover's work). `forwardAllowed` false always puts the old files back. A journal
// without entries only has its stage folders and created folders removed.
[[nodiscard]] int Complete(const std::string& destination, const Journal& journal, bool forwardAllowed,
                           RecoveryReport& report);

}  // namespace vkzip::journal
