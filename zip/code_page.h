// The ANSI code page of Windows, for the one thing of the zip layer that needs it: the bytes of a
// ZipCrypto password, which Windows' own zip writers take in that code page. Everything else the
// library takes and gives is UTF-8. Native builds have no ANSI code page and take Windows-1252, the
// one of Western Windows (and of a default Wine prefix), so that both builds make the same keys.
#pragma once
#include <string>
#include <string_view>

namespace vkzip::codepage {

// `utf8` in the code page, into `bytes`. False (and `bytes` wiped and empty) when a character has no
// form there: no best-fit stand-in, which would let another password open the archive.
[[nodiscard]] bool FromUtf8(std::string_view utf8, std::string& bytes);
// What earlier versions of the program made of a password: the text taken as UTF-8 when it is valid
// UTF-8, else as the code page, then turned into the code page with '?' for every character that has
// no form there.
std::string LossyFromUtf8(std::string_view text);

}  // namespace vkzip::codepage
