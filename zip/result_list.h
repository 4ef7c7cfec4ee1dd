// The result codes of the zip layer, in one list: X(name, value, text, meaning). The enum
// (zip/result.h), ResultText (zip/result.cpp) and the table of docs/zip-result-codes.md come from it
// (a test holds the table to the list). A new code goes at the end of its group with a number of its
// own; a number, once shipped, never changes meaning.
#pragma once

// clang-format off
#define VKZ_RESULT_LIST(X) \
    X(VKZ_OK, 0, "Success", \
      "Success.") \
    X(VKZ_ERR_ARGUMENT, -1, "A setting the operation needs is missing or invalid", \
      "A call was made without a setting it needs, or with an argument outside its range (for " \
      "example `LSUZ_EXECUTE` before `LSUZ_ZIPNAME`, or with an action other than 1–3).") \
    X(VKZ_ERR_NO_FILES, -2, "No file matched the file specification", \
      "The include specification of a write matched no file.") \
    X(VKZ_ERR_OPEN_SOURCE, -3, "A file to be archived could not be opened (missing or in use)", \
      "A file to be archived could not be opened (missing, or in use).") \
    X(VKZ_ERR_READ, -4, "Reading a file failed", \
      "Reading a file (a source file, or the archive) failed.") \
    X(VKZ_ERR_CREATE, -5, "The archive or a temporary file could not be created", \
      "The archive, or a temporary file, could not be created.") \
    X(VKZ_ERR_WRITE, -6, "Writing the archive failed", \
      "Writing the archive failed.") \
    X(VKZ_ERR_DISK_FULL, -7, "The disk is full", \
      "The disk is full (writing an archive, or a restored file).") \
    X(VKZ_ERR_RENAME, -8, "The finished archive could not be given its name", \
      "The finished archive could not be given its name.") \
    X(VKZ_ERR_VERIFY, -9, "The written archive did not read back correctly", \
      "The written archive did not read back correctly.") \
    X(VKZ_ERR_CRYPTO, -10, "The system's encryption services failed", \
      "The platform's crypto (CNG, OpenSSL) failed.") \
    X(VKZ_ERR_MEMORY, -11, "Not enough memory", \
      "Not enough memory.") \
    X(VKZ_ERR_COMPRESS, -12, "Compression failed", \
      "Compression failed.") \
    X(VKZ_ERR_PASSWORD_CODE_PAGE, -13, \
      "The password has characters that ZipCrypto protection cannot hold: protect the backups with " \
      "AES-256 (Encryption=AES256)", \
      "A ZipCrypto password is made of the ANSI code page's bytes, and a character of this password " \
      "has none (Cyrillic or Greek letters on a Western system, an emoji). Nothing is written: a " \
      "stand-in such as `?` would let other passwords open the archive. AES-256 takes every " \
      "character.") \
    X(VKZ_ERR_OPEN_ARCHIVE, -20, "The archive could not be opened", \
      "The archive could not be opened (missing, not a file, no access).") \
    X(VKZ_ERR_NOT_ZIP, -21, "The file is not a zip archive", \
      "No end record: not a zip file, or one cut short.") \
    X(VKZ_ERR_CORRUPT, -22, "The archive is damaged", \
      "Directory or headers inconsistent; the reason names the record or member, the field, and what " \
      "each side gives (\"The member \"a.txt\" is damaged: its local header gives the CRC-32 " \
      "0x12345678, the directory 0x9ABCDEF0\"). End records that disagree (ZIP64 included), an end " \
      "record hidden in the comment, a comment running past the end of the file, a directory that does " \
      "not end where the end record begins (bytes in front whose offsets were not moved along are " \
      "accepted when the directory then ends there and every member agrees), entries that do not fill " \
      "the directory or run past it, a local header missing or disagreeing with its directory entry " \
      "(name, method, flags, CRC, sizes unless a data descriptor follows), a data descriptor that " \
      "disagrees, a member whose data comes out longer or shorter than declared, data after the end of " \
      "a member's deflate stream, a member that its attributes make a folder but that holds data. Bytes " \
      "after the end record are left alone.") \
    X(VKZ_ERR_UNSUPPORTED, -23, "The archive uses a method or feature that is not supported", \
      "A compression method other than store, deflate and Deflate64 (BZip2, LZMA, XZ, Zstandard, " \
      "PPMd, …), strong encryption (of a member, or of the whole directory), patched data, archives on " \
      "several disks. The reason names the member and the method (\"The member \"a.txt\" is " \
      "compressed with LZMA, which VaultKit does not read\").") \
    X(VKZ_ERR_CRC, -24, "A member's data does not match its checksum", \
      "A member's data does not match its CRC-32.") \
    X(VKZ_ERR_PASSWORD_REQUIRED, -25, "The archive is protected by a password", \
      "An encrypted member and no password.") \
    X(VKZ_ERR_WRONG_PASSWORD, -26, "The password is wrong", \
      "The password verifier (AES) or the check byte (traditional encryption) does not match. The " \
      "check byte is one byte: about one wrong password in 256 passes it and then fails as -24 or " \
      "-32.") \
    X(VKZ_ERR_AUTH, -27, "A member failed its authentication check (damaged or altered)", \
      "An AES member's authentication code does not match: damaged or altered data.") \
    X(VKZ_ERR_UNSAFE_NAME, -28, "A name is unsafe (absolute, a drive, a device or outside the folder)", \
      "A member name (or a mapped target) that is empty, absolute, starts with `/` or `\\` (UNC), " \
      "holds a drive letter or any `:`, a `..` or `.` component, an empty component, a component " \
      "ending in a dot or blank, a control character or one of `<>:\"|?*`, or a device name (CON, " \
      "PRN, AUX, NUL, COM0–9, LPT0–9, CONIN$, CONOUT$, CLOCK$, also with an extension), or a name " \
      "that cannot be read exactly (flagged as UTF-8 but not valid UTF-8; on Windows also an " \
      "unflagged name that the DOS code page cannot read), or a name the destination's disk cannot " \
      "hold (a component longer than the volume allows, or a whole path, with the temporary name " \
      "that stands in for the file while it is written, longer than the long form of Windows paths " \
      "or the system's limit). Backslashes in names are read as separators; leading `./` segments " \
      "are dropped and a `./` entry stands for the destination itself.") \
    X(VKZ_ERR_SYMLINK, -29, "The archive holds a symbolic link", \
      "A symbolic link member, judged by the attributes of the system named in \"version made by\": " \
      "for Unix and macOS the mode's type bits, `mode & 0170000`, equal to `0120000` (another type, " \
      "such as a pipe that a writer read from, holds plain bytes and restores as a file; with no type " \
      "bits at all the DOS bits count), for DOS, OS/2, Windows NTFS and VFAT the reparse-point " \
      "attribute (0x400); the attributes of other systems are not read. Or a link already in the " \
      "destination where a target or its folder would go.") \
    X(VKZ_ERR_OVERLAP, -30, "Members of the archive overlap", \
      "Members overlap: two members' ranges (local header, data, data descriptor) share bytes, or a " \
      "member runs into the central directory — how overlapping zip bombs multiply their output.") \
    X(VKZ_ERR_TOO_LARGE, -31, "Sizes exceed the limits", \
      "Sizes beyond the limits below; the reason names the member (or the archive), its claim and " \
      "the limit.") \
    X(VKZ_ERR_DECOMPRESS, -32, "A member's compressed data is invalid", \
      "A member's deflate or Deflate64 data is invalid or cut short.") \
    X(VKZ_ERR_EXTRACT_WRITE, -33, "A restored file could not be written", \
      "A restored file (its temporary file or its folder) could not be written.") \
    X(VKZ_ERR_REPLACE, -34, "A file could not be replaced; the old file was kept", \
      "A target could not be replaced, or a folder stands where a file goes (or a file where a " \
      "folder goes). Every target keeps its old file.") \
    X(VKZ_ERR_NO_MEMBERS, -35, "Nothing in the archive matched", \
      "Nothing in the archive was selected (empty archive, or no member matched the include " \
      "patterns or the mapping).") \
    X(VKZ_ERR_CANCELLED, -36, "Cancelled", \
      "Cancelled through the progress callback; nothing was replaced.") \
    X(VKZ_ERR_DUPLICATE, -37, "Two members would become the same file", \
      "Two members would become the same file (names compared as Windows' file systems compare them: " \
      "each letter in upper case by the system's mapping, with no linguistic folding, so `Ä`/`ä`, " \
      "`Ω`/`ω` and `Я`/`я` are one name and `ß`/`SS`, `σ`/`ς` are two), or one member's file is " \
      "another's folder. Refused before anything is written, in the test pass too.") \
    X(VKZ_ERR_DESTINATION, -38, "The destination folder is missing or not a folder", \
      "The destination folder is missing or not a folder.") \
    X(VKZ_ERR_EXISTS, -39, "A file with the archive's name already exists", \
      "A file already has the new archive's name (the writer never replaces an archive).") \
    X(VKZ_ERR_BUSY, -40, "Another restore into the folder is running", \
      "Another run is extracting into the destination now (its lock is held): its journal and files are " \
      "left alone.") \
    X(VKZ_ERR_RECOVER, -41, "An interrupted restore could not be completed or undone yet", \
      "An interrupted extraction could not be completed or undone yet: forward failed and putting the " \
      "old files back failed too (a file held by another program, a file that may not be changed); its " \
      "journal is kept for the next try, and the report names the file it stopped on.") \
    X(VKZ_ERR_NO_ROOM, -42, "There is not enough room on the disk", \
      "The destination's volume has less free space than the new files need; nothing was written.")
// clang-format on
