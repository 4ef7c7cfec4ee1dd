// The runtime's Win32 services other than windows and tables.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files.h"

namespace vk {

// Command line: parameters written name=value (value in quotes when it holds blanks). The value of
// the first parameter of that name, names compared without regard to case; blank when absent.
std::string Command(std::string_view name);
// True when the command line names the parameter, with a value, a blank value ("Log=") or none at
// all (a bare "Backup"): a caller can tell a blank value from an absent parameter.
[[nodiscard]] bool HasCommand(std::string_view name);
std::string ExecutablePath();  // full path of the running executable, long form
// Tests: the command line that Command() parses from now on, its parameters without the program's
// name ("Password=x CHAIN=y.exe"); an empty view = the process's own again.
void SetCommandLineForTest(std::string_view commandLine);
// The parameters Command() parses: the test's, or the process's command line after the program name.
std::string CommandLineParameters();

// Profiles, through the Windows profile API: a file named without a folder lives in the Windows folder.
std::string GetIni(std::string_view section, std::string_view key, std::string_view def,
                   std::string_view file);
// A settings file that does not exist yet is made first in UTF-16LE with its byte-order mark, so
// that the profile calls keep it in UTF-16 and values outside the ANSI code page (folders) survive.
[[nodiscard]] bool PutIni(std::string_view section, std::string_view key, std::string_view value,
                          std::string_view file);
// Where the profile calls keep `file`: a name that is not a full path lies in the Windows folder (as
// the process sees it: a virtualised process may be given its own copy there).
std::string IniFilePath(std::string_view file);
// How the settings file begins. The profile calls read ANSI and UTF-16LE with its mark; a UTF-8 mark
// (Notepad saves UTF-8 with or without one) is read as ANSI, and spoils the first section's name.
enum class IniEncoding { Missing, Unreadable, Plain, Utf16, Utf8Mark };
IniEncoding IniFileEncoding(std::string_view file);
// Makes `file` (see IniFilePath) as an empty UTF-16LE file with its mark; false when it exists or
// cannot be made.
bool CreateUnicodeIniFile(std::string_view file);

// Environment variables; blank when absent.
std::string GetEnv(std::string_view name);
[[nodiscard]] bool SetEnv(std::string_view name, std::string_view value);  // empty value removes it

// Files and folders. Directory appends one FFRecord per entry matching `pattern` (folder part
// allowed); mask 0 lists plain files only, ff_DIRECTORY adds sub-folders ("." and ".." never).
void Directory(std::vector<FFRecord>& list, std::string_view pattern, std::uint8_t attribMask);
// Copies a file to a file, or into a folder when `target` is an existing folder or ends in '\'.
// The source is read with full sharing, so another program may keep it open. The copy is not flushed
// (a working copy); an existing target is replaced only by a finished one. False on failure.
[[nodiscard]] bool CopyFileTo(std::string_view source, std::string_view target);
[[nodiscard]] bool RemoveFile(std::string_view path);
[[nodiscard]] bool Exists(std::string_view path);
[[nodiscard]] bool IsFolder(std::string_view path);
[[nodiscard]] bool MakeFolder(std::string_view path);  // one level
// True when another program holds the file open, so that it cannot be replaced now.
[[nodiscard]] bool HeldOpen(std::string_view path);
[[nodiscard]] bool SetPath(std::string_view folder);  // current folder
std::string Path();                                   // current folder, without a trailing '\' unless a root
// Long and short forms; of the current folder when `path` is empty. The input unchanged when the
// path does not exist.
std::string LongPath(std::string_view path = {});
std::string ShortPath(std::string_view path = {});
// Win32 error text of a code (FormatMessage), without trailing line breaks or full stop.
std::string SystemErrorText(unsigned long code);

// Program control.
// Today and now from the local clock (day number and time value; runtime/datetime.h).
std::int32_t Today();
std::int32_t Clock();
// Today and now read from one reading of the clock, so that a date and time taken together around
// midnight belong to the same moment.
void Now(std::int32_t& date, std::int32_t& time);

}  // namespace vk
