// The theme engine: loading the library (absent, short of an entry point, real), the palette
// under every scheme the engine knows, the colour blend, the lock, and the style's names.
#include "theming/engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_theme.h"
#include "theming/ux_api.h"

namespace vk::theming::test {
namespace {

// The library name for as long as it lives; the engine is let go at the end.
class LibraryNamed {
  public:
    // The old name is saved as the member is initialised, before the body sets the new one.
    // Construct must come after this, since the name decides which library the engine loads.
    explicit LibraryNamed(std::string name) : previous_(LibraryName()) { SetLibraryName(std::move(name)); }
    // The engine is let go first and the name put back second, so nothing loaded under the test's
    // name stays behind for the next user of the engine.
    ~LibraryNamed() {
        Engine().Destroy();
        SetLibraryName(previous_);
    }
    // A copy would put the name back twice, so there is none.
    LibraryNamed(const LibraryNamed&) = delete;
    LibraryNamed& operator=(const LibraryNamed&) = delete;

  private:
    std::string previous_;
};

TEST(ThemeEngine, LoadsOnlyALibraryWithAllTwelveEntryPoints) {
    struct Case {
        const char* library;
        std::uint8_t hasLib;
        bool themesActive;
    } const cases[] = {
        {"vk-no-such-library.dll", 0, false},
        {"vk_short_uxtheme.dll", 0, false},  // eleven of the twelve names
        {"uxtheme.dll", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        LibraryNamed named(c.library);
        ThemeEngine& e = Engine();
        // The engine is shared by the tests, so it is set to a fresh object first; otherwise
        // values from an earlier case could pass for the result of this Construct.
        e = ThemeEngine{};
        e.Construct();
        EXPECT_EQ(e.HASLIB, c.hasLib);
        EXPECT_EQ(e.LUNACOLORS, 1);
        EXPECT_EQ(e.ThemesActive(), c.themesActive);
        // Slot 4 is the button face in the classic column. The blue scheme would give 0xD68759
        // instead, so with the real library this expects a style other than Luna.
        EXPECT_EQ(e.GetColor(4), GetSysColor(COLOR_BTNFACE));  // classic without the library
        if (std::strcmp(c.library, "vk_short_uxtheme.dll") == 0) {
            // Short of an entry point: kept loaded until Destroy, then let go.
            EXPECT_NE(GetModuleHandleA(c.library), nullptr);
            // Called here to see the module go; the helper's destructor calls it again at the end
            // of the case, so a second Destroy must do no harm.
            e.Destroy();
            EXPECT_EQ(GetModuleHandleA(c.library), nullptr);
        }
    }
}

TEST(ThemeEngine, WorksAgainAfterDestroyAndConstruct) {
    LibraryNamed named("uxtheme.dll");
    ThemeEngine& e = Engine();
    e.Construct();
    ASSERT_EQ(e.HASLIB, 1);
    e.Destroy();
    EXPECT_EQ(e.HASLIB, 0);
    EXPECT_EQ(ux::Module(), nullptr);
    // The table of entry points is cleared as well as the module handle, and Open below then
    // answers null instead of calling through it.
    EXPECT_EQ(ux::Api().OpenThemeData, nullptr);  // nothing left to call into a freed library
    EXPECT_FALSE(e.ThemesActive());
    EXPECT_EQ(ux::Open(nullptr, "Button"), nullptr);
    e.Construct();
    EXPECT_EQ(e.HASLIB, 1);
    EXPECT_TRUE(e.ThemesActive());
}

// The palette as written in the system's description: classic column, then the three schemes of
// the Luna style (0 = the classic value stays).
enum class Classic { Rgb, Sys, Blend };
// What value means depends on kind: a colour for Rgb, a GetSysColor index for Sys, and nothing for
// Blend, which ClassicValue works out.
struct ClassicSlot {
    Classic kind;
    COLORREF value;
};
constexpr ClassicSlot Rgb(COLORREF v) {
    return {Classic::Rgb, v};
}
constexpr ClassicSlot Sys(int index) {
    return {Classic::Sys, static_cast<COLORREF>(index)};
}
constexpr ClassicSlot Blend() {
    return {Classic::Blend, 0};
}
// Marks a slot where a scheme has no colour of its own. RGB() leaves the top byte zero, so this
// cannot be mistaken for a real colour, black included.
constexpr COLORREF kClassic = 0xFF000000;

// Slots count from 1, so slot n is element n - 1. System colours are kept as indexes and looked up
// on comparison, so the test holds under any desktop colours. Literals have blue on top: 0xEFD7C6
// is RGB(198, 215, 239).
const ClassicSlot kClassicColumn[30] = {Sys(COLOR_CAPTIONTEXT), Rgb(0x000000),           Sys(COLOR_BTNSHADOW),
                                        Sys(COLOR_BTNFACE),     Sys(COLOR_BTNSHADOW),    Blend(),
                                        Sys(COLOR_BTNFACE),     Sys(COLOR_BTNFACE),      Rgb(0xEFE7E7),
                                        Rgb(0xEFD7C6),          Sys(COLOR_BTNFACE),      Sys(COLOR_BTNFACE),
                                        Rgb(0x848284),          Sys(COLOR_APPWORKSPACE), Rgb(0xFFFFFF),
                                        Rgb(0xB5BEBD),          Rgb(0xBDC7C6),           Rgb(0x739694),
                                        Rgb(0xA5B6B5),          Rgb(0xFFFFFF),           Rgb(0xEFD7C6),
                                        Rgb(0xEFD7C6),          Rgb(0xEFD7C6),           Rgb(0xDEEFF7),
                                        Rgb(0xFFFFFF),          Rgb(0xC66D31),           Rgb(0xFFFFFF),
                                        Rgb(0xB5CFCE),          Rgb(0x000000),           Rgb(0x888888)};
// Slots 2 and 29 keep the classic value in all three schemes. Slots 8 to 10 are equal in all
// three, so it is the other slots that tell the schemes apart.
const COLORREF kNormal[30] = {0xFFFFFF, kClassic, 0x962D00, 0xD68759, 0x962D00, 0xFFE7CE, 0xE7A67B, 0xF9E7E0,
                              0x94E6FB, 0x1595EE, 0xFFDBC6, 0xDEEBEF, 0x848284, 0xAD9A94, 0xFFFFFF, 0x734521,
                              0xCE8E6B, 0x9C6139, 0xD6966B, 0xFFFFFF, 0xA5DFFF, 0x8CD7FF, 0x63B6FF, 0xF7BE9C,
                              0xFFDFC6, 0x840000, 0xFFEFDE, 0xE7AE84, kClassic, 0xFFFFFF};
const COLORREF kHomeStead[30] = {
    0xFFFFFF, kClassic, 0x588060, 0x82C0AF, 0x447A63, 0xD6F7F7, 0x94C7B5, 0xF9E7E0, 0x94E6FB, 0x1595EE,
    0xE7F3F7, 0xDEEFEF, 0x848284, 0x7BA294, 0xFFFFFF, 0x315D52, 0x5A8263, 0x5A8263, 0x8C8E8C, 0xFFFFFF,
    0xC6EFFF, 0xCEF7FF, 0x94D7FF, 0xA5DFDE, 0xE7F7F7, 0x395D39, 0xDEF7F7, 0x94C7B5, kClassic, 0xFFFFFF};
const COLORREF kMetallic[30] = {
    0xFFFFFF, kClassic, 0x947C7C, 0xBFA7A8, 0x916F70, 0xEFE7E7, 0xB59694, 0xF9E7E0, 0x94E6FB, 0x1595EE,
    0xF7F3F7, 0xE7E3DE, 0x848284, 0xB59A9C, 0xFFFFFF, 0x735552, 0x8C6D6B, 0x947D7B, 0x8C8E8C, 0xFFFFFF,
    0xC6EFFF, 0xCEF7FF, 0x94D7FF, 0xE7D7D6, 0xF7F7F7, 0x6B4D4A, 0xFFF7F7, 0xB5969C, kClassic, 0xFFFFFF};

// The slot must be from 1 to 30; it is not checked here.
COLORREF ClassicValue(int slot) {
    const ClassicSlot& c = kClassicColumn[slot - 1];
    if (c.kind == Classic::Sys) return GetSysColor(static_cast<int>(c.value));
    if (c.kind == Classic::Rgb) return c.value;
    // 20.5 % button face, 79.5 % window colour, halves rounded up.
    const COLORREF face = GetSysColor(COLOR_BTNFACE), window = GetSysColor(COLOR_WINDOW);
    auto mix = [&](int shift) {
        // Weights are per mille, and the 500 rounds halves up: a face of 240 and a window of 255
        // give 49200 + 202725 + 500 = 252425, which divides to 252.
        return (((face >> shift) & 0xFF) * 205 + ((window >> shift) & 0xFF) * 795 + 500) / 1000;
    };
    return RGB(mix(0), mix(8), mix(16));
}

// A scheme's colours need everything at once: styles on, an ExplorerBar class that opens, the Luna
// file and one of the three scheme names. Each classic row breaks one of these. File and scheme
// names must match in case too, as "luna.msstyles" and "normalcolor" show.
TEST(ThemeEngine, PaletteFollowsTheLunaSchemesAndIsClassicOtherwise) {
    LibraryNamed named("uxtheme.dll");
    Engine().Construct();
    struct Case {
        const char* name;
        bool stylesOff;
        bool explorerBar;
        const wchar_t* file;
        const wchar_t* colour;
        const COLORREF* scheme;  // null: the classic column
    } const cases[] = {
        {"styles off", true, true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"NormalColor",
         nullptr},
        {"no ExplorerBar", false, false, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles",
         L"NormalColor", nullptr},
        {"blue", false, true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"NormalColor",
         kNormal},
        {"olive green", false, true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"HomeStead",
         kHomeStead},
        {"silver", false, true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"Metallic",
         kMetallic},
        {"a custom scheme", false, true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"Custom",
         nullptr},
        {"scheme name in other case", false, true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles",
         L"normalcolor", nullptr},
        {"luna in lower case", false, true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles",
         L"NormalColor", nullptr},
        {"another style", false, true, L"C:\\windows\\resources\\themes\\light\\light.msstyles",
         L"NormalColor", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeThemeApi fake;
        fake.SetStylesOff(c.stylesOff);
        fake.SetExplorerBarOpens(c.explorerBar);
        fake.SetThemeNames(c.file, c.colour);
        // Slots outside 1 to 30 answer zero under any scheme, with no classic value in its place.
        for (int slot : {-1, 0, 31, 1000}) EXPECT_EQ(Engine().GetColor(slot), 0u) << "slot " << slot;
        for (int slot = 1; slot <= 30; ++slot) {
            COLORREF want = ClassicValue(slot);
            // In the blue case slot 4 becomes 0xD68759, while slot 2 holds the marker and so stays
            // at the classic black.
            if (c.scheme && c.scheme[slot - 1] != kClassic) want = c.scheme[slot - 1];
            EXPECT_EQ(Engine().GetColor(slot), want) << "slot " << slot;
        }
        EXPECT_EQ(fake.OpenBalance(), 0);  // "BUTTON" and "ExplorerBar" closed again
    }
}

// Below 100 the weight is the first colour's share in per cent, from 100 in per mille, so 99 is
// nearly all and 100 just a tenth. At 50, black and white give 127.5, rounded to 128. At 99, red
// is 252.45 and blue 2.55, which round to 252 and 3.
TEST(ThemeEngine, BlendColorWeighsInPerCentBelowAHundredAndPerMilleFromAHundred) {
    // Not constructed: blending and making colours need no library.
    ThemeEngine e;
    struct Case {
        COLORREF first, second;
        int weight;
        COLORREF want;
    } const cases[] = {
        {RGB(0, 0, 0), RGB(255, 255, 255), 50, RGB(128, 128, 128)},  // a half goes up
        {RGB(255, 255, 255), RGB(0, 0, 0), 205, RGB(52, 52, 52)},    // 20.5 %
        {RGB(200, 100, 0), RGB(0, 0, 0), 100, RGB(20, 10, 0)},       // 100 is 10 %, not all
        {RGB(10, 20, 30), RGB(90, 80, 70), 0, RGB(90, 80, 70)},      // all the second
        {RGB(10, 20, 30), RGB(90, 80, 70), 1000, RGB(10, 20, 30)},   // all the first
        {RGB(255, 0, 0), RGB(0, 0, 255), 99, RGB(252, 0, 3)},        // channels apart
    };
    for (const Case& c : cases) EXPECT_EQ(e.BlendColor(c.first, c.second, c.weight), c.want) << c.weight;
    EXPECT_EQ(e.MakeColor(1, 2, 3), RGB(1, 2, 3));
}

TEST(ThemeEngine, TheLockIsRecursiveAndServesASecondThread) {
    LibraryNamed named("uxtheme.dll");
    Engine().Construct();
    FakeThemeApi fake;
    fake.SetExplorerBarOpens(true);
    fake.SetThemeNames(L"C:\\Luna\\Luna.msstyles", L"NormalColor");
    COLORREF inside = 0, other = 0;
    std::thread second;
    {
        std::lock_guard<std::recursive_mutex> held(*Engine().CRIT);
        // With a lock that is not recursive this call would wait for its own thread for ever.
        inside = Engine().GetColor(11);  // takes the lock again on this thread
        // Started while the lock is held, so if it gets to GetColor early it has to wait until the
        // scope ends.
        second = std::thread([&] { other = Engine().GetColor(12); });
    }
    // Must stay outside the scope: joining while holding the lock would wait for a thread that is
    // waiting for it. It also makes reading other safe, as the thread has finished writing.
    second.join();
    // Slot 11 of the blue scheme, 0xFFDBC6 with blue on top; slot 12 is 0xDEEBEF.
    EXPECT_EQ(inside, RGB(198, 219, 255));
    EXPECT_EQ(other, RGB(239, 235, 222));
}

TEST(ThemeEngine, ThemeNamesComeInTheAnsiCodePageCutTo255Characters) {
    LibraryNamed named("uxtheme.dll");
    Engine().Construct();
    FakeThemeApi fake;
    // With its terminator this fills the 256 bytes of the buffer exactly.
    const std::wstring longName(255, L'x');
    fake.SetThemeNames(longName, L"Bl\u00e9u");
    char file[256], colour[256];
    // Filled with something other than zero, so that a missing terminator would show as extra
    // characters.
    std::memset(file, '#', sizeof file);
    Engine().GetThemeNames(file, colour);
    EXPECT_EQ(std::string(file), std::string(255, 'x'));
    char want[8] = {};
    // The expected text is converted by the system under whatever code page the machine has. The
    // exact byte 0xE9 is checked just under 1252, where it is known.
    WideCharToMultiByte(CP_ACP, 0, L"Bl\u00e9u", -1, want, sizeof want, nullptr, nullptr);
    EXPECT_EQ(std::string(colour), std::string(want));
    if (GetACP() == 1252) {
        EXPECT_EQ(std::string(colour), "Bl\xe9u");
    }
    // The buffers still hold the earlier names, so empty strings here mean that both were
    // overwritten.
    fake.SetStylesOff(true);
    Engine().GetThemeNames(file, colour);
    EXPECT_EQ(file[0], '\0');
    EXPECT_EQ(colour[0], '\0');
}

}  // namespace
}  // namespace vk::theming::test
