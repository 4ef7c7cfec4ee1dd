// The form of the password that protects an archive.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "base/secret.h"

namespace vk {

// The Password parameter is held with at most this many characters.
inline constexpr std::size_t kPasswordParameterMax = 100;
// The Password parameter as the program holds it: its first kPasswordParameterMax characters (not
// bytes). `value` is wiped.
base::SecretText PasswordParameter(std::string& value);

// Archives are protected with at most this many characters of the password.
inline constexpr std::size_t kArchivePasswordMax = 64;

// The password as archives take it: without trailing blanks, cut to kArchivePasswordMax characters.
// The backup run, the restore and the safety archive all use this form, so that an archive written
// with a longer password opens with the same one.
base::SecretText ArchivePassword(std::string_view password);

}  // namespace vk
