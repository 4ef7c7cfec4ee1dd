// A copy of a backup extracted into another folder: the extraction run with another destination, no
// recovery of the data folder and no safety archive, with every check of a restore (the members'
// names, the room, all or nothing). The data folder is never touched.
#pragma once
#include <string>

#include "base/secret.h"

namespace vk {

// The folder a copy of `archiveName` goes into under `parent`: the archive's name without ".zip",
// numbered " (2)", " (3)" ... when a file or folder of that name is there already.
std::string CopyFolderFor(const std::string& parent, const std::string& archiveName);

// True when `folder` is the data folder or lies inside it (names compared as Windows compares them).
bool InsideDataFolder(const std::string& folder, const std::string& dataFolder);

// Makes `folder` and extracts the archive into it, with the restore window's progress display and
// messages; on success says so and opens the folder in Explorer. A folder it made stays only when the
// copy is whole.
bool ExtractCopy(const std::string& archivePath, const std::string& folder, const base::SecretText& password,
                 const std::string& backupFolder);

}  // namespace vk
