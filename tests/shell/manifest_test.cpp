// The program's manifest, as Windows reads it from the built program: what it asks of Windows that
// Wine does not hold it to (DPI scaling, long paths, file virtualisation).
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string BuiltManifest() {
    const char* dir = std::getenv("VK_BINARY_DIR");
    if (!dir) return {};
    const std::string exe = std::string(dir) + "/vaultkit.exe";
    HMODULE m =
        LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!m) return {};
    std::string text;
    if (HRSRC r = FindResourceA(m, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {  // RT_MANIFEST, id 1
        if (HGLOBAL g = LoadResource(m, r))
            text.assign(static_cast<const char*>(LockResource(g)), SizeofResource(m, r));
    }
    FreeLibrary(m);
    return text;
}

// The text of the element `name` whose namespace is `ns`, or "(missing)".
std::string Setting(const std::string& xml, const std::string& name, const std::string& ns) {
    const std::string open = "<" + name + " xmlns=\"" + ns + "\">";
    const std::size_t at = xml.find(open);
    if (at == std::string::npos) return "(missing)";
    const std::size_t from = at + open.size();
    const std::size_t to = xml.find("</" + name + ">", from);
    return to == std::string::npos ? "(unclosed)" : xml.substr(from, to - from);
}

TEST(Manifest, AsksForSystemDpiAndLongPathsAndNoExecutionLevel) {
    const std::string xml = BuiltManifest();
    ASSERT_FALSE(xml.empty()) << "no manifest in vaultkit.exe";
    const std::string ws2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings";
    const std::string ws2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings";
    // Without DPI awareness Windows stretches the windows as a picture above 100 % (blurred).
    EXPECT_EQ(Setting(xml, "dpiAware", ws2005), "true");
    EXPECT_EQ(Setting(xml, "dpiAwareness", ws2016), "system");
    EXPECT_EQ(Setting(xml, "longPathAware", ws2016), "true");
    // An execution level would end the virtualisation that keeps the settings file writable.
    EXPECT_EQ(xml.find("requestedExecutionLevel"), std::string::npos);
    EXPECT_NE(xml.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(xml.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos) << "Windows 10 and 11";
}

}  // namespace
