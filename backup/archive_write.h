// Writing the staging folder into one archive of the backup folder, and recording the attempt in the
// settings: the steps the progress window and the run without a window share.
#pragma once
#include <string>
#include <string_view>

#include "base/secret.h"

namespace vk {

// The longest archive path the write call takes: a path cut to fit would name another file.
inline constexpr std::size_t kZipPathMax = 254;

// "<destination>\<archive name>".
std::string ArchivePath(std::string_view destination, std::string_view archiveName);
// Gives the zip calls the password's archive form and the Encryption setting; the write options
// (verify, plus protect when there is a password).
int ApplyPassword(const base::SecretText& archivePassword);
// The write call for `zipPath` with `options`; VKZ_ERR_CREATE without the call when the path is too
// long. The calls' settings are reset afterwards.
int ExecuteWrite(const std::string& zipPath, int options);
// "Folder", then the moment of the attempt ("Date", "Time"), also after a failed write; the same moment
// as the last verified backup ("VerifiedDate", "VerifiedTime") only when `verified` (the write call
// wrote and verified the archive), else those stay as they were. False when the settings file could not
// be written (a standard user without file virtualisation cannot write the Windows folder); the words
// for that are RecordProblem() until the next RecordRun.
bool RecordRun(std::string_view destination, bool verified);
// Empty after a RecordRun that wrote everything, else what the progress line and the log say.
std::string RecordProblem();

// The whole write without a window: reset, include `fileSpec` (relative to the current folder, the
// staging folder), password, write. The members written, or a negative zip result code (a refused
// include specification gives VKZ_ERR_ARGUMENT); `ran` tells whether the write call ran (the backup
// run then records the attempt).
int WriteArchiveQuietly(std::string_view password, std::string_view destination, std::string_view archiveName,
                        std::string_view fileSpec, bool& ran);

}  // namespace vk
