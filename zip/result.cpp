#include "zip/result.h"

namespace vkzip {

const char* ResultText(int result) {
    if (result >= 0) return "Success";
    switch (result) {
        case VKZ_ERR_ARGUMENT:
            return "A setting the operation needs is missing or invalid";
        case VKZ_ERR_NO_FILES:
            return "No file matched the file specification";
        case VKZ_ERR_OPEN_SOURCE:
            return "A file to be archived could not be opened (missing or in use)";
        case VKZ_ERR_READ:
            return "Reading a file failed";
        case VKZ_ERR_CREATE:
            return "The archive or a temporary file could not be created";
        case VKZ_ERR_WRITE:
            return "Writing the archive failed";
        case VKZ_ERR_DISK_FULL:
            return "The disk is full";
        case VKZ_ERR_RENAME:
            return "The finished archive could not be given its name";
        case VKZ_ERR_VERIFY:
            return "The written archive did not read back correctly";
        case VKZ_ERR_CRYPTO:
            return "The system's encryption services failed";
        case VKZ_ERR_MEMORY:
            return "Not enough memory";
        case VKZ_ERR_COMPRESS:
            return "Compression failed";
        case VKZ_ERR_OPEN_ARCHIVE:
            return "The archive could not be opened";
        case VKZ_ERR_NOT_ZIP:
            return "The file is not a zip archive";
        case VKZ_ERR_CORRUPT:
            return "The archive is damaged";
        case VKZ_ERR_UNSUPPORTED:
            return "The archive uses a method or feature that is not supported";
        case VKZ_ERR_CRC:
            return "A member's data does not match its checksum";
        case VKZ_ERR_PASSWORD_REQUIRED:
            return "The archive is protected by a password";
        case VKZ_ERR_WRONG_PASSWORD:
            return "The password is wrong";
        case VKZ_ERR_AUTH:
            return "A member failed its authentication check (damaged or altered)";
        case VKZ_ERR_UNSAFE_NAME:
            return "A name is unsafe (absolute, a drive, a device or outside the folder)";
        case VKZ_ERR_SYMLINK:
            return "The archive holds a symbolic link";
        case VKZ_ERR_OVERLAP:
            return "Members of the archive overlap";
        case VKZ_ERR_TOO_LARGE:
            return "Sizes exceed the limits";
        case VKZ_ERR_DECOMPRESS:
            return "A member's compressed data is invalid";
        case VKZ_ERR_EXTRACT_WRITE:
            return "A restored file could not be written";
        case VKZ_ERR_REPLACE:
            return "A file could not be replaced; the old file was kept";
        case VKZ_ERR_NO_MEMBERS:
            return "Nothing in the archive matched";
        case VKZ_ERR_CANCELLED:
            return "Cancelled";
        case VKZ_ERR_DUPLICATE:
            return "Two members would become the same file";
        case VKZ_ERR_DESTINATION:
            return "The destination folder is missing or not a folder";
        case VKZ_ERR_EXISTS:
            return "A file with the archive's name already exists";
    }
    return "Unknown error";
}

}  // namespace vkzip
