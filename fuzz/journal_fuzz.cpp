// libFuzzer target: any bytes as a restore journal. A journal that parses must name only places
// inside the destination and temporary files of ours, and must encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "zip/journal.h"
#include "zip/reader.h"
#include "zip/temporary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vkzip::journal::Journal j;
    if (!vkzip::journal::Parse(std::span(data, size), j)) return 0;
    for (const auto& e : j.entries) {
        const std::size_t slash = e.target.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : e.target.substr(0, slash + 1);
        if (!vkzip::IsSafeRelativeName(e.target) || !vkzip::temporary::IsStagedBeside(e.fresh, folder) ||
            (!e.old.empty() && !vkzip::temporary::IsStagedBeside(e.old, folder)))
            __builtin_trap();
    }
    const std::vector<std::uint8_t> again = vkzip::journal::Encode(j);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
    return 0;
}
