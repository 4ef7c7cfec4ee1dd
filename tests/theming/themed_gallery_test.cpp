// The runtime's gallery with the three theming hooks, in the themed and the classic look: entries
// ringed by the visual style's edit frame, or exactly as without the hooks. Screenshots of both
// looks are left as artefacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery_values.h"
#include "resources/gallery_layout.h"
#include "runtime/datetime.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "support/gui_leaks.h"
#include "support/test_env.h"
#include "support/themed_run.h"
#include "theming/control.h"
#include "theming/hooks.h"
#include "tools/testkit/look.h"

namespace vk::theming::test {
namespace {

using G = GalleryCtl;
using testkit::Look;
using testkit::ScopedLook;
using ui::Prop;
using ui::Window;

// ExpectAllRinged, Measure and the loops in the tests walk these entries. Measure adds at most one
// timer for each, so the 5 expected by the switching test is the length of this list and has to
// change with it.
constexpr int kEntries[] = {G::ENTRY, G::READONLY, G::DISABLEDENTRY, G::PLAINREADONLY, G::COLOURENTRY};

using Values = GalleryValues;

// Opens the gallery (with the hooks when asked), lets it settle, and captures it as it is.
RgbImage Capture(bool hooks, const std::string& artefact, bool* attached = nullptr) {
    // Declared before the window, so it is destroyed after it: the entries' text still has a home
    // while the window closes.
    Values v;
    WindowTheming theming;
    auto w = OpenGallery(v);
    EXPECT_NE(w, nullptr);
    // An ASSERT cannot be used in a function that returns a value, so a failed open is noted above
    // and an empty image goes back.
    if (!w) return {};
    // Without hooks the && stops before Opened is called, so this run shows the gallery untouched
    // by the theming.
    const bool on = hooks && theming.Opened(*w);
    if (attached) *attached = on;
    RgbImage shot;
    // The selection goes to the button first, so that no entry holds the focus. Two captures are
    // compared pixel by pixel later and must start from the same state.
    ui::test::RunScript(*w, {[](Window& win) { win.Select(G::CLOSE); }, [](Window&) {},
                             [&](Window& win) {
                                 EXPECT_TRUE(CaptureWindow(win.Handle(), shot, Capture::AsItIs));
                                 if (!artefact.empty()) {
                                     EXPECT_TRUE(WritePng(LookArtifactPath(artefact), shot));
                                 }
                             }});
    // Closed while w still exists. Without this call w would be destroyed first, being declared
    // after theming.
    theming.Close();
    return shot;
}

TEST(ThemedGallery, EveryEntryIsRingedByTheEditFrame) {
    EngineScope engine;
    ScopedLook look(Look::Themed);
    // If the look cannot be put in force the test ends here, before it measures the wrong look.
    ASSERT_TRUE(look.ok());
    Values v;
    WindowTheming theming;
    auto w = OpenGallery(v);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(theming.Opened(*w));
    ui::test::RunScript(*w,
                        {[](Window& win) { win.Select(G::ENTRY); }, [](Window&) {},
                         [&](Window& win) {
                             RgbImage shot;
                             // A failed ASSERT leaves only this lambda, so the loop below is
                             // skipped but theming.Close() after the script still runs.
                             ASSERT_TRUE(CaptureWindow(win.Handle(), shot, Capture::AsItIs));
                             EXPECT_TRUE(WritePng(LookArtifactPath("gallery_controls_themed.png"), shot));
                             // RingSides counts the sides that show the ring, so 4 is a complete
                             // frame. RingFault is worked out only when the check fails, because
                             // gtest evaluates the streamed text only then.
                             for (int e : kEntries)
                                 EXPECT_EQ(RingSides(shot, win.Handle(), win.ControlHandle(e), kEditRing), 4)
                                     << "entry " << e << ": "
                                     << RingFault(shot, win.Handle(), win.ControlHandle(e), kEditRing);
                         }});
    theming.Close();
}

TEST(ThemedGallery, AnEntryWhoseClassDoesNotOpenKeepsItsPlainBorder) {
    EngineScope engine;
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    Values v;
    WindowTheming theming;
    auto w = OpenGallery(v);
    ASSERT_NE(w, nullptr);
    using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    // Looked up at run time in the copy of uxtheme.dll already loaded in the process.
    // GetModuleHandleA does not load it, so the pointer is null if nothing else has, and the check
    // below catches that.
    auto set = reinterpret_cast<SetWindowThemeFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("uxtheme.dll"), "SetWindowTheme")));
    ASSERT_NE(set, nullptr);
    set(w->ControlHandle(G::PLAINREADONLY), L" ", L" ");
    // The blank names must be set before this call, because attaching is when an entry's class is
    // opened. Opened still answers true: one entry without a style does not keep the hooks off the
    // others.
    ASSERT_TRUE(theming.Opened(*w));
    ui::test::RunScript(
        *w, {[](Window& win) { win.Select(G::CLOSE); }, [](Window&) {},
             [&](Window& win) {
                 RgbImage shot;
                 ASSERT_TRUE(CaptureWindow(win.Handle(), shot, Capture::AsItIs));
                 for (int e : kEntries) {
                     HWND h = win.ControlHandle(e);
                     // The three checks below turn on this flag together: an entry either has the
                     // ring, an object and no client edge, or no full ring, no object and its
                     // client edge.
                     const bool plain = e == G::PLAINREADONLY;
                     // For the plain entry anything from 0 to 3 matching sides passes, since its
                     // own border may share a colour with the ring on some side.
                     EXPECT_EQ(RingSides(shot, win.Handle(), h, kEditRing) == 4, !plain) << e;
                     EXPECT_EQ(GetPropA(h, kControlProp) == nullptr, plain) << e;
                     EXPECT_EQ((GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, plain) << e;
                 }
             }});
    theming.Close();
}

TEST(ThemedGallery, ClassicLookIsExactlyThePlainLook) {
    EngineScope engine;
    ScopedLook look(Look::Classic);
    ASSERT_TRUE(look.ok());
    // Starts as true, so the check below also fails if Capture returned early and never wrote an
    // answer.
    bool attached = true;
    // Capture's window is gone when it returns, so the two galleries are never open together and
    // cannot cover each other.
    const RgbImage plain = Capture(false, "");
    const RgbImage hooked = Capture(true, "gallery_controls_classic.png", &attached);
    EXPECT_FALSE(attached);
    // The sizes are compared first because the pixels alone do not tell the shape: a 2 by 3 and a
    // 3 by 2 image of one colour hold the same values.
    ASSERT_EQ(plain.width, hooked.width);
    ASSERT_EQ(plain.height, hooked.height);
    EXPECT_TRUE(plain.pixels == hooked.pixels);
}

// Captures without repainting, so a ring that was painted over stays missing in the picture. A
// failed capture ends this helper only and the calling script goes on; `when` names the step in
// the message.
void ExpectAllRinged(Window& win, const char* when) {
    RgbImage shot;
    ASSERT_TRUE(CaptureWindow(win.Handle(), shot, Capture::AsItIs));
    for (int e : kEntries)
        EXPECT_EQ(RingSides(shot, win.Handle(), win.ControlHandle(e), kEditRing), 4)
            << when << ", entry " << e << ": "
            << RingFault(shot, win.Handle(), win.ControlHandle(e), kEditRing);
}

// Each change has a step of its own and the rings are checked in the next one, so that the
// repainting it causes can happen in between.
TEST(ThemedGallery, TheRingStaysThroughTypingFocusStatesAndPartialRepaints) {
    EngineScope engine;
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    Values v;
    WindowTheming theming;
    auto w = OpenGallery(v);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(theming.Opened(*w));
    HWND entry = w->ControlHandle(G::ENTRY);
    ui::test::RunScript(
        *w,
        {[&](Window& win) { win.Select(G::ENTRY); },
         [&](Window&) {
             // Sent straight to the entry's window procedure, so the text arrives without a real
             // keyboard. SendMessageA returns only after each character is handled, which keeps
             // them in order.
             for (char c : std::string("typed")) SendMessageA(entry, WM_CHAR, static_cast<WPARAM>(c), 0);
         },
         [&](Window& win) { ExpectAllRinged(win, "after typing"); },
         [&](Window& win) { win.Select(G::CLOSE); }, [&](Window& win) { ExpectAllRinged(win, "focus out"); },
         [&](Window& win) { win.Select(G::PLAINREADONLY); },
         [&](Window& win) { ExpectAllRinged(win, "focus in"); },
         [&](Window& win) {
             // Both directions are tried at once: one entry becomes disabled while another becomes
             // enabled. The step after the check swaps them back.
             win.Disable(G::ENTRY);
             win.Enable(G::DISABLEDENTRY);
         },
         [&](Window& win) { ExpectAllRinged(win, "disabled and enabled"); },
         [&](Window& win) {
             win.Enable(G::ENTRY);
             win.Disable(G::DISABLEDENTRY);
         },
         [&](Window& win) {
             // Part of the window painted again, across two entries.
             RECT r;
             GetWindowRect(win.ControlHandle(G::ENTRY), &r);
             // From screen to client coordinates. The 2 makes the call treat the RECT as two
             // points, its top left and bottom right corners.
             MapWindowPoints(nullptr, win.ClientHandle(), reinterpret_cast<POINT*>(&r), 2);
             // With an entry at left 100, top 50 and bottom 70 this is 110 to 160 across and 46 to
             // 100 down. It cuts through the top and bottom sides of the ring but leaves the left
             // side out, so old and new parts must join.
             RECT part{r.left + 10, r.top - 4, r.left + 60, r.bottom + 30};
             // Only marks the area; without RDW_UPDATENOW the painting is left to the message loop
             // before the next step. RDW_ALLCHILDREN takes the entries in along with their parent.
             RedrawWindow(win.ClientHandle(), &part, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
         },
         [&](Window& win) { ExpectAllRinged(win, "partial repaint"); }});
    // Only the start is compared, so whatever the field holds after the typed text does not
    // matter. It also shows that the characters reached the value behind the entry.
    EXPECT_EQ(v.entry.substr(0, 5), "typed");
    theming.Close();
}

TEST(ThemedGallery, ATransparentLabelShowsOnlyItsNewTextInBothLooks) {
    EngineScope engine;
    // Both looks go through the same steps with a fresh gallery each. The answer of Opened is
    // dropped here, because false is the right one in the classic pass.
    for (Look l : {Look::Themed, Look::Classic}) {
        SCOPED_TRACE(l == Look::Themed ? "themed" : "classic");
        ScopedLook look(l);
        ASSERT_TRUE(look.ok());
        Values v;
        WindowTheming theming;
        auto w = OpenGallery(v);
        ASSERT_NE(w, nullptr);
        (void)theming.Opened(*w);
        RECT wide{};
        RgbImage asItIs, repainted;
        ui::test::RunScript(*w, {[](Window& win) { win.SetText(G::CLEARLABEL, "WWWWWWWWWWWWWWWWWWWW"); },
                                 [&](Window& win) {
                                     // Measured while the long text is in place: the label may
                                     // shrink for the short one, and remains of the old text would
                                     // then lie outside its new rectangle.
                                     GetWindowRect(win.ControlHandle(G::CLEARLABEL), &wide);
                                     win.SetText(G::CLEARLABEL, "ii");
                                 },
                                 [&](Window& win) {
                                     // This capture has to come first. The second one paints the
                                     // window again and would wipe away the remains the test looks
                                     // for.
                                     ASSERT_TRUE(CaptureWindow(win.Handle(), asItIs, Capture::AsItIs));
                                     ASSERT_TRUE(CaptureWindow(win.Handle(), repainted));
                                 }});
        RECT fr;
        GetWindowRect(w->Handle(), &fr);
        int differ = 0;
        // The rectangle is in screen coordinates and the images start at the window's corner: with
        // the window at 100, screen column 140 is image column 40.
        for (int y = wide.top; y < wide.bottom; ++y)
            for (int x = wide.left; x < wide.right; ++x)
                differ += asItIs.At(x - fr.left, y - fr.top) != repainted.At(x - fr.left, y - fr.top);
        EXPECT_EQ(differ, 0);
        theming.Close();
    }
}

// What stays behind in the process and on the window: GDI objects, theming properties, objects.
struct Leftovers {
    int gdi;
    std::size_t properties;
    int objects;
    int timers;  // hover timers of the entries' objects
};

// The timers are found through the property on each entry's window, and an entry without an object
// adds nothing. The GDI and object counts cover the whole process, so other open windows would
// show in them.
Leftovers Measure(Window& w) {
    int timers = 0;
    for (int e : kEntries)
        if (auto* p = static_cast<ThemedControl*>(GetPropA(w.ControlHandle(e), kControlProp)))
            timers += p->HTIMER != 0;
    return {vk::test::LiveGdiObjects(), vk::test::PropertiesWithPrefix(w.Handle()).size(),
            ThemedControl::LiveCount(), timers};
}

TEST(ThemedGallery, SwitchingLooksWhileOpenGivesThePlainBorderBackAndTheRingAgain) {
    EngineScope engine;
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    Values v;
    WindowTheming theming;
    auto w = OpenGallery(v);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(theming.Opened(*w));
    Leftovers first{}, last{};
    // The look changes under an open window, so the hooks must let go and attach again without
    // another call to Opened.
    auto toClassic = [](Window&) { ASSERT_TRUE(testkit::SwitchLook(Look::Classic)); };
    auto toThemed = [](Window&) { ASSERT_TRUE(testkit::SwitchLook(Look::Themed)); };
    ui::test::RunScript(*w,
                        {[](Window& win) { win.Select(G::CLOSE); }, toClassic, [](Window&) {},
                         [&](Window& win) {
                             RgbImage shot;
                             ASSERT_TRUE(CaptureWindow(win.Handle(), shot, Capture::AsItIs));
                             EXPECT_TRUE(WritePng(LookArtifactPath("gallery_switched_classic.png"), shot));
                             for (int e : kEntries) {
                                 HWND h = win.ControlHandle(e);
                                 // In the classic look the entry is back as it was before the
                                 // hooks: no object, and its client edge restored.
                                 EXPECT_EQ(GetPropA(h, kControlProp), nullptr) << e;
                                 EXPECT_NE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << e;
                                 EXPECT_LT(RingSides(shot, win.Handle(), h, kEditRing), 4) << e;
                             }
                         },
                         toThemed, [](Window&) {},
                         [&](Window& win) {
                             ExpectAllRinged(win, "switched back");
                             // The base is taken after one full round trip and not after opening,
                             // so that what the first switch sets up for good is already counted.
                             first = Measure(win);
                         },
                         [&](Window& win) {
                             // Forty switches in one step, so an object, property or timer lost in
                             // each round would add up to twenty.
                             for (int i = 0; i < 20; ++i) {
                                 ASSERT_TRUE(testkit::SwitchLook(Look::Classic));
                                 ASSERT_TRUE(testkit::SwitchLook(Look::Themed));
                             }
                             (void)win;
                         },
                         [](Window&) {},
                         [&](Window& win) {
                             ExpectAllRinged(win, "after twenty switches");
                             last = Measure(win);
                         }});
    EXPECT_LE(last.gdi, first.gdi);  // (Wine may drop a cached object meanwhile)
    EXPECT_EQ(last.properties, first.properties);
    EXPECT_EQ(last.objects, first.objects);
    EXPECT_EQ(last.timers, first.timers);
    // Shows that the equal timer counts above are not merely two zeros.
    EXPECT_EQ(first.timers, 5);
    theming.Close();
}

}  // namespace
}  // namespace vk::theming::test
