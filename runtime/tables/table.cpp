/*
 * Lays out records as packed bytes described by a list of fields, and converts between those bytes
 * and numbers or text. The layout is never stored: offsets are added up from the field sizes on
 * each call, so the field list must not change once a buffer exists. The outcome of the last
 * operation is kept in one place shared by every table, so it has to be read before another
 * operation replaces it.
 */
#include "runtime/tables/table.h"

#include <cstring>

namespace vk::tables {

// Fields follow each other without alignment gaps, which is why numbers are read and written byte
// by byte.
std::size_t TableDef::RecordSize() const {
    std::size_t size = 0;
    for (const FieldDef& f : fields) size += f.size;
    return size;
}

// Sums the sizes of the fields before this one: sizes 4, 2 and 20 put field 2 at 6. A number past
// the end gives the whole record size, a negative one 0.
std::size_t TableDef::Offset(int field) const {
    std::size_t offset = 0;
    for (int i = 0; i < field && i < static_cast<int>(fields.size()); ++i) offset += fields[i].size;
    return offset;
}

namespace {

struct LastError {
    int code = ERR_None;
    std::string driverCode;
    std::string driverText;
};

LastError& Last() {
    static LastError last;
    return last;
}

}  // namespace

int ErrorCode() {
    return Last().code;
}

// Test the code rather than the text, as the wording does not follow the constants' names: 33
// gives "Record Not Available" and 35 "Record Not Found".
std::string ErrorText() {
    switch (Last().code) {
        case ERR_None:
            return "";
        case ERR_NotFound:
            return "File Not Found";
        case ERR_PathNotFound:
            return "Path Not Found";
        case ERR_TooManyOpen:
            return "Too Many Open Files";
        case ERR_AccessDenied:
            return "Access Denied";
        case ERR_Locked:
            return "File Is Already Locked";
        case ERR_EndOfTable:
            return "Record Not Available";
        case ERR_RecordNotAvailable:
            return "Record Not Found";
        case ERR_NotOpen:
            return "File Not Open";
        case ERR_DuplicateKey:
            return "Creates Duplicate Key";
        case ERR_BadKeyFile:
            return "Invalid Key File";
        case ERR_InvalidFile:
            return "Invalid Record Declaration";
        case ERR_AlreadyOpen:
            return "File Already Open";
        // A general text only; the driver's own message comes from DriverErrorText.
        case ERR_Driver:
            return "File System Error";
        default:
            return "Unknown Error";
    }
}

std::string DriverErrorCode() {
    return Last().driverCode;
}
std::string DriverErrorText() {
    return Last().driverText;
}

// Replaces all three values together, so a call with just a code also clears the driver details of
// an earlier failure.
void SetLastError(int code, std::string_view driverCode, std::string_view driverText) {
    LastError& last = Last();
    last.code = code;
    last.driverCode = driverCode;
    last.driverText = driverText;
}

// "DATA\Diary.wld\!DIARY" gives file "DATA\Diary.wld" and table "DIARY". The first "\!" divides
// the name, and trailing blanks are dropped from the table part only.
void SplitTableName(std::string_view name, std::string& file, std::string& table) {
    const std::size_t bang = name.find("\\!");
    if (bang == std::string_view::npos) {
        file = std::string(name);
        table.clear();
        return;
    }
    file = std::string(name.substr(0, bang));
    table = std::string(name.substr(bang + 2));
    while (!table.empty() && table.back() == ' ') table.pop_back();
}

Table::Table(std::string name, TableDef def) : name_(std::move(name)), def_(std::move(def)) {
    // Sized from def_, because the parameter def has already been moved from.
    record_.resize(def_.RecordSize());
    ClearRecord();
}

Table::~Table() = default;

// Numbers become zero and texts blanks, not zero bytes, so that an empty text equals one set by
// SetString with an empty value.
void Table::ClearRecord() {
    record_.assign(def_.RecordSize(), 0);
    std::size_t offset = 0;
    for (const FieldDef& f : def_.fields) {
        if (f.type == FieldType::String) std::memset(record_.data() + offset, ' ', f.size);
        offset += f.size;
    }
}

// A field number out of range and a String field both give 0, which cannot be told from a stored
// zero.
std::int32_t Table::GetLong(int field) const {
    if (field < 0 || field >= static_cast<int>(def_.fields.size())) return 0;
    const FieldDef& f = def_.fields[field];
    const std::uint8_t* p = record_.data() + def_.Offset(field);
    switch (f.type) {
        case FieldType::Byte:
            return p[0];
        case FieldType::Short:
            // The cast carries the sign: bytes FF FF give -1, not 65535.
            return static_cast<std::int16_t>(p[0] | (p[1] << 8));
        case FieldType::Long:
        case FieldType::Date:
        case FieldType::Time:
            return static_cast<std::int32_t>(
                static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
        case FieldType::String:
            return 0;
    }
    return 0;
}

// Values too large for the field lose their high bytes without an error: 300 in a Byte is stored
// as 44, 70000 in a Short as 4464. String fields are left alone.
void Table::SetLong(int field, std::int32_t value) {
    if (field < 0 || field >= static_cast<int>(def_.fields.size())) return;
    const FieldDef& f = def_.fields[field];
    std::uint8_t* p = record_.data() + def_.Offset(field);
    const auto u = static_cast<std::uint32_t>(value);
    switch (f.type) {
        case FieldType::Byte:
            p[0] = static_cast<std::uint8_t>(u);
            break;
        case FieldType::Short:
            p[0] = static_cast<std::uint8_t>(u);
            p[1] = static_cast<std::uint8_t>(u >> 8);
            break;
        case FieldType::Long:
        case FieldType::Date:
        case FieldType::Time:
            for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
            break;
        case FieldType::String:
            break;
    }
}

// A text comes back at its full declared length with its trailing blanks; a number comes back as
// decimal digits.
std::string Table::GetString(int field) const {
    if (field < 0 || field >= static_cast<int>(def_.fields.size())) return {};
    const FieldDef& f = def_.fields[field];
    if (f.type != FieldType::String) return std::to_string(GetLong(field));
    const char* p = reinterpret_cast<const char*>(record_.data() + def_.Offset(field));
    return std::string(p, f.size);
}

// Cuts a longer value to the field's size and pads a shorter one, so "abc" in a 5-byte field is
// followed by two blanks. Number fields are not changed.
void Table::SetString(int field, std::string_view value) {
    if (field < 0 || field >= static_cast<int>(def_.fields.size())) return;
    const FieldDef& f = def_.fields[field];
    if (f.type != FieldType::String) return;
    std::uint8_t* p = record_.data() + def_.Offset(field);
    const std::size_t n = value.size() < f.size ? value.size() : f.size;
    std::memcpy(p, value.data(), n);
    std::memset(p + n, ' ', f.size - n);
}

}  // namespace vk::tables
