/*
 * Turns one password into the byte strings that may serve as archive keys, keeping them in
 * SecretText and wiping the plain strings used on the way.
 */
#include "zip/password_forms.h"

#include <string>

#include "zip/code_page.h"

namespace vkzip::password {

namespace {

// Earlier versions cut the password to 64 bytes of its UTF-8 before anything else.
constexpr std::size_t kOldCut = 64;

// Keeps the order of first arrival, so a short ASCII password ends up as a single form.
void AddOnce(std::vector<vk::base::SecretText>& forms, std::string_view form) {
    if (form.empty()) return;
    for (const auto& f : forms)
        if (f == form) return;
    forms.emplace_back(form);
}

}  // namespace

bool ZipCryptoForm(std::string_view utf8, vk::base::SecretText& bytes) {
    std::string converted;
    const bool ok = codepage::FromUtf8(utf8, converted);
    bytes = vk::base::SecretText::Taking(converted);
    // On failure the caller gets no bytes.
    if (!ok) bytes.clear();
    return ok;
}

std::vector<vk::base::SecretText> ReadForms(std::string_view utf8) {
    std::vector<vk::base::SecretText> forms;
    AddOnce(forms, utf8);
    std::string bytes;
    if (codepage::FromUtf8(utf8, bytes)) AddOnce(forms, bytes);
    vk::base::Wipe(bytes);
    // The cut counts bytes and may split a character.
    const std::string_view old = utf8.substr(0, kOldCut);
    bytes = codepage::LossyFromUtf8(old);
    AddOnce(forms, bytes);
    vk::base::Wipe(bytes);
    AddOnce(forms, old);
    return forms;
}

}  // namespace vkzip::password
