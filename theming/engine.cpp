/*
 * Loads the visual-styles library at run time, wraps its functions and supplies palette colours
 * that follow the current style. Construct fills one module handle and one table of entry points
 * for the whole process; the ux wrappers and ThemeEngine work through that table, and Destroy
 * empties it. Unless Construct has found all twelve functions, HASLIB stays 0, ThemesActive
 * answers false and GetColor gives classic colours. The mutex is recursive because GetColor holds
 * it while calling SystemColor, ThemesActive and GetThemeNames, which lock it again.
 */
#include "theming/engine.h"

#include <cstring>
#include <string>

#include "theming/ux_api.h"

namespace vk::theming {

namespace {

// All null before Construct and after Destroy, so the ux wrappers test a pointer before calling
// through it.
ux::EntryPoints g_api;
HMODULE g_module = nullptr;

std::string& LibraryNameStore() {
    static std::string name = "uxtheme.dll";
    return name;
}

// The lock when there is one: operations called before Construct run unlocked (single thread).
std::unique_lock<std::recursive_mutex> Hold(ThemeEngine& e) {
    return e.CRIT ? std::unique_lock<std::recursive_mutex>(*e.CRIT)
                  : std::unique_lock<std::recursive_mutex>();
}

// A palette entry: a fixed colour, a system colour, the classic blend, or "keep the classic one".
struct Slot {
    enum Kind : std::uint8_t { Rgb, Sys, Blend, Keep } kind;
    COLORREF value;  // Rgb: the colour; Sys: the system-colour index
};
// A COLORREF holds red in its lowest byte: R(0, 45, 150) becomes 0x00962D00.
constexpr Slot R(int r, int g, int b) {
    return {Slot::Rgb, static_cast<COLORREF>(r | (g << 8) | (b << 16))};
}
constexpr Slot S(int index) {
    return {Slot::Sys, static_cast<COLORREF>(index)};
}
constexpr Slot kBlend{Slot::Blend, 0};
// In a scheme column this leaves the classic colour of column 0 in place, as GetColor takes over
// Rgb entries only.
constexpr Slot kKeep{Slot::Keep, 0};

// Slots 1-30: classic, NormalColor, HomeStead, Metallic.
constexpr Slot kPalette[30][4] = {
    {S(COLOR_CAPTIONTEXT), R(255, 255, 255), R(255, 255, 255), R(255, 255, 255)},
    {R(0, 0, 0), kKeep, kKeep, kKeep},
    {S(COLOR_BTNSHADOW), R(0, 45, 150), R(96, 128, 88), R(124, 124, 148)},
    {S(COLOR_BTNFACE), R(89, 135, 214), R(175, 192, 130), R(168, 167, 191)},
    {S(COLOR_BTNSHADOW), R(0, 45, 150), R(99, 122, 68), R(112, 111, 145)},
    {kBlend, R(206, 231, 255), R(247, 247, 214), R(231, 231, 239)},
    {S(COLOR_BTNFACE), R(123, 166, 231), R(181, 199, 148), R(148, 150, 181)},
    {S(COLOR_BTNFACE), R(224, 231, 249), R(224, 231, 249), R(224, 231, 249)},
    {R(231, 231, 239), R(251, 230, 148), R(251, 230, 148), R(251, 230, 148)},
    {R(198, 215, 239), R(238, 149, 21), R(238, 149, 21), R(238, 149, 21)},
    {S(COLOR_BTNFACE), R(198, 219, 255), R(247, 243, 231), R(247, 243, 247)},
    {S(COLOR_BTNFACE), R(239, 235, 222), R(239, 239, 222), R(222, 227, 231)},
    {R(132, 130, 132), R(132, 130, 132), R(132, 130, 132), R(132, 130, 132)},
    {S(COLOR_APPWORKSPACE), R(148, 154, 173), R(148, 162, 123), R(156, 154, 181)},
    {R(255, 255, 255), R(255, 255, 255), R(255, 255, 255), R(255, 255, 255)},
    {R(189, 190, 181), R(33, 69, 115), R(82, 93, 49), R(82, 85, 115)},
    {R(198, 199, 189), R(107, 142, 206), R(99, 130, 90), R(107, 109, 140)},
    {R(148, 150, 115), R(57, 97, 156), R(99, 130, 90), R(123, 125, 148)},
    {R(181, 182, 165), R(107, 150, 214), R(140, 142, 140), R(140, 142, 140)},
    {R(255, 255, 255), R(255, 255, 255), R(255, 255, 255), R(255, 255, 255)},
    {R(198, 215, 239), R(255, 223, 165), R(255, 239, 198), R(255, 239, 198)},
    {R(198, 215, 239), R(255, 215, 140), R(255, 247, 206), R(255, 247, 206)},
    {R(198, 215, 239), R(255, 182, 99), R(255, 215, 148), R(255, 215, 148)},
    {R(247, 239, 222), R(156, 190, 247), R(222, 223, 165), R(214, 215, 231)},
    {R(255, 255, 255), R(198, 223, 255), R(247, 247, 231), R(247, 247, 247)},
    {R(49, 109, 198), R(0, 0, 132), R(57, 93, 57), R(74, 77, 107)},
    {R(255, 255, 255), R(222, 239, 255), R(247, 247, 222), R(247, 247, 255)},
    {R(206, 207, 181), R(132, 174, 231), R(181, 199, 148), R(156, 150, 181)},
    {R(0, 0, 0), kKeep, kKeep, kKeep},
    {R(136, 136, 136), R(255, 255, 255), R(255, 255, 255), R(255, 255, 255)},
};

// In the order of palette columns 1 to 3: GetColor reads column i + 1 for the name at index i.
constexpr const char* kSchemes[3] = {"NormalColor", "HomeStead", "Metallic"};

}  // namespace

namespace ux {

EntryPoints& Api() {
    return g_api;
}

HMODULE Module() {
    return g_module;
}

HTHEME Open(HWND hwnd, const char* classList) {
    if (!g_api.OpenThemeData || !classList) return nullptr;
    // Room for 255 characters and the end. A longer class list makes the conversion fail, and the
    // caller gets null, just as when no style is in force.
    wchar_t wide[256] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, classList, -1, wide, 255)) return nullptr;
    return g_api.OpenThemeData(hwnd, wide);
}

void Close(HTHEME theme) {
    if (theme && g_api.CloseThemeData) g_api.CloseThemeData(theme);
}

HRESULT DrawBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
    if (!g_api.DrawThemeBackground) return E_POINTER;
    return g_api.DrawThemeBackground(theme, dc, part, state, rect, clip);
}

HRESULT DrawParentBackground(HWND hwnd, HDC dc, const RECT* rect) {
    if (!g_api.DrawThemeParentBackground) return E_POINTER;
    return g_api.DrawThemeParentBackground(hwnd, dc, rect);
}

}  // namespace ux

ThemeEngine& Engine() {
    static ThemeEngine engine;
    return engine;
}

void SetLibraryName(std::string name) {
    LibraryNameStore() = std::move(name);
}

const std::string& LibraryName() {
    return LibraryNameStore();
}

void ThemeEngine::Construct() {
    if (!CRIT) CRIT = std::make_unique<std::recursive_mutex>();
    LUNACOLORS = 1;
    // Loading happens only while no module is held. A further call skips this block but still runs
    // the check below it, which gives a newly made engine object its HASLIB.
    if (g_module == nullptr) {
        HASLIB = 0;
        g_module = LoadLibraryA(LibraryName().c_str());
        if (g_module == nullptr) return;
        void* found[12];
        // The addresses go into the table as one block, so kEntryPointNames must list the
        // functions in the order of the EntryPoints members; the assertion proves only that the
        // sizes agree.
        for (int i = 0; i < 12; ++i)
            found[i] = reinterpret_cast<void*>(GetProcAddress(g_module, ux::kEntryPointNames[i]));
        static_assert(sizeof(ux::EntryPoints) == sizeof(found));
        std::memcpy(&g_api, found, sizeof(found));
    }
    // One missing function is enough to leave HASLIB at 0, though the library stays loaded and the
    // functions that were found stay in the table.
    bool all = true;
    const auto* p = reinterpret_cast<void* const*>(&g_api);
    for (int i = 0; i < 12; ++i) all = all && p[i] != nullptr;
    if (all) HASLIB = 1;
}

void ThemeEngine::Destroy() {
    if (g_module) FreeLibrary(g_module);
    g_module = nullptr;
    // The old addresses point into a module that may now be unmapped. From here on ux::Close does
    // nothing, so theme handles have to be closed before Destroy.
    g_api = ux::EntryPoints{};
    HASLIB = 0;
}

bool ThemeEngine::ThemesActive() {
    auto lock = Hold(*this);
    if (!HASLIB) return false;
    // A loaded library does not mean that styles are on. Opening a common class succeeds only
    // while they are, so the question is asked anew on each call.
    HTHEME theme = ux::Open(nullptr, "BUTTON");
    if (!theme) return false;
    ux::Close(theme);
    return true;
}

COLORREF ThemeEngine::SystemColor(int index) {
    auto lock = Hold(*this);
    return GetSysColor(index);
}

COLORREF ThemeEngine::MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    auto lock = Hold(*this);
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}

COLORREF ThemeEngine::BlendColor(COLORREF first, COLORREF second, std::int32_t weight) {
    // The divisor tells per cent from per mille, and d / 2 rounds to the nearest value. With
    // weight 205, a channel of 240 over 255 gives (240 * 205 + 255 * 795 + 500) / 1000 = 252. A
    // weight above 1000 would make the second colour's share negative.
    const std::int64_t d = weight < 100 ? 100 : 1000;
    auto mix = [&](int shift) {
        const std::int64_t a = (first >> shift) & 0xFF, b = (second >> shift) & 0xFF;
        return static_cast<std::uint8_t>((a * weight + b * (d - weight) + d / 2) / d);
    };
    return MakeColor(mix(0), mix(8), mix(16));
}

void ThemeEngine::GetThemeNames(char fileName[256], char colorName[256]) {
    auto lock = Hold(*this);
    fileName[0] = colorName[0] = '\0';
    if (!ux::Api().GetCurrentThemeName) return;
    wchar_t file[256] = {}, color[256] = {};  // room for 255 characters and the end
    if (FAILED(ux::Api().GetCurrentThemeName(file, 256, color, 256, nullptr, 0))) return;
    file[255] = color[255] = L'\0';
    // A name of 255 characters may need more than 255 bytes in a multi-byte code page: cut it.
    auto narrow = [](const wchar_t* from, char* to) {
        char wide[4 * 256] = {};
        const int n = WideCharToMultiByte(CP_ACP, 0, from, -1, wide, sizeof(wide), nullptr, nullptr);
        std::size_t len = n > 0 ? std::strlen(wide) : 0;
        if (len > 255) len = 255;
        std::memcpy(to, wide, len);
        to[len] = '\0';
    };
    narrow(file, fileName);
    narrow(color, colorName);
}

COLORREF ThemeEngine::GetColor(std::int32_t slot) {
    auto lock = Hold(*this);
    if (slot < 1 || slot > 30) return 0;
    const Slot* row = kPalette[slot - 1];
    COLORREF value = 0;
    // The classic value is settled first and remains the answer on the later ways out: styles off,
    // no ExplorerBar data, another style file, an unknown scheme. Slot 3 is the system's button
    // shadow by default and R(96, 128, 88) under HomeStead.
    switch (row[0].kind) {
        case Slot::Sys:
            value = SystemColor(static_cast<int>(row[0].value));
            break;
        case Slot::Blend:
            value = BlendColor(SystemColor(COLOR_BTNFACE), SystemColor(COLOR_WINDOW), 205);
            break;
        default:
            value = row[0].value;
            break;
    }
    if (LUNACOLORS != 1 || !ThemesActive()) return value;
    HTHEME bar = ux::Open(nullptr, "ExplorerBar");
    if (!bar) return value;
    char file[256], color[256];
    GetThemeNames(file, color);
    if (std::strstr(file, "Luna.msstyles")) {
        for (int scheme = 0; scheme < 3; ++scheme) {
            if (std::strcmp(color, kSchemes[scheme]) != 0) continue;
            const Slot& entry = row[scheme + 1];
            if (entry.kind == Slot::Rgb) value = entry.value;
            break;
        }
    }
    ux::Close(bar);
    return value;
}

}  // namespace vk::theming
