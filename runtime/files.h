// Folder listings and the directory-list record.
#pragma once
#include <cstdint>
#include <string>

namespace vk {

// One entry of a folder listing.
struct FFRecord {
    std::string FILENAME;       // long name, without folder (256)
    std::string FILESHORTNAME;  // 8.3 name (13)
    std::int32_t FILEDATE = 0;  // day number
    std::int32_t FILETIME = 0;  // hundredths after midnight, plus one
    std::int32_t FILESIZE = 0;
    std::uint8_t FILEATTRIB = 0;
};

// Attribute bits of FFRecord::FILEATTRIB and of listing masks.
enum FileAttrib : std::uint8_t {
    ff_READONLY = 0x01,
    ff_HIDDEN = 0x02,
    ff_SYSTEM = 0x04,
    ff_DIRECTORY = 0x10,
    ff_ARCHIVE = 0x20,
};

}  // namespace vk
