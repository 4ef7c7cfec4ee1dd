// The values a run starts from, made in one place for the main window and for the run without a
// window: the folders (from the current folder at start, the executable and the environment), the
// archive-name prefix, the settings file, the backup folder of the settings and the Password
// parameter. They are kept in GLO (the run's values) and LOC.DESTINATIONFOLDER (the backup folder the
// main window shows and may change).
#pragma once
#include <string>
#include <string_view>

namespace vk {

// Empties GLO and LOC and fills them from the command line, the current folder and the settings
// file; the backup folder is made (one level) when missing, unless `makeBackupFolder` is clear. Shows
// no message. The temporary folder is not among them: MakeTemporaryFolder, when the run comes to need
// it.
void MakeStartupValues(bool makeBackupFolder = true);
// GLO.TEMPPATH from TemporaryFolder(): it stops the program with its message when there is none.
void MakeTemporaryFolder();

// `path` as a full path: a relative one is taken in the folder the program was started in
// (GLO.STARTPATH; the current folder before the start-up values are made), whatever the current
// folder is now; "." and ".." are resolved. A blank path stays blank.
std::string InStartFolder(std::string_view path);
// The same for any folder: `path` taken in `folder` when it is relative.
std::string ResolvedIn(std::string_view folder, std::string_view path);

// The folder the program was started in: long form, ending in '\'.
std::string StartFolder();
// The start folder + "DATA\".
std::string DataFolder();
// Folder of the running executable, ending in '\'; empty when its path holds no '\'.
std::string ProgramFolder();
// The scratch folder from TEMP, TMP or the fallback folder, long form, ending in '\'. Shows the
// "Error creating temporary folder" message and stops the program when none can be had.
std::string TemporaryFolder();
// The backup folder of the settings (missing or blank: the default under the start folder), taken
// in the start folder when relative; created (one level) when missing.
std::string BackupFolder();

// The copy folder of the settings ("CopyTo"), taken in the start folder when relative; blank when no
// copy is to be made. Not created: a missing folder is a drive not plugged in.
std::string CopyFolder();

// Tests: the parent of the fallback scratch folder ("c:\temp" unless set; empty view restores it).
void SetTempFallbackForTest(std::string_view parent);

}  // namespace vk
