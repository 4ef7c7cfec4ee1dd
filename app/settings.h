// The program's settings: the section "Copy Data Files" of the settings file (GLO.INIFILE). Every key
// of the section is read and written here and nowhere else.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/datetime.h"

namespace vk {

enum class ZipEncryption { Aes256, ZipCrypto };

namespace settings {

inline constexpr const char* kSection = "Copy Data Files";
inline constexpr std::size_t kFolderMax = 255;
inline constexpr std::size_t kMomentMax = 20;

// "Backups" under the current folder (long form).
std::string DefaultBackupFolder();
// "Folder": the backup folder, at most kFolderMax characters. Missing or blank, it is the default
// folder: a blank folder would put the archives and their listing at the root of the current drive
// (AddBackslash of a blank path is "\").
std::string BackupFolder();
// Writes "Folder" (without trailing blanks). False when the settings file could not be written.
[[nodiscard]] bool SetBackupFolder(std::string_view folder);

// "Date" and "Time": the moment of the latest backup attempt, as written (blank when none), at most
// kMomentMax characters each.
std::string LastBackupDate();
std::string LastBackupTime();
// Writes "Time" (format T01), then "Date" (format D06). False when either could not be written.
// First, once, RecordVerifiedKeys.
[[nodiscard]] bool SetLastBackup(Date date, Time time);

// "VerifiedDate" and "VerifiedTime": the moment of the latest run that wrote and verified its archive,
// at most kMomentMax characters each; blank when there has been none.
//
// A settings file written before they were recorded has neither key (not even blank) and has "Date"
// and "Time", the last backup of that version: the moment the line shows, and what RecordVerifiedKeys
// copies into them. Every file this version writes has both keys, blank until a verified backup, so a
// new installation's failed runs never pass for a backup.
bool VerifiedKeysRecorded();
std::string VerifiedBackupDate();
std::string VerifiedBackupTime();
// The one-time migration, before a run writes anything of its moment: when neither verified key is
// there, writes them with "Date" and "Time" as they are (blank in a new installation). False when a
// key could not be written.
[[nodiscard]] bool RecordVerifiedKeys();
// Writes "VerifiedTime" (format T01), then "VerifiedDate" (format D06). False when either could not be
// written.
[[nodiscard]] bool SetVerifiedBackup(Date date, Time time);

// "CopyTo": the folder every set is copied into after it is written (a drive, a share, a synced
// folder), at most kFolderMax characters, as written; blank (or absent) when no copy is made.
std::string CopyFolder();
// "CopiedDate" and "CopiedTime": the moment of the latest copy that was verified in the copy folder,
// as written (blank when none), at most kMomentMax characters each.
std::string CopiedDate();
std::string CopiedTime();
// Writes "CopiedTime" (format T01), then "CopiedDate" (format D06). False when either could not be
// written.
[[nodiscard]] bool SetCopied(Date date, Time time);

// "Encryption": "AES256" (also absent or blank) or "ZipCrypto", without regard to case, blanks round
// it allowed. Empty for any other value ("Blowfish"): the archives are then protected with AES-256, and
// the program says so at start. `raw` receives the value as written, for the message.
std::optional<ZipEncryption> EncryptionSetting(std::string* raw = nullptr);
// The encryption the archives get: EncryptionSetting, AES-256 for a value not understood.
ZipEncryption Encryption();

inline constexpr int kKeepMax = 9999;
// "Keep": how many backup sets a run keeps in the backup folder; 0 (or absent, or blank) keeps them
// all. Empty when the value is not a whole number from 0 to kKeepMax ("-1", "abc", "3x"): a run then
// removes nothing. `raw` receives the value as written, for the message.
std::optional<int> KeepSets(std::string* raw = nullptr);

inline constexpr int kRemindDaysDefault = 7;
inline constexpr int kRemindDaysMax = 9999;
// "RemindDays": after how many days without a backup the main window reminds; 0 turns the reminder
// off, absent or blank is kRemindDaysDefault. Empty when the value is not a whole number from 0 to
// kRemindDaysMax ("-1", "abc", "99999"). `raw` receives the value as written, for the message.
std::optional<int> RemindDays(std::string* raw = nullptr);

}  // namespace settings
}  // namespace vk
