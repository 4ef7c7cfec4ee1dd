// The zip layer's seam to the file system: POSIX natively (fileio_posix.cpp), Win32 on Windows
// (fileio_win32.cpp, ANSI paths). Paths use the platform's separators; both accept '/'.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vkzip::fileio {

class File {
  public:
    // Opens an existing file for reading.
    static std::unique_ptr<File> OpenRead(const std::string& path);
    // Creates a new file for writing; fails when the path already exists (nothing is overwritten).
    static std::unique_ptr<File> CreateNew(const std::string& path);

    virtual ~File() = default;  // closes the file
    virtual std::uint64_t Size() = 0;
    // Reads up to `n` bytes at `offset`; returns the count read (less only at the end), -1 on error.
    virtual std::int64_t ReadAt(std::uint64_t offset, void* buf, std::size_t n) = 0;
    // Appends `n` bytes at the current write position.
    virtual bool Write(const void* buf, std::size_t n) = 0;
    // True when the last failed Write failed for lack of space.
    virtual bool DiskFull() const = 0;
    // Sets the time of last change, in seconds since 1970 (UTC).
    virtual bool SetModified(std::int64_t utcSeconds) = 0;
    // Writes buffered data through to the disk.
    virtual bool Flush() = 0;
    // Closes now; false when the close reported an error (data possibly not written).
    virtual bool Close() = 0;
};

enum class PathKind { Missing, File, Folder, Link, Other };

// What is at `path`, without following a final symbolic link or junction.
PathKind Kind(const std::string& path);
// Creates one folder; true when it exists afterwards as a folder.
bool MakeFolder(const std::string& path);
// Removes a file; true when it is gone.
bool RemoveFile(const std::string& path);
// Removes an empty folder.
bool RemoveFolder(const std::string& path);
// Moves `from` onto `to` in one step, replacing `to` when it exists, written through to disk.
bool ReplaceWith(const std::string& from, const std::string& to);
// Writes the named (closed) files through to the disk, several at a time where that helps.
bool FlushFiles(const std::vector<std::string>& paths);
// Makes the names in a folder (renames, new files) durable; Windows does this in ReplaceWith.
bool SyncFolder(const std::string& path);
// False when another program holds the existing file `path` so that it cannot be replaced now.
bool CanReplace(const std::string& path);
// Makes `copy` a second name (or a copy) of the existing file `path`; `copy` must not exist.
bool KeepCopy(const std::string& path, const std::string& copy);
// A name for a temporary file beside `path` that does not exist now.
std::string TemporaryNameBeside(const std::string& path, const char* tag);
// A local date and time (as in a DOS time stamp) in seconds since 1970 (UTC).
bool LocalTimeToUtc(int year, int month, int day, int hour, int minute, int second, std::int64_t& utc);
// The platform's separator.
char Separator();
// Turns a member name (UTF-8 when `utf8`, else as stored) into the bytes of a native path
// component string; false when the name cannot be represented exactly on this platform.
bool NativeName(const std::string& name, bool utf8, std::string& out);

}  // namespace vkzip::fileio
