/*
 * Builds the archive form in a separate copy, leaving the caller's text unchanged.
 */
#include "app/password.h"

namespace vk {

base::SecretText ArchivePassword(std::string_view password) {
    base::SecretText secret(password);
    secret.ClipAndCut(kArchivePasswordMax);
    return secret;
}

}  // namespace vk
