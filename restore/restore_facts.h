// The facts the comparison of a restore takes (restore/restore_compare.h): an archive's data members
// from its central directory, the data folder's files from its listing. No data is extracted.
#pragma once
#include <string>
#include <vector>

#include "restore/restore_compare.h"

namespace vk {

// The members under "DATA/" of the archive at `path`, names relative to the data folder with '\'
// separators; times from the "UT" extra field when present, else the DOS time taken as local time.
// False when the archive cannot be read.
bool ArchiveDataFacts(const std::string& path, std::vector<FileFacts>& members);

// Every file below `folder`, names relative to it with '\' separators.
std::vector<FileFacts> FolderFacts(const std::string& folder);

// The comparison's sentence for the restore's warning ("12 of the 341 files were changed ..."); blank
// when the archive cannot be read.
std::string RestoreChangesText(const std::string& archivePath, const std::string& dataFolder);

}  // namespace vk
