// Names as Windows' file systems compare them: without regard to case, by the simple upper-case
// mapping of each UTF-16 unit, and never by linguistic rules ("ß" is not "SS", the final sigma "ς"
// is not "Σ", the dotless "ı" is not "I").
#pragma once
#include <string>
#include <string_view>

namespace vkzip {

// `utf8` with every letter of the table (ASCII, Latin-1, Latin Extended-A and -B, IPA, Greek and
// Coptic, Cyrillic and its supplement) in upper case as the file system maps it; other characters,
// and bytes that are not UTF-8, stay as they are. What the POSIX build compares names with; on
// Windows files::FoldName asks the system, and a test checks that the two agree on the table.
std::string FoldByTable(std::string_view utf8);

}  // namespace vkzip
