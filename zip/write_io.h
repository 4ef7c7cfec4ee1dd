// The file operations of the zip writer and its verifier, one implementation per platform.
// Paths are UTF-8 on every platform; the Win32 side converts them for the wide-character calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vkzip::io {

struct FileInfo {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // seconds since 1970-01-01 UTC
};

// A source file opened for reading with sharing that lets other programs keep it open and even write it.
class InFile {
  public:
    virtual ~InFile() = default;
    // Reads up to `n` bytes at `offset`; `got` is what was read (less only at the end of the file).
    [[nodiscard]] virtual bool ReadAt(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) = 0;
    [[nodiscard]] virtual bool Info(FileInfo& info) = 0;
};
// Null on failure; `result` then holds the zip result code.
std::unique_ptr<InFile> OpenRead(const std::string& path, int& result);

// A newly created file (never an existing one).
class OutFile {
  public:
    virtual ~OutFile() = default;
    [[nodiscard]] virtual int Write(const void* data, std::size_t n) = 0;  // zip result code
    [[nodiscard]] virtual int WriteAt(std::uint64_t offset, const void* data, std::size_t n) = 0;
    [[nodiscard]] virtual int Flush() = 0;  // to the disk, not just the system's cache
    [[nodiscard]] virtual int Close() = 0;
};
std::unique_ptr<OutFile> CreateNew(const std::string& path, int& result);

// Plain files (no folders, links to folders or devices) of `folder` ("" = the current folder).
[[nodiscard]] bool ListFiles(const std::string& folder, std::vector<std::string>& names);
[[nodiscard]] bool Exists(const std::string& path);
[[nodiscard]] bool IsFolder(const std::string& path);
bool Remove(const std::string& path);
// Gives `from` the name `to`; fails (VKZ_ERR_RENAME) when something already has that name.
[[nodiscard]] int RenameNoReplace(const std::string& from, const std::string& to);

// Processors this process may run on (its affinity), at least 1.
unsigned UsableProcessors();

struct LocalTime {
    int year, month, day, hour, minute, second;
};
[[nodiscard]] bool ToLocalTime(std::int64_t unixTime, LocalTime& out);

}  // namespace vkzip::io
