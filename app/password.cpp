/*
 * Makes the two length-limited SecretText forms of a password.
 */
#include "app/password.h"

namespace vk {

base::SecretText PasswordParameter(std::string& value) {
    const std::size_t keep = base::CharacterPrefixBytes(value, kPasswordParameterMax);
    base::SecretText secret(std::string_view(value).substr(0, keep));
    // Last, since the cut copy above is still read from `value`.
    base::Wipe(value);
    return secret;
}

base::SecretText ArchivePassword(std::string_view password) {
    base::SecretText secret(password);
    secret.ClipAndCut(kArchivePasswordMax);
    return secret;
}

}  // namespace vk
