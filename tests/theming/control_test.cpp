// The themed-control base, the themed-window manager and the themed entry, with the fake
// visual-styles library, on a window holding one control of every kind.
#include "theming/control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "support/fake_theme.h"
#include "support/gui_leaks.h"
#include "support/themed_run.h"
#include "test_layout.h"
#include "theming/edit.h"
#include "theming/engine.h"
#include "theming/window.h"

namespace vk::theming::test {
namespace {

using C = KindsCtl;
using ui::Prop;
using ui::Window;

// The four entries that lie outside the toolbar; BARENTRY and DEEPENTRY sit inside it and get no
// object. The exclusion test builds its result in this order and compares it with a literal list,
// so keep the order.
constexpr int kEntries[] = {C::ENTRY, C::READONLY, C::DISABLED, C::CLEARENTRY};

// A themed object that only counts: its class list is chosen by the test.
class Probe : public ThemedControl {
  public:
    // Just the pointer is kept, so the class list must outlive the probe; the tests pass string
    // literals.
    explicit Probe(const char* cls = "Edit") : cls_(cls) {}
    // The count is static so that it can still be read after the object has gone. It runs on from
    // test to test, so set it to 0 before relying on it.
    ~Probe() override { ++destroyed; }
    // Attaches with the test's class list and passes on AttachControl's answer: 1 when the control
    // was themed, 0 when it was left alone.
    std::uint8_t Init(std::int32_t n) override { return AttachControl(n, cls_); }
    void Paint() override { ++paints; }
    int paints = 0;
    static inline int destroyed = 0;

  private:
    const char* cls_;
};

// Holds the engine, the fake library, the window and, for tests that call AttachManager, the
// manager. The fake is made before the window and dropped after it, so theme handles closed while
// the controls go are still counted by the fake.
class Themed : public ::testing::Test {
  protected:
    void SetUp() override {
        fake = std::make_unique<FakeThemeApi>();
        w = Window::Open(kKindsLayout);
        ASSERT_NE(w, nullptr);
        ui::test::Pump(*w);
        // The baseline for tests that count objects: they expect this number plus the objects they
        // made themselves.
        live = ThemedControl::LiveCount();
    }
    // The manager goes first, while its window still exists; then the window, whose controls take
    // their self-cleaning objects with them. Only after both can the count of live objects be
    // expected to be zero.
    void TearDown() override {
        tw.reset();
        w.reset();
        EXPECT_EQ(ThemedControl::LiveCount(), 0);
        fake.reset();
    }
    HWND H(int n) const { return w->ControlHandle(n); }
    // Makes a probe for control n and hands it over even when Init fails, so a test can look at
    // the failed object. Init receives only the control number, so the window is set beforehand.
    // The caller owns the probe, which as a local of the test body goes before TearDown closes the
    // window.
    std::unique_ptr<Probe> Attached(int n, const char* cls, std::uint8_t* result = nullptr) {
        auto p = std::make_unique<Probe>(cls);
        p->UIWINDOW = w.get();
        const std::uint8_t r = p->Init(n);
        if (result) *result = r;
        return p;
    }
    // Looks the control up in the manager's list and needs AttachManager to have run. An unknown
    // number gives a shared default record instead of a dangling reference. A found record lives
    // in CONTROLSQ, so do not hold the reference across a call that changes the list.
    const ControlRecord& Record(int n) const {
        static const ControlRecord none{};
        for (const ControlRecord& r : tw->CONTROLSQ)
            if (r.NFEQ == n) return r;
        return none;
    }
    // Creates and opens the manager but themes nothing yet. Tests set colour options and the
    // include and exclude lists between this call and AttachWindow, which does the theming.
    void AttachManager() {
        tw = std::make_unique<ThemedWindow>();
        tw->OpenThemedWindow();
    }
    // The entry paints once, now.
    void PaintNow(int n) {
        // Without an invalid area UpdateWindow would do nothing. With one it sends WM_PAINT
        // straight to the window procedure, so the paint is finished when PaintNow returns.
        InvalidateRect(H(n), nullptr, TRUE);
        UpdateWindow(H(n));
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    EngineScope engine;
    std::unique_ptr<FakeThemeApi> fake;
    std::unique_ptr<Window> w;
    std::unique_ptr<ThemedWindow> tw;
    int live = 0;
};

// ---- the control base -----------------------------------------------------------------------

TEST_F(Themed, AttachingSubclassesAndPreparesTheControl) {
    // The procedure is read with the W function here and in the later comparisons, because the A
    // and W forms may return different values for the same procedure.
    const auto before = GetWindowLongPtrW(H(C::ENTRY), GWLP_WNDPROC);
    std::uint8_t result = 0;
    auto entry = Attached(C::ENTRY, "Edit", &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(GetPropA(H(C::ENTRY), kControlProp), entry.get());
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(entry->OLDWNDPROCADDR), before);
    EXPECT_EQ(entry->STATE, 1);
    EXPECT_EQ(entry->HWND, H(C::ENTRY));
    EXPECT_EQ(entry->HPARENTWND, w->ClientHandle());
    // The class list decides the preparation: "Edit" makes the control flat with appearance 0 and
    // leaves transparency alone, while "Button" below does the reverse.
    EXPECT_EQ(w->Prop(C::ENTRY, Prop::Flat), "1");
    EXPECT_EQ(w->Prop(C::ENTRY, Prop::Appearance), "0");
    EXPECT_EQ(w->Prop(C::ENTRY, Prop::Transparent), "");

    auto radio = Attached(C::RADIO, "Button", &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(w->Prop(C::RADIO, Prop::Transparent), "1");
    EXPECT_EQ(w->Prop(C::RADIO, Prop::Flat), "");

    // Read before attaching, because the expectation is that the value does not change, whatever
    // it is.
    const std::string listFlat = w->Prop(C::LIST, Prop::Flat);
    auto list = Attached(C::LIST, "ListView", &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(w->Prop(C::LIST, Prop::Flat), listFlat);  // a plain list keeps its own
}

// Runs three ways for an attach to fail, then checks that the property, the window procedure and
// the Flat setting are as before and that no theme handle stays open.
TEST_F(Themed, AttachingFailsQuietlyAndLeavesTheControlAlone) {
    struct Case {
        const char* name;
        const char* cls;
        bool failForAll, failForThis;
    } const cases[] = {
        {"blank class", "   ", false, false},
        {"class that does not open", "Edit", true, false},
        {"class that does not open for this window", "Edit", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case keeps one case's scripted failures out of the next, and its
        // balance counts this case's handles alone.
        FakeThemeApi local;
        // The failing names are written "edit" here and "EDIT" below while the probe asks for
        // "Edit", so the match has to ignore case.
        if (c.failForAll) local.FailClass("edit");
        if (c.failForThis) local.FailClassFor(H(C::ENTRY), "EDIT");
        const auto proc = GetWindowLongPtrW(H(C::ENTRY), GWLP_WNDPROC);
        // Starts at 1 so that the expected 0 must come from Init.
        std::uint8_t result = 1;
        auto p = Attached(C::ENTRY, c.cls, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(GetPropA(H(C::ENTRY), kControlProp), nullptr);
        EXPECT_EQ(GetWindowLongPtrW(H(C::ENTRY), GWLP_WNDPROC), proc);
        EXPECT_EQ(w->Prop(C::ENTRY, Prop::Flat), "");
        EXPECT_FALSE(p->Attached());
        // The object is destroyed before the balance is read, and while the local fake is still
        // there to count a closing handle.
        p.reset();
        EXPECT_EQ(local.OpenBalance(), 0);
    }
}

TEST_F(Themed, WithoutTheLibraryNothingAttaches) {
    // Takes the library away while the fixture's engine scope is still alive; the probe then
    // reports this through NOLIB and Init refuses.
    Engine().Destroy();
    std::uint8_t result = 1;
    auto p = Attached(C::ENTRY, "Edit", &result);
    EXPECT_EQ(p->NOLIB, 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GetPropA(H(C::ENTRY), kControlProp), nullptr);
}

TEST(ThemedReal, AControlWhoseThemeIsSwitchedOffStaysPlain) {
    EngineScope engine;
    auto w = Window::Open(kKindsLayout);
    ASSERT_NE(w, nullptr);
    using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    // Fetched at run time from the uxtheme.dll already loaded in the process; GetModuleHandleA
    // does not load it. The blank names passed below switch visual styles off for that one
    // control, so READONLY on the same window must still attach.
    auto set = reinterpret_cast<SetWindowThemeFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("uxtheme.dll"), "SetWindowTheme")));
    ASSERT_NE(set, nullptr);
    set(w->ControlHandle(C::ENTRY), L" ", L" ");
    // Declared after the window, so both probes are destroyed before it.
    Probe off, on;
    off.UIWINDOW = on.UIWINDOW = w.get();
    EXPECT_EQ(off.Init(C::ENTRY), 0);
    EXPECT_EQ(on.Init(C::READONLY), 1);
}

// A themed control sits in the chain of the control's own procedure: text outside the ANSI code
// page passes through it unchanged, both ways.
TEST_F(Themed, ThemedEntriesKeepTextOutsideTheCodePage) {
    AttachManager();
    tw->AttachWindow(*w, &Engine(), 0);
    // All four must really be themed first; otherwise the texts would pass through the plain
    // control and prove nothing about the chain.
    for (int n : kEntries) ASSERT_NE(tw->FindControl(n), nullptr) << "control " << n;
    // The last text holds a character outside the Basic Multilingual Plane, which takes two UTF-16
    // units, so a procedure that handled units singly could break it.
    for (const char* text : {"Резервная копия", "Αντίγραφα", "备份文件夹", "📦 boxes"}) {
        for (int n : kEntries) {
            w->SetText(n, text);
            EXPECT_EQ(w->Text(n), text) << "control " << n;
        }
    }
    tw->CloseThemedWindow();
}

TEST_F(Themed, KillUndoesTheAttachAndASecondKillDoesNothing) {
    auto p = Attached(C::ENTRY, "Edit");
    // Saved before Kill, so the comparison does not depend on what Kill leaves in the object.
    const auto proc = reinterpret_cast<LONG_PTR>(p->OLDWNDPROCADDR);
    PaintNow(C::ENTRY);  // the first paint starts the hover timer
    ASSERT_NE(p->HTIMER, 0u);
    p->Kill();
    EXPECT_EQ(GetWindowLongPtrW(H(C::ENTRY), GWLP_WNDPROC), proc);
    EXPECT_EQ(GetPropA(H(C::ENTRY), kControlProp), nullptr);
    // The timer's id is the object's address. KillTimer must fail here because Kill has already
    // removed the timer; the assertion on HTIMER above shows that there was one to remove.
    EXPECT_FALSE(KillTimer(H(C::ENTRY), reinterpret_cast<UINT_PTR>(p.get())));
    EXPECT_EQ(fake->OpenBalance(), 0);  // the theme handle is closed too
    p->Kill();
    EXPECT_EQ(GetWindowLongPtrW(H(C::ENTRY), GWLP_WNDPROC), proc);
    // Still one close after two calls: the second Kill must not close the handle again.
    EXPECT_EQ(fake->Count(Fn::CloseThemeData), 1);
}

TEST_F(Themed, AnObjectThatCleansUpGoesWithItsControlExactlyOnce) {
    Probe::destroyed = 0;
    // A plain pointer, since the object deletes itself when its control is destroyed; a unique_ptr
    // would delete it a second time.
    auto* p = new Probe("Edit");
    p->UIWINDOW = w.get();
    p->AUTOCLEANUP = 1;
    ASSERT_EQ(p->Init(C::ENTRY), 1);
    EXPECT_EQ(ThemedControl::LiveCount(), live + 1);
    w.reset();  // the controls are destroyed with the window
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_EQ(ThemedControl::LiveCount(), live);
    EXPECT_EQ(fake->OpenBalance(), 0);
}

TEST_F(Themed, AMessageForAWindowWithoutAnObjectAnswersOne) {
    // BUTTON was never attached and so carries no object. The subclass procedure is called
    // directly to reach the branch for a window without one.
    EXPECT_EQ(ThemedControl::ControlSubclassProc(H(C::BUTTON), WM_USER + 7, 0, 0), 1);
}

// A value with the top bit set carries a system colour index in its low bits: 0x80000011 holds
// 0x11, which is 17, COLOR_GRAYTEXT. -1 stands for the button face, and plain colours, black (0)
// included, come back unchanged.
TEST(ThemedBase, ResolveColorTurnsRuntimeColoursIntoColours) {
    struct Case {
        std::int32_t colour;
        COLORREF want;
    } const cases[] = {
        {-1, GetSysColor(COLOR_BTNFACE)},
        {static_cast<std::int32_t>(0x80000011u), GetSysColor(COLOR_GRAYTEXT)},
        {static_cast<std::int32_t>(0x8000000Fu), GetSysColor(COLOR_BTNFACE)},
        {RGB(255, 0, 0), RGB(255, 0, 0)},
        {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ThemedControl::ResolveColor(c.colour), c.want) << c.colour;
}

TEST(ThemedBase, MeasureTextWidthIsTheWholeTextsWidth) {
    HDC dc = GetDC(nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const RECT narrow{0, 0, 20, 12};
    EXPECT_EQ(ThemedControl::MeasureTextWidth(dc, narrow, "", true, 0, font), 0);
    // Spaces have a width in GDI, but text made of nothing else is measured as 0.
    EXPECT_EQ(ThemedControl::MeasureTextWidth(dc, narrow, "   ", true, 0, font), 0);
    const std::string text = "A caption far wider than its rectangle";
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The old font is put back before the call under test, so MeasureTextWidth has to use the font
    // it is given rather than one left selected in the device context.
    SelectObject(dc, old);
    const int width = ThemedControl::MeasureTextWidth(dc, narrow, text, true, 0, font);
    // Shows that the text really exceeds the 20 pixel rectangle, so that the equality below rules
    // out clipping to it.
    EXPECT_GT(width, 20);
    EXPECT_EQ(width, size.cx);
    ReleaseDC(nullptr, dc);
}

TEST_F(Themed, RefreshRereadsOnlyWhileItsWindowIsCurrent) {
    auto p = Attached(C::READONLY, "Edit");
    ASSERT_TRUE(p->Attached());
    EXPECT_EQ(p->ISREADONLY, 1);
    // These changes reach the control but not the object's CAPTION and ISREADONLY, which keep
    // their old values until a Refresh succeeds.
    w->SetText(C::READONLY, "new text");
    w->SetProp(C::READONLY, Prop::ReadOnly, "0");
    {
        // While this second window is open, Refresh answers 0 and leaves both fields as they were.
        // The end of the block closes it, which makes the first window current again.
        auto upper = Window::Open(kKindsLayout);  // now the current window
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(p->Refresh(), 0);
        EXPECT_EQ(p->CAPTION, "");
        EXPECT_EQ(p->ISREADONLY, 1);
    }
    EXPECT_EQ(p->Refresh(), 1);
    EXPECT_EQ(p->CAPTION, "new text");
    EXPECT_EQ(p->ISREADONLY, 0);  // made editable: the next paint draws it editable
}

TEST_F(Themed, APaintWithoutItsParentIsSkippedAndLeavesNothingBehind) {
    // A real themed edit is needed here, because the probe's Paint only counts and draws nothing.
    auto p = std::make_unique<ThemedEdit>();
    p->UIWINDOW = w.get();
    ASSERT_EQ(p->Init(C::ENTRY), 1);
    // The window the look is copied into is gone (destroyed before a paint that was posted).
    HWND gone = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    // Swapped in after Init, which has already filled in the real parent.
    p->HPARENTWND = gone;
    PaintNow(C::ENTRY);  // classes and caches come into being once
    const int gdi = vk::test::LiveGdiObjects();
    fake->ClearCalls();
    // Twenty paints make a leak of even one object per paint stand out against the count taken
    // before.
    for (int i = 0; i < 20; ++i) PaintNow(C::ENTRY);
    EXPECT_EQ(fake->Count(Fn::DrawThemeBackground), 0);
    EXPECT_EQ(vk::test::LiveGdiObjects(), gdi);
}

// ---- the themed window ----------------------------------------------------------------------

TEST_F(Themed, TheFactoryGivesEntriesAThemedEditAndLeavesTheRestAlone) {
    AttachManager();
    // Kept to show both that attaching replaces the client area's procedure and that closing puts
    // this same one back.
    const auto clientProc = GetWindowLongPtrW(w->ClientHandle(), GWLP_WNDPROC);
    tw->AttachWindow(*w, &Engine(), 0);
    // Entries get a themed entry; these kinds never get an object. (The other kinds get theirs
    // from their own classes' rows, proved with those classes.)
    for (int n : kEntries) {
        // The cast gives null both for a missing object and for one of another kind, so this
        // checks presence and type together.
        EXPECT_NE(dynamic_cast<ThemedEdit*>(tw->FindControl(n)), nullptr) << "control " << n;
        EXPECT_EQ(Record(n).BTYPE, 8);
    }
    for (int n : {C::STRING, C::PROMPT, C::BUTTON, C::GROUP, C::OPTIONGROUP, C::TEXT, C::IMAGE, C::PROGRESS,
                  C::TOOLBAR, C::TAB, C::BARTAB})
        EXPECT_EQ(tw->FindControl(n), nullptr) << "control " << n;
    for (int n : kEntries) EXPECT_EQ(Record(n).AUTOCLEANUP, 1);
    EXPECT_EQ(tw->FindControl(C::BARENTRY), nullptr);   // in the toolbar
    EXPECT_EQ(tw->FindControl(C::DEEPENTRY), nullptr);  // three levels down in it
    EXPECT_TRUE(tw->Attached());
    EXPECT_EQ(GetPropA(w->ClientHandle(), kWindowProp), tw.get());
    EXPECT_NE(GetWindowLongPtrW(w->ClientHandle(), GWLP_WNDPROC), clientProc);
    EXPECT_EQ(w->Prop(0, Prop::Layout2), "0");

    const std::size_t count = tw->CONTROLSQ.size();
    int staying = 0;  // objects that go with their controls
    // Counts the objects that CloseThemedWindow must leave alive: attached ones marked for
    // automatic cleanup, which go later with their controls. Objects that never attached are freed
    // at close and are not counted.
    for (const ControlRecord& r : tw->CONTROLSQ) staying += r.AUTOCLEANUP == 1 && r.PCLASS->Attached();
    const int opens = fake->Count(Fn::OpenThemeData);
    tw->AttachWindow(*w, &Engine(), 0);  // again: nothing is themed twice
    EXPECT_EQ(tw->CONTROLSQ.size(), count);
    EXPECT_EQ(fake->Count(Fn::OpenThemeData), opens);

    tw->CloseThemedWindow();
    EXPECT_EQ(GetWindowLongPtrW(w->ClientHandle(), GWLP_WNDPROC), clientProc);
    EXPECT_EQ(GetPropA(w->ClientHandle(), kWindowProp), nullptr);
    EXPECT_TRUE(tw->CONTROLSQ.empty());
    // Closing empties the list but the attached objects live on; destroying the window below
    // brings the count back to the baseline.
    EXPECT_EQ(ThemedControl::LiveCount(), live + staying);
    w.reset();
    EXPECT_EQ(ThemedControl::LiveCount(), live);
    EXPECT_EQ(fake->OpenBalance(), 0);
}

TEST_F(Themed, WindowColourWhitensUncolouredInputsButNotTransparentOnes) {
    AttachManager();
    // Must be set before AttachWindow, which applies the colour.
    tw->BSETWNDCOLOR = 1;
    tw->AttachWindow(*w, &Engine(), 0);
    // Properties are read as decimal text, so white is compared as "16777215".
    const std::string white = std::to_string(RGB(255, 255, 255));
    for (int n : {C::ENTRY, C::READONLY, C::LIST, C::COMBO, C::DROPLIST, C::DROPCOMBO, C::SPIN, C::TEXT})
        EXPECT_EQ(w->Prop(n, Prop::Background), white) << "control " << n;
    // These keep -1, the value that ResolveColor turns into the button face: the transparent
    // entry, kinds that are not inputs, and the entry in the toolbar.
    for (int n : {C::CLEARENTRY, C::STRING, C::BUTTON, C::CHECK, C::BARENTRY})
        EXPECT_EQ(w->Prop(n, Prop::Background), "-1") << "control " << n;
}

// Entries have type 8, as the factory test shows. An inclusion by number beats an exclusion by
// type: with type 8 excluded and READONLY included, READONLY alone is themed. Excluding types 14
// and 15 leaves all four entries themed.
TEST_F(Themed, ExclusionAndInclusionListsChooseWhatIsThemed) {
    struct Case {
        const char* name;
        std::vector<int> excludeTypes, include, exclude, want;
    } const cases[] = {
        {"entries excluded by type", {8}, {}, {}, {}},
        {"one entry included again", {8}, {C::READONLY}, {}, {C::READONLY}},
        {"one entry excluded by number", {}, {}, {C::ENTRY}, {C::READONLY, C::DISABLED, C::CLEARENTRY}},
        {"another type excluded", {14, 15}, {}, {}, {C::ENTRY, C::READONLY, C::DISABLED, C::CLEARENTRY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so that the three lists start empty.
        AttachManager();
        for (int t : c.excludeTypes) tw->EXCLUDETYPEQ.push_back({nullptr, t});
        for (int n : c.include) tw->INCLUDEQ.push_back({nullptr, n});
        for (int n : c.exclude) tw->EXCLUDEQ.push_back({nullptr, n});
        tw->AttachWindow(*w, &Engine(), 0);
        std::vector<int> got;
        for (int n : kEntries)
            if (tw->FindControl(n)) got.push_back(n);
        EXPECT_EQ(got, c.want);
        // The numbers are copied now because CloseThemedWindow empties CONTROLSQ, and the clean-up
        // loop below still needs them.
        std::vector<int> all;
        for (const ControlRecord& r : tw->CONTROLSQ) all.push_back(r.NFEQ);
        tw->CloseThemedWindow();
        for (int n : all) {
            // An attached object lives until its control goes: take it off for the next case.
            if (auto* p = static_cast<ThemedControl*>(GetPropA(H(n), kControlProp))) DestroyObject(p);
        }
    }
}

TEST_F(Themed, ObjectsThatNeverAttachedAreFreedAtClose) {
    // Every attach fails, yet the manager still registers a record with an object for each control
    // it would have themed.
    fake->SetStylesOff(true);  // no class opens, for any kind
    AttachManager();
    tw->AttachWindow(*w, &Engine(), 0);
    ASSERT_GE(tw->CONTROLSQ.size(), 4u);
    EXPECT_EQ(ThemedControl::LiveCount(), live + static_cast<int>(tw->CONTROLSQ.size()));
    EXPECT_TRUE(tw->Attached());  // the first registered object's parent is subclassed all the same
    tw->CloseThemedWindow();
    // Checked while the window is still open: these objects are tied to no control that could free
    // them later, so the close itself has to do it.
    EXPECT_EQ(ThemedControl::LiveCount(), live);
}

TEST_F(Themed, TheApplicationFrameBrushGoesBackToTheSharedClassAtClose) {
    // The background brush belongs to the window class and so is shared by all its windows. A
    // brush left there after being deleted would affect the others too.
    const auto classBrush = GetClassLongPtrA(w->ClientHandle(), GCLP_HBRBACKGROUND);
    AttachManager();
    tw->AttachWindow(*w, &Engine(), 0);
    tw->SetAppFrameColor();
    HBRUSH made = tw->HBKGBRUSH;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetClassLongPtrA(w->ClientHandle(), GCLP_HBRBACKGROUND), reinterpret_cast<LONG_PTR>(made));
    tw->SetAppFrameColor();  // again: the first brush goes, the class's own is still remembered
    // GetObjectType answers 0 for a handle that is no longer a GDI object, which shows that the
    // first brush was deleted.
    EXPECT_EQ(GetObjectType(made), 0u);
    made = tw->HBKGBRUSH;
    tw->CloseThemedWindow();
    EXPECT_EQ(GetClassLongPtrA(w->ClientHandle(), GCLP_HBRBACKGROUND), classBrush);
    EXPECT_EQ(GetObjectType(made), 0u);  // no brush left behind
}

TEST_F(Themed, StylesSwitchedOffDetachEverythingAndSwitchedOnAttachAgain) {
    AttachManager();
    tw->AttachWindow(*w, &Engine(), 0);
    ASSERT_NE(GetPropA(H(C::ENTRY), kControlProp), nullptr);
    ASSERT_EQ(GetWindowLongA(H(C::ENTRY), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    const std::size_t objects = tw->CONTROLSQ.size();
    fake->SetStylesOff(true);
    // SendMessage returns after the message is handled, so the entry has detached itself before
    // the manager hears of the change through the client area.
    SendMessageA(H(C::ENTRY), WM_THEMECHANGED, 0, 0);  // the entry hears it first
    EXPECT_EQ(GetPropA(H(C::ENTRY), kControlProp), nullptr);
    EXPECT_NE(GetWindowLongA(H(C::ENTRY), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);  // its own border back
    SendMessageA(w->ClientHandle(), WM_THEMECHANGED, 0, 0);
    for (int n : {C::READONLY, C::DISABLED, C::CLEARENTRY}) {
        EXPECT_EQ(GetPropA(H(n), kControlProp), nullptr) << n;
        EXPECT_EQ(w->Prop(n, Prop::Flat), "") << n;
    }
    EXPECT_TRUE(tw->CONTROLSQ.empty());
    // The window is still open, so the objects were freed by the theme change and not by the
    // destruction of their controls.
    EXPECT_EQ(ThemedControl::LiveCount(), live);
    EXPECT_EQ(fake->OpenBalance(), 0);

    fake->SetStylesOff(false);
    // One message to the client area is enough: the manager goes through the controls again and
    // ends with as many records as before.
    SendMessageA(w->ClientHandle(), WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(tw->CONTROLSQ.size(), objects);
    EXPECT_NE(GetPropA(H(C::ENTRY), kControlProp), nullptr);
    EXPECT_EQ(GetWindowLongA(H(C::ENTRY), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
}

TEST_F(Themed, ThemeChangeStormsChangeNothingWhenTheStyleStays) {
    AttachManager();
    tw->AttachWindow(*w, &Engine(), 0);
    // The balance of open handles is compared, not the number of opens, so a handle may be closed
    // and opened again on each change as long as none is left over.
    const int balance = fake->OpenBalance();
    const std::size_t objects = tw->CONTROLSQ.size();
    for (int i = 0; i < 100; ++i) {
        SendMessageA(w->ClientHandle(), WM_THEMECHANGED, 0, 0);
        for (int n : {C::ENTRY, C::READONLY, C::DISABLED, C::CLEARENTRY})
            SendMessageA(H(n), WM_THEMECHANGED, 0, 0);
    }
    EXPECT_EQ(fake->OpenBalance(), balance);
    EXPECT_EQ(tw->CONTROLSQ.size(), objects);
    EXPECT_NE(GetPropA(H(C::ENTRY), kControlProp), nullptr);
}

// ---- the themed entry -----------------------------------------------------------------------

TEST_F(Themed, EachPaintDrawsTheFrameOnceInTheEntrysState) {
    AttachManager();
    tw->AttachWindow(*w, &Engine(), 0);
    struct Case {
        const char* name;
        int control;
        void (*before)(Window&, int);
        int state;
    } const cases[] = {
        {"editable", C::ENTRY, nullptr, 6},
        {"disabled", C::DISABLED, nullptr, 4},
        {"read-only, as attached", C::READONLY, nullptr, 1},
        {"read-only, disabled and enabled again", C::READONLY,
         [](Window& win, int n) {
             win.Disable(n);
             // Forces a paint while the control is disabled. Without it the disabling and enabling
             // could end in a single paint that never saw the disabled state.
             UpdateWindow(win.ControlHandle(n));
             win.Enable(n);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) c.before(*w, c.control);
        // Finishes any paint still pending, so that after ClearCalls the fake records the one
        // paint made by PaintNow.
        UpdateWindow(H(c.control));
        fake->ClearCalls();
        PaintNow(c.control);
        RECT client;
        GetClientRect(H(c.control), &client);
        const auto parents = fake->CallsFor(Fn::DrawThemeParentBackground, H(c.control));
        const auto frames = fake->CallsFor(Fn::DrawThemeBackground, H(c.control));
        ASSERT_EQ(parents.size(), 1u);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].part, 1);
        EXPECT_EQ(frames[0].state, c.state);
        // Two pixels larger than the client area each way, one for each side: a client area of 100
        // by 20 gives {0, 0, 102, 22}. The clip and the parent's background must cover the same
        // rectangle.
        const RECT a{0, 0, client.right + 2, client.bottom + 2};
        EXPECT_TRUE(EqualRect(&frames[0].rect, &a));
        EXPECT_TRUE(frames[0].hasClip && EqualRect(&frames[0].clip, &a));
        EXPECT_TRUE(EqualRect(&parents[0].rect, &a));
    }
}

TEST_F(Themed, TheFrameLandsOnePixelOutsideTheEntrysClientArea) {
    AttachManager();
    tw->AttachWindow(*w, &Engine(), 0);
    // Lets outstanding paints finish, since the picture below is taken of the window as it stands.
    ui::test::Pump(*w);
    RgbImage shot;
    ASSERT_TRUE(CaptureWindow(w->Handle(), shot, Capture::AsItIs));
    // Part 1 and state 6 are what the editable entry draws in the test above.
    const COLORREF c = FakeThemeApi::ColorOf("Edit", 1, 6);
    // COLORREF keeps red in the lowest byte, while the picture's pixels have it in the highest, so
    // the bytes are swapped: RGB(255, 0, 0) is 0x0000FF as a COLORREF and becomes 0xFF0000.
    const std::uint32_t rgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    EXPECT_EQ(RingSides(shot, w->Handle(), H(C::ENTRY), rgb), 4)
        << RingFault(shot, w->Handle(), H(C::ENTRY), rgb);
    // Inside, the entry's own painting: its first client pixel is not the frame's colour.
    EXPECT_NE(PixelAt(shot, w->Handle(), H(C::ENTRY), 0, 0), rgb);
}

}  // namespace
}  // namespace vk::theming::test
