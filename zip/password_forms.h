// The bytes that a password (UTF-8 text, as every call of the library takes it) becomes in the keys of
// an archive.
//
// Writing: AES from the UTF-8 bytes (what WinZip and 7-Zip use); ZipCrypto from the ANSI code page's
// bytes (what Windows' own zip writers use), and no ZipCrypto at all when a character has no form
// there. Reading tries, in this order and each once: the UTF-8 bytes, the code page's bytes, and two
// forms that earlier versions of the program wrote: the password cut to its first 64 bytes, turned into
// the code page with '?' for each character the code page lacks, and those 64 bytes as they are.
#pragma once
#include <string_view>
#include <vector>

#include "base/secret.h"

namespace vkzip::password {

// The ZipCrypto key bytes of `utf8`; false when a character has no form in the code page.
[[nodiscard]] bool ZipCryptoForm(std::string_view utf8, vk::base::SecretText& bytes);
// The forms a reader tries, in order, without repeats.
std::vector<vk::base::SecretText> ReadForms(std::string_view utf8);

}  // namespace vkzip::password
