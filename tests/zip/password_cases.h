// Passwords of every kind of script, each with a look-alike of the same shape that must not open what
// it protects.
#pragma once

namespace vkzip::test {

struct PasswordCase {
    const char* label;
    const char* typed;
    const char* other;
    bool inCodePage;  // every character has a form in Windows-1252
};

inline constexpr PasswordCase kPasswordCases[] = {
    {"ASCII", "Sesame 42", "Sesame 43", true},
    {"code page letters",
     "Caf\xC3\xA9"
     "2026",
     "Caf\xC3\xA8"
     "2026",
     true},
    {"Cyrillic",
     "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
     "123",
     "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5"
     "123",
     false},
    {"Greek",
     "\xCE\xBA\xCF\x89\xCE\xB4\xCE\xB9\xCE\xBA\xCF\x8C\xCF\x82"
     "7",
     "\xCE\xBC\xCF\x85\xCF\x83\xCF\x84\xCE\xB9\xCE\xBA\xCF\x8C"
     "7",
     false},
    {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x91\xE3\x82\xB9",
     "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAF\x86\xE7\xA0\x81\xE5\xAD\x97", false},
    {"emoji",
     "\xF0\x9F\x93\xA6"
     "boxes",
     "\xF0\x9F\x93\xAB"
     "boxes",
     false},
    // 64 characters, more than 64 bytes: kept whole (7-Zip takes at most 99 bytes of an AES password).
    {"64 characters with Cyrillic letters",
     "BackupBackupBackupBackupBackupBackupBackupBackup\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0"
     "\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6",
     "BackupBackupBackupBackupBackupBackupBackupBackup\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0"
     "\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB7",
     false},
    {"64 characters with code page letters",
     "BackupBackupBackupBackupBackupBackupBackupBackupBackupBa\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
     "\xA9\xC3\xA9\xC3\xA9",
     "BackupBackupBackupBackupBackupBackupBackupBackupBackupBa\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
     "\xA9\xC3\xA9\xC3\xA8",
     true},
};

}  // namespace vkzip::test
