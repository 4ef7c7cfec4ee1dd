#include "app/settings.h"

#include "app/state.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"

namespace vk::settings {

namespace {

std::string Read(std::string_view key, std::string_view def) {
    return GetIni(kSection, key, def, GLO.INIFILE);
}

bool Write(std::string_view key, std::string_view value) {
    return PutIni(kSection, key, value, GLO.INIFILE);
}

// A recorded moment's date or time as written, at most kMomentMax characters.
std::string ReadMoment(std::string_view key) {
    return Cut(Clip(Read(key, "")), kMomentMax);
}

// The time (format T01), then the date (format D06). False when either could not be written.
bool WriteMoment(std::string_view dateKey, std::string_view timeKey, Date date, Time time) {
    const bool timeWritten = Write(timeKey, Format(time, "T01"));
    const bool dateWritten = Write(dateKey, Format(date, "D06"));
    return timeWritten && dateWritten;
}

// A whole number from 0 to 9999 as written in the settings file (blanks round it allowed); `blank` when
// there is no value; empty when it is anything else.
std::optional<int> SmallNumber(std::string_view key, int blank, std::string* raw) {
    const std::string value = Clip(LeftTrim(Read(key, "")));
    if (raw) *raw = value;
    if (value.empty()) return blank;
    if (value.size() > 4) return std::nullopt;
    int number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

std::string DefaultBackupFolder() {
    return AddBackslash(Clip(LongPath())) + "Backups";
}

std::string BackupFolder() {
    const std::string def = DefaultBackupFolder();
    std::string folder = Cut(Clip(Read("Folder", def)), kFolderMax);
    if (folder.empty()) folder = Cut(def, kFolderMax);
    return folder;
}

bool SetBackupFolder(std::string_view folder) {
    return Write("Folder", Clip(folder));
}

std::string LastBackupDate() {
    return ReadMoment("Date");
}

std::string LastBackupTime() {
    return ReadMoment("Time");
}

bool VerifiedKeysRecorded() {
    // A value no settings file holds: the key is missing, not blank.
    constexpr std::string_view kMissing = "\x01";
    return Read("VerifiedDate", kMissing) != kMissing || Read("VerifiedTime", kMissing) != kMissing;
}

bool RecordVerifiedKeys() {
    if (VerifiedKeysRecorded()) return true;
    // Time first, as every moment is written.
    const bool timeWritten = Write("VerifiedTime", LastBackupTime());
    const bool dateWritten = Write("VerifiedDate", LastBackupDate());
    return timeWritten && dateWritten;
}

bool SetLastBackup(Date date, Time time) {
    const bool kept = RecordVerifiedKeys();
    return WriteMoment("Date", "Time", date, time) && kept;
}

std::string VerifiedBackupDate() {
    return ReadMoment(VerifiedKeysRecorded() ? "VerifiedDate" : "Date");
}

std::string VerifiedBackupTime() {
    return ReadMoment(VerifiedKeysRecorded() ? "VerifiedTime" : "Time");
}

bool SetVerifiedBackup(Date date, Time time) {
    return WriteMoment("VerifiedDate", "VerifiedTime", date, time);
}

std::optional<ZipEncryption> EncryptionSetting(std::string* raw) {
    const std::string value = Clip(LeftTrim(Read("Encryption", "")));
    if (raw) *raw = value;
    if (value.empty() || EqualsNoCase(value, "AES256")) return ZipEncryption::Aes256;
    if (EqualsNoCase(value, "ZipCrypto")) return ZipEncryption::ZipCrypto;
    return std::nullopt;
}

std::string CopyFolder() {
    return Cut(Clip(LeftTrim(Read("CopyTo", ""))), kFolderMax);
}

std::string CopiedDate() {
    return ReadMoment("CopiedDate");
}

std::string CopiedTime() {
    return ReadMoment("CopiedTime");
}

bool SetCopied(Date date, Time time) {
    return WriteMoment("CopiedDate", "CopiedTime", date, time);
}

ZipEncryption Encryption() {
    return EncryptionSetting().value_or(ZipEncryption::Aes256);
}

std::optional<int> KeepSets(std::string* raw) {
    static_assert(kKeepMax == 9999);
    return SmallNumber("Keep", 0, raw);
}

std::optional<int> RemindDays(std::string* raw) {
    static_assert(kRemindDaysMax == 9999);
    return SmallNumber("RemindDays", kRemindDaysDefault, raw);
}

}  // namespace vk::settings
