// Result codes of the zip layer: zero or more is success, each failure its own negative number.
// docs/zip-result-codes.md lists them; keep the two in step.
#pragma once

namespace vkzip {

enum Result : int {
    VKZ_OK = 0,
    VKZ_ERR_ARGUMENT = -1,     // a call made without a setting it needs
    VKZ_ERR_NO_FILES = -2,     // the include specification matched no file
    VKZ_ERR_OPEN_SOURCE = -3,  // a source file could not be opened
    VKZ_ERR_READ = -4,         // reading a file failed
    VKZ_ERR_CREATE = -5,       // the archive (or a temporary file) could not be created
    VKZ_ERR_WRITE = -6,        // writing failed
    VKZ_ERR_DISK_FULL = -7,
    VKZ_ERR_RENAME = -8,   // the finished file could not take its final name
    VKZ_ERR_VERIFY = -9,   // the written archive did not read back correctly
    VKZ_ERR_CRYPTO = -10,  // the platform's crypto failed
    VKZ_ERR_MEMORY = -11,
    VKZ_ERR_COMPRESS = -12,
    VKZ_ERR_OPEN_ARCHIVE = -20,  // the archive could not be opened
    VKZ_ERR_NOT_ZIP = -21,       // no valid end record
    VKZ_ERR_CORRUPT = -22,       // directory or headers inconsistent
    VKZ_ERR_UNSUPPORTED = -23,   // compression method or feature not supported
    VKZ_ERR_CRC = -24,
    VKZ_ERR_PASSWORD_REQUIRED = -25,
    VKZ_ERR_WRONG_PASSWORD = -26,
    VKZ_ERR_AUTH = -27,         // AES authentication code mismatch
    VKZ_ERR_UNSAFE_NAME = -28,  // traversal, absolute, drive, UNC or device name
    VKZ_ERR_SYMLINK = -29,
    VKZ_ERR_OVERLAP = -30,        // members overlap (zip bomb)
    VKZ_ERR_TOO_LARGE = -31,      // sizes or expansion beyond sane limits
    VKZ_ERR_DECOMPRESS = -32,     // bad deflate data
    VKZ_ERR_EXTRACT_WRITE = -33,  // a restored file could not be written
    VKZ_ERR_REPLACE = -34,        // a target could not be replaced (the old file is kept)
    VKZ_ERR_NO_MEMBERS = -35,     // nothing in the archive matched
    VKZ_ERR_CANCELLED = -36,
    VKZ_ERR_DUPLICATE = -37,    // two members would become the same file
    VKZ_ERR_DESTINATION = -38,  // the destination folder is missing or not a folder
    VKZ_ERR_EXISTS = -39,       // a file already has the new archive's name
};

// English text of a result.
const char* ResultText(int result);

}  // namespace vkzip
