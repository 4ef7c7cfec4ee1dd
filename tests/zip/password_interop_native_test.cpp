// Protected sets as other zip programs see them: 7-Zip opens each with the password typed and refuses a
// look-alike; so does Python's zipfile for ZipCrypto (it has no AES). AES passwords are typed as UTF-8
// (as WinZip and 7-Zip take them everywhere); ZipCrypto passwords in the code page, as Windows' own
// zip programs take them, here with 7-Zip in the C locale, which passes the bytes on as they are.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/zip/password_cases.h"
#include "tests/zip/writer_fixture.h"
#include "zip/password_forms.h"
#include "zip/writer.h"

namespace vkzip::test {
namespace {

int Shell(const std::string& cmd) {
    int s = std::system((cmd + " >/dev/null 2>&1").c_str());
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
}

std::string Q(std::string_view s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Hex(std::string_view s) {
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

bool SevenZipOpens(const std::string& zip, std::string_view typed, Protection p) {
    if (p == Protection::Aes256) return Shell("7z t -p" + Q(typed) + " " + Q(zip)) == 0;
    vk::base::SecretText bytes;
    if (!password::ZipCryptoForm(typed, bytes)) return false;
    return Shell("LC_ALL=C 7z t -p" + Q(bytes.View()) + " " + Q(zip)) == 0;
}

bool PythonOpens(const std::string& zip, std::string_view typed) {
    const std::string py =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "z.setpassword(bytes.fromhex(sys.argv[2]).decode('utf-8').encode('cp1252'))\n"
        "sys.exit(0 if z.testzip() is None else 1)\n";
    return Shell("python3 -c " + Q(py) + " " + Q(zip) + " " + Hex(typed)) == 0;
}

TEST(PasswordInterop, SevenZipAndPythonOpenEachSetWithThePasswordTypedOnly) {
    ASSERT_EQ(Shell("command -v 7z"), 0) << "7z is needed";
    ASSERT_EQ(Shell("command -v python3"), 0) << "python3 is needed";
    TempDir dir("pwinterop");
    const fs::path src = dir.path() / "src" / "Diary.wld";
    WriteBytes(src, Records(20000, 3));
    int n = 0;
    for (const PasswordCase& c : kPasswordCases) {
        for (Protection p : {Protection::Aes256, Protection::ZipCrypto}) {
            if (p == Protection::ZipCrypto && !c.inCodePage) continue;  // refused: password_bytes_test
            SCOPED_TRACE(std::string(c.label) + (p == Protection::Aes256 ? " AES" : " ZipCrypto"));
            WriteOptions o;
            o.protection = p;
            o.password = c.typed;
            const std::string zip = U8(dir.path() / ("set" + std::to_string(n++) + ".zip"));
            ASSERT_EQ(WriteArchive(zip, {{U8(src), "DATA/Diary.wld"}}, o), 1);
            EXPECT_TRUE(SevenZipOpens(zip, c.typed, p));
            EXPECT_FALSE(SevenZipOpens(zip, c.other, p));
            if (p == Protection::ZipCrypto) {
                EXPECT_TRUE(PythonOpens(zip, c.typed));
                EXPECT_FALSE(PythonOpens(zip, c.other));
            }
        }
    }
}

}  // namespace
}  // namespace vkzip::test
