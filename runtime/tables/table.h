// Tables: a record buffer, declared fields and keys, and the operations the program uses, with the
// error code and text of the last operation. Drivers: the file driver (runtime/win32/file_table.*,
// format in runtime/tables/tablefile.*) and the memory driver (memory_table.*).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vk::tables {

enum class FieldType : std::uint8_t { Byte = 1, Short = 2, Long = 3, String = 4, Date = 5, Time = 6 };

struct FieldDef {
    const char* name;
    FieldType type;
    std::uint16_t size;  // bytes: 1, 2, 4, or the string's length
};

struct KeyPart {
    int field;  // 0-based index into the fields
    bool descending = false;
};

struct KeyDef {
    const char* name;
    std::vector<KeyPart> parts;
    bool duplicates = true;
    bool nocase = false;
};

struct TableDef {
    std::vector<FieldDef> fields;
    std::vector<KeyDef> keys;
    std::size_t RecordSize() const;
    std::size_t Offset(int field) const;
};

// Error codes of the last table operation.
enum ErrorCode : int {
    ERR_None = 0,
    ERR_NotFound = 2,
    ERR_PathNotFound = 3,
    ERR_TooManyOpen = 4,
    ERR_AccessDenied = 5,
    ERR_Locked = 32,
    ERR_EndOfTable = 33,          // no further record in the direction read
    ERR_RecordNotAvailable = 35,  // a position whose record is gone; no current record
    ERR_NotOpen = 37,
    ERR_DuplicateKey = 40,
    ERR_BadKeyFile = 46,
    ERR_InvalidFile = 47,
    ERR_AlreadyOpen = 52,
    ERR_Driver = 90,  // the driver's own code and text
};

// Open modes: access in the low nibble, sharing in the high one.
constexpr int kOpenReadWriteDenyNone = 0x42;
constexpr int kOpenReadWriteDenyAll = 0x12;

// Last operation's outcome, for every table (one thread).
int ErrorCode();
std::string ErrorText();        // the platform's text for ErrorCode()
std::string DriverErrorCode();  // with ERR_Driver
std::string DriverErrorText();
void SetLastError(int code, std::string_view driverCode = {}, std::string_view driverText = {});

class Table {
  public:
    Table(std::string name, TableDef def);
    virtual ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& Name() const { return name_; }  // the name it is opened under
    const TableDef& Def() const { return def_; }

    // Each sets the last error (ERR_None on success).
    virtual void Open(int mode = kOpenReadWriteDenyNone) = 0;
    virtual void Create() = 0;
    virtual void Close() = 0;
    virtual void BuildKeys() = 0;
    virtual std::string Send(std::string_view driverString) = 0;
    virtual bool IsOpen() const = 0;

    // Open requests of the program not yet closed (kept by the callers that share the table).
    int& UseCount() { return useCount_; }

    // Record buffer access.
    std::vector<std::uint8_t>& Record() { return record_; }
    const std::vector<std::uint8_t>& Record() const { return record_; }
    void ClearRecord();
    std::int32_t GetLong(int field) const;  // Byte, Short, Long, Date, Time
    void SetLong(int field, std::int32_t value);
    std::string GetString(int field) const;  // blank-padded as stored
    void SetString(int field, std::string_view value);

  protected:
    std::string name_;
    TableDef def_;
    std::vector<std::uint8_t> record_;
    int useCount_ = 0;
};

// The file part and the table part of a name written "file\!TABLE" (no "\!": the table part is
// empty and the file holds one unnamed table).
void SplitTableName(std::string_view name, std::string& file, std::string& table);

}  // namespace vk::tables
