// The restore window with its real list: a scenario acts inside the window's own loop (idle hook)
// while the scripted host answers the dialogs.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/state.h"
#include "raw_zip.h"
#include "resources/restore_window_layout.h"
#include "restore/backup_store.h"
#include "restore/restore.h"
#include "runtime/paths.h"
#include "runtime/tables/backuphist.h"
#include "runtime/text.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "support/companion_folder.h"
#include "support/gui_leaks.h"
#include "support/scripted_host.h"
#include "support/test_env.h"
#include "theming/control.h"
#include "theming/hooks.h"
#include "tools/testkit/look.h"

namespace vk::test {
namespace {

using C = RestoreWindowCtl;

// Sets an archive file's last change (local time), as the listing reports it.
bool SetChanged(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
    // Fields not set here stay zero, so milliseconds never decide the order. SystemTimeToFileTime
    // ignores the day of the week but rejects an impossible date, such as 30 February, and the
    // function then returns false.
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    FILETIME local, utc;
    // The file system keeps times in UTC. This conversion applies the time zone's current bias
    // even to dates in the other half of the year, just as FileTimeToLocalFileTime does on the way
    // back.
    if (!SystemTimeToFileTime(&st, &local) || !LocalFileTimeToFileTime(&local, &utc)) return false;
    // The backup-semantics flag is what lets CreateFile open a directory; without it the stamp on
    // the folder named like an archive would fail. Write access to the attributes is all that
    // SetFileTime needs.
    HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    // The two null arguments leave the creation and last access times as they are.
    const bool ok = SetFileTime(f, nullptr, nullptr, &utc) != 0;
    CloseHandle(f);
    return ok;
}

// Gives each test a backup folder, a diary file and an INI file of its own, and points the GLO
// globals at them. Tests create archives with Archive, then pass Run a list of steps that act on
// the open window.
class RestoreWindowTest : public CompanionFolderTest {
  protected:
    // The base class goes first because every path below comes from App(). GLO is copied before
    // its first change so that TearDown can put it back.
    void SetUp() override {
        CompanionFolderTest::SetUp();
        backups_ = App().PathOf("Backups");
        ASSERT_TRUE(MakeFolder(backups_));
        ASSERT_TRUE(App().WriteFile("DATA\\diary.wld", "diary as it is now"));
        // A bare file name makes the Windows profile functions use the Windows folder, which is
        // why TearDown deletes it from there. The process id keeps test programs running side by
        // side out of each other's settings.
        ini_ = "VKRESTORE" + std::to_string(GetCurrentProcessId()) + ".INI";
        saved_ = GLO;
        GLO.DATAPATH = App().Data() + "\\";
        GLO.PREFIX = "Wayledger";
        GLO.INIFILE = ini_;
        ASSERT_TRUE(PutIni("Copy Data Files", "Folder", backups_, ini_));
    }
    void TearDown() override {
        // The hook installed by Run refers to Run's local variables, so it must not outlive that
        // call, however the test ended.
        ui::SetIdleHook(nullptr);
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, MAX_PATH);
        DeleteFileA((std::string(windows) + "\\" + ini_).c_str());
        GLO = saved_;
        CompanionFolderTest::TearDown();
    }

    // An archive in the backup folder holding DATA/diary.wld, changed at the given moment.
    void Archive(const std::string& name, int y, int mo, int d, int h = 9, int mi = 0, int s = 0,
                 const std::string& folder = "") {
        // An empty folder argument stands for the fixture's backup folder.
        const std::string path = (folder.empty() ? backups_ : folder) + "\\" + name;
        // The archive's own name goes into the diary text, so after a restore the file's contents
        // tell which archive was used.
        ASSERT_TRUE(WriteBytes(path, RawZip({{"DATA/diary.wld", "diary from " + name}})));
        // The date is set last, since writing the file would move its last change to the present.
        ASSERT_TRUE(SetChanged(path, y, mo, d, h, mi, s));
    }

    // Runs the window; each step runs once at an idle moment of its loop, in order; then it closes.
    void Run(std::vector<std::function<void(ui::Window&)>> steps) {
        std::deque<std::function<void(ui::Window&)>> queue(steps.begin(), steps.end());
        bool closing = false;
        // Captures by reference are sound here because RestoreWindow returns only after its loop
        // has ended, while queue and closing are still alive.
        ui::SetIdleHook([&](ui::Window& w) {
            // Idle moments of windows with another caption use up no step. Once the close has been
            // posted, the flag keeps further idle moments from posting it again.
            if (w.Caption() != "Restore Data Files" || closing) return;
            if (queue.empty()) {
                closing = true;
                // Posting leaves the close to the window's own loop, so it takes the same path as
                // a press of the button.
                w.Post(ui::EVENT_Accepted, C::CLOSEBUTTON);
                return;
            }
            // The step leaves the queue before it runs. If it reaches another idle moment itself,
            // the hook finds the next step and not the same one again, and the running function
            // isn't destroyed by the pop.
            auto step = std::move(queue.front());
            queue.pop_front();
            step(w);
        });
        RestoreWindow();
        ui::SetIdleHook(nullptr);
        // Steps left over never ran their checks, so without this line an early close would let
        // the test pass unnoticed.
        EXPECT_TRUE(queue.empty()) << "the window closed before the scenario ended";
    }

    // The highlighted archive, as the record buffer holds it once the new selection has arrived.
    static std::string Highlighted() { return Clip(BackupHistTable().GetString(tables::BAC_FILENAME)); }
    static bool ScrollBarShown(ui::Window& w) { return w.PropInt(C::LIST, ui::Prop::VScroll) != 0; }
    // The position runs from 0 at the top to 100 at the bottom, whatever the number of archives.
    static int Thumb(ui::Window& w) { return w.PropInt(C::LIST, ui::Prop::VScrollPos); }

    std::string IniFolder() { return GetIni("Copy Data Files", "Folder", "", ini_); }

    ScopedScriptedHost host_;
    std::string backups_;
    std::string ini_;
    GlobalValues saved_;
};

TEST_F(RestoreWindowTest, ShowsTheFoldersArchivesNewestFirstByTheirOwnDate) {
    // Names and dates disagree: the files' own last change decides the order.
    for (int i = 0; i < 36; ++i)
        Archive("Wayledger Backup_2023" + std::to_string(1000 + i) + ".zip", 2024, 1 + i % 12, 1 + i % 27,
                8 + i % 10, i, 0);
    // The latest generated file is i = 23, on 24 December at 11:23, so this one heads the list.
    // Its capitals also show that the prefix matches regardless of case, and its name gives no
    // date to sort by.
    Archive("WAYLEDGER-old.zip", 2024, 12, 30, 23, 59, 59);  // the newest
    // It is later than every other file here, so if the prefix test let it through it would take
    // the first row and fail the first step.
    Archive("Backup_20240307.zip", 2025, 1, 1);              // not ours
    Archive("Wayledger Backup_oldest.zip", 2021, 1, 1);
    // A folder named like an archive is not listed: it cannot be restored.
    ASSERT_TRUE(MakeFolder(backups_ + "\\Wayledger folder.zip"));
    // The date is earlier than the oldest archive's, so a listed folder would become the last row
    // and fail the check after scrolling to the bottom.
    ASSERT_TRUE(SetChanged(backups_ + "\\Wayledger folder.zip", 2020, 1, 1, 0, 0, 0));
    // Declared outside the steps because the first one measures it and the second one, as well as
    // the check after the run, uses it.
    int visible = 0;
    Run({
        [&](ui::Window& w) {
            EXPECT_EQ(w.Text(C::LOC_BACKUPFOLDER), backups_);
            EXPECT_EQ(w.Text(C::GLO_DATAPATH), GLO.DATAPATH);
            EXPECT_EQ(Highlighted(), "WAYLEDGER-old.zip");
            EXPECT_EQ(w.ListSelection(C::LIST), 1);
            EXPECT_TRUE(ScrollBarShown(w));
            EXPECT_EQ(Thumb(w), 0);
            visible = w.ListVisibleRows(C::LIST);
            EXPECT_TRUE(w.SaveScreenshot(ArtifactPath("restore_window.png")));
            // The scroll is only queued here; its effect is checked in the next step, after the
            // loop has handled it.
            w.Post(ui::EVENT_ScrollBottom, C::LIST);
        },
        [&](ui::Window& w) {
            EXPECT_EQ(Highlighted(), "Wayledger Backup_oldest.zip");  // the oldest
            // Selection counts visible rows from 1, not archives: with the list scrolled to its
            // end, the last archive sits on the last visible row.
            EXPECT_EQ(w.ListSelection(C::LIST), visible);
            EXPECT_EQ(Thumb(w), 100);
        },
    });
    EXPECT_GT(visible, 5);
}

TEST_F(RestoreWindowTest, MissingOrBlankFolderSettingListsTheDefaultFolder) {
    // The default is "Backups" under the current folder, which is where the fixture's backups are.
    const std::string shownDefault = AddBackslash(LongPath(App().Root())) + "Backups";
    Archive("Wayledger Backup_20240307_090531.zip", 2024, 3, 7);
    struct Case {
        const char* what;
        const char* value;  // nullptr: no key
    };
    // SetUp has already written a valid folder, so every case has to replace it. A null value
    // makes the profile function delete the key, while an empty string leaves the key in place
    // with nothing in it.
    for (const Case c : {Case{"no key", nullptr}, Case{"empty", ""}, Case{"blanks", "   "}}) {
        if (c.value)
            ASSERT_TRUE(PutIni(settings::kSection, "Folder", c.value, ini_));
        else
            ASSERT_TRUE(WritePrivateProfileStringA(settings::kSection, "Folder", nullptr, ini_.c_str()));
        // The text proves which folder is shown and the highlighted name proves that this folder
        // was really listed.
        Run({[&](ui::Window& w) {
            EXPECT_EQ(w.Text(C::LOC_BACKUPFOLDER), shownDefault) << c.what;
            EXPECT_EQ(Highlighted(), "Wayledger Backup_20240307_090531.zip") << c.what;
        }});
    }
}

TEST_F(RestoreWindowTest, ScrollBarShowsWithExactlyAPageOfArchives) {
    int visible = 0;
    // This run, with no archives yet, only measures how many rows fit, so the test doesn't depend
    // on font or screen resolution.
    Run({[&](ui::Window& w) { visible = w.ListVisibleRows(C::LIST); }});
    // With at least two rows, the smaller case below still has an archive to list.
    ASSERT_GT(visible, 1);
    struct Case {
        int archives;
        bool shown;
    } cases[] = {{visible - 1, false}, {visible, true}};
    // The smaller case must come first, because its files stay in the folder. If 12 rows fit, the
    // first pass writes 11 archives, and the second rewrites those and adds the twelfth.
    for (const Case& c : cases) {
        // Day and minute together keep the dates distinct: i = 27 is 28 March 9:00 and i = 28 is 1
        // March 9:01.
        for (int i = 0; i < c.archives; ++i)
            Archive("Wayledger " + std::to_string(i) + ".zip", 2024, 3, 1 + i % 28, 9, i / 28);
        Run({[&](ui::Window& w) { EXPECT_EQ(ScrollBarShown(w), c.shown) << c.archives << " archives"; }});
    }
}

TEST_F(RestoreWindowTest, RestoreAfterYesReplacesDataKeepsASafetyArchiveAndWritesTheFolder) {
    // The later of the two heads the list, so it is highlighted on opening and is the one the
    // restore takes.
    Archive("Wayledger Backup_20240307_090531.zip", 2024, 3, 7);
    Archive("Wayledger Backup_20240301_090531.zip", 2024, 3, 1);
    // Answers are used in the order given: Yes for the warning, OK for the closing message.
    host_.AnswerMessage(BUTTON_YES).AnswerMessage(BUTTON_OK);
    Run({
        [&](ui::Window& w) {
            // The window has its folder by now, so this value can only be replaced by the restore
            // itself. The INI check at the end of the test relies on that.
            ASSERT_TRUE(PutIni("Copy Data Files", "Folder", "C:\\elsewhere", ini_));  // read already
            w.Post(ui::EVENT_Accepted, C::RESTOREBUTTON);
        },
        [&](ui::Window& w) {
            EXPECT_EQ(App().ReadFile("DATA\\diary.wld"), "diary from Wayledger Backup_20240307_090531.zip");
            EXPECT_EQ(Highlighted(), "Wayledger Backup_20240307_090531.zip");  // still highlighted
            // The safety archive was made just now and so sorts above the 2024 files; one row up
            // from the restored archive reaches it.
            w.Post(ui::EVENT_ScrollUp, C::LIST);
        },
        [&](ui::Window&) {
            // Above it, the safety archive of this restore.
            EXPECT_EQ(Highlighted().rfind("Wayledger Before Restore_", 0), 0u) << Highlighted();
        },
    });
    // Stops the test before messages[0] and messages[1] are read from a list that is too short.
    ASSERT_GE(host_.messages.size(), 2u);
    const ShownMessage& warning = host_.messages[0];
    EXPECT_EQ(warning.caption, "Restore Data");
    // The warning names what the restore changes: the diary differs, the other files stay.
    EXPECT_EQ(warning.text.rfind("WARNING! Restoring data will overwrite your existing data.|", 0), 0u)
        << warning.text;
    EXPECT_NE(warning.text.find("|Are you sure that you wish to proceed?"), std::string::npos)
        << warning.text;
    // The text starts with the first sentence and contains the question; being longer than both
    // together shows that something stands between or after them.
    EXPECT_GT(warning.text.size(),
              std::string("WARNING! Restoring data will overwrite your existing data.|Are you "
                          "sure that you wish to proceed?")
                  .size())
        << warning.text;
    EXPECT_EQ(warning.icon, Icon::Exclamation);
    EXPECT_EQ(warning.buttons, BUTTON_YES | BUTTON_NO);
    // With No as the default, a stray Enter can't overwrite data.
    EXPECT_EQ(warning.defaultButton, BUTTON_NO);
    EXPECT_EQ(host_.messages[1].caption, "Data Restored");
    EXPECT_EQ(IniFolder(), backups_);
}

TEST_F(RestoreWindowTest, AnsweringNoOrAnEmptyListChangesNothing) {
    // The empty list has to be the first case, as archives made for a later one stay in the
    // folder. It counts two messages because the warning comes first, and only after Yes does the
    // window report that there is nothing to restore. An answer of 0 queues none, and the outcome
    // must equal No.
    struct Case {
        const char* label;
        bool withArchive;
        int answer;
        std::size_t messages;
    } cases[] = {{"empty list", false, BUTTON_YES, 2}, {"no", true, BUTTON_NO, 1}, {"enter", true, 0, 1}};
    for (const Case& c : cases) {
        if (c.withArchive) Archive("Wayledger Backup_1.zip", 2024, 3, 7);
        ASSERT_TRUE(PutIni("Copy Data Files", "Folder", backups_, ini_));
        // The host lives through all cases and keeps adding to this list, so the counts would
        // otherwise run together.
        host_.messages.clear();
        if (c.answer) host_.AnswerMessage(c.answer);
        // The empty second step lets one more idle moment pass between the restore request and the
        // posted close.
        Run({[&](ui::Window& w) {
                 // A hand edit of the folder reaches the INI file only with a confirmed restore.
                 w.SetText(C::LOC_BACKUPFOLDER, App().PathOf("edited"));
                 w.Update(C::LOC_BACKUPFOLDER);
                 w.Post(ui::EVENT_Accepted, C::RESTOREBUTTON);
             },
             [](ui::Window&) {}});
        EXPECT_EQ(App().ReadFile("DATA\\diary.wld"), "diary as it is now") << c.label;
        EXPECT_EQ(IniFolder(), backups_) << c.label;
        ASSERT_EQ(host_.messages.size(), c.messages) << c.label;
        if (c.messages == 2) {
            EXPECT_EQ(host_.messages[1].caption, "Restore Data");
            EXPECT_EQ(host_.messages[1].text.rfind("There is no backup to restore.", 0), 0u);
        }
    }
}

TEST_F(RestoreWindowTest, FolderButtonRefillsFromTheChosenOrTheEditedFolder) {
    const std::string other = App().PathOf("Other");
    const std::string third = App().PathOf("Third");
    ASSERT_TRUE(MakeFolder(other));
    ASSERT_TRUE(MakeFolder(third));
    Archive("Wayledger here.zip", 2024, 3, 7);
    Archive("Wayledger other.zip", 2024, 3, 7, 9, 0, 0, other);
    Archive("Wayledger third.zip", 2024, 3, 7, 9, 0, 0, third);
    // The first press of the button is cancelled and the second returns the third folder.
    host_.CancelChooser().AnswerChooser(third);
    Run({
        [&](ui::Window& w) {
            EXPECT_EQ(Highlighted(), "Wayledger here.zip");
            w.SetText(C::LOC_BACKUPFOLDER, other);  // typed by hand: the list stays
            w.Update(C::LOC_BACKUPFOLDER);
        },
        [&](ui::Window& w) {
            EXPECT_EQ(Highlighted(), "Wayledger here.zip");
            w.Post(ui::EVENT_Accepted, C::LOOKUPFILE);  // "..." then Cancel
        },
        [&](ui::Window& w) {
            // Cancelling the chooser still refills the list, from the path typed by hand.
            EXPECT_EQ(Highlighted(), "Wayledger other.zip");
            w.Post(ui::EVENT_Accepted, C::LOOKUPFILE);  // "..." then a folder
        },
        [&](ui::Window& w) {
            EXPECT_EQ(Highlighted(), "Wayledger third.zip");
            EXPECT_EQ(w.Text(C::LOC_BACKUPFOLDER), third);
        },
    });
    ASSERT_EQ(host_.chooserRequests.size(), 2u);
    EXPECT_EQ(host_.chooserRequests[0].title, "Select Folder");
    EXPECT_EQ(host_.chooserRequests[0].filter, "Folders|*.*");
    // The chooser opens at the edited path, not at the folder the list was showing.
    EXPECT_EQ(host_.chooserRequests[0].start, other);
    EXPECT_TRUE(host_.chooserRequests[0].flags & CHOOSE_FOLDER);
    EXPECT_EQ(IniFolder(), backups_);  // only a confirmed restore writes it
}

TEST_F(RestoreWindowTest, RegainingTheFocusPutsTheHighlightedArchiveAtTheHead) {
    // std::string first: a literal + a temporary string trips GCC 12's false -Wrestrict (GCC bug 105651).
    for (int i = 0; i < 30; ++i)
        Archive(std::string("Wayledger ") + std::to_string(100 + i) + ".zip", 2024, 1, 1 + i, 9);
    Run({
        [&](ui::Window& w) {
            // Archive 129 is dated 30 January and each lower number is a day older, so row 3 holds
            // 127.
            EXPECT_EQ(Highlighted(), "Wayledger 129.zip");
            w.ListSelect(C::LIST, 3);
            // Selecting the row is paired with the event that announces it; the next step then
            // finds the record buffer on the new archive.
            w.Post(ui::EVENT_NewSelection, C::LIST);
        },
        [&](ui::Window& w) {
            EXPECT_EQ(Highlighted(), "Wayledger 127.zip");
            w.Post(ui::EVENT_GainFocus);
        },
        [&](ui::Window& w) {
            // Archives 129 and 128 are still newer, so row 1 means that the page now starts at the
            // highlighted archive, not that the order changed.
            EXPECT_EQ(w.ListSelection(C::LIST), 1);
            EXPECT_EQ(Highlighted(), "Wayledger 127.zip");
        },
    });
}

// The program's theme engine for the length of a test, as the program runs it around its windows.
struct ThemeEngineRun {
    ThemeEngineRun() { theming::StartEngine(); }
    // Being a destructor, it also stops the engine when a failed ASSERT leaves the test early.
    ~ThemeEngineRun() { theming::StopEngine(); }
};

// Reads the pixel at a client position of hwnd from a picture of the whole frame, going through
// screen coordinates. With the frame at (100, 50) and the client area starting at (120, 110),
// point (3, 1) is (123, 111) on screen and (23, 61) in the picture. The result is 0xRRGGBB,
// whereas a COLORREF has red in its lowest byte.
std::uint32_t PixelOf(const RgbImage& shot, HWND frame, HWND hwnd, int x, int y) {
    RECT fr;
    GetWindowRect(frame, &fr);
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return shot.At(p.x - fr.left, p.y - fr.top);
}

TEST_F(RestoreWindowTest, ThemedListShowsTheStylesHeaderRingAndItsOwnHighlight) {
    for (int i = 0; i < 40; ++i)
        Archive("Wayledger Backup_2023" + std::to_string(1000 + i) + ".zip", 2024, 1 + i % 12, 1 + i % 27, 9,
                i);
    // Counted before the engine starts, as the measure for both looks: the classic look must match
    // it even with the engine running.
    int plainRows = 0;
    Run({[&](ui::Window& w) { plainRows = w.ListVisibleRows(C::LIST); }});
    ThemeEngineRun engine;
    for (testkit::Look look : {testkit::Look::Themed, testkit::Look::Classic}) {
        const bool themed = look == testkit::Look::Themed;
        SCOPED_TRACE(themed ? "themed" : "classic");
        testkit::ScopedLook switched(look);
        ASSERT_TRUE(switched.ok());
        Run({[](ui::Window&) {},
             [&](ui::Window& w) {
                 HWND frame = w.Handle(), list = w.ControlHandle(C::LIST);
                 RgbImage shot;
                 ASSERT_TRUE(CaptureWindow(frame, shot, Capture::AsItIs));
                 EXPECT_TRUE(WritePng(
                     ArtifactPath(themed ? "restore_window_themed.png" : "restore_window_classic.png"),
                     shot));
                 // Fewer rows in the themed look (11 dialog units a line), as many as fit.
                 if (themed)
                     EXPECT_LT(w.ListVisibleRows(C::LIST), plainRows);
                 else
                     EXPECT_EQ(w.ListVisibleRows(C::LIST), plainRows);
                 // Switches the window's measurements to pixels, which the positions in the
                 // picture need. It is switched back right after the three reads so that later
                 // calls see the usual units.
                 w.SetProp(0, ui::Prop::Pixels, "1");
                 const int header = w.PropInt(C::LIST, ui::Prop::HeaderHeight);
                 const int line = w.PropInt(C::LIST, ui::Prop::LineHeight);
                 const int date = w.PropInt(C::LIST, ui::Prop::ColWidth, 1);
                 w.SetProp(0, ui::Prop::Pixels, "0");
                 // The header band: white items or the plain header's face.
                 EXPECT_EQ(PixelOf(shot, frame, list, 3, 1),
                           themed ? 0xFFFFFFu
                                  : static_cast<std::uint32_t>((GetRValue(GetSysColor(COLOR_BTNFACE)) << 16) |
                                                               (GetGValue(GetSysColor(COLOR_BTNFACE)) << 8) |
                                                               GetBValue(GetSysColor(COLOR_BTNFACE))));
                 // The highlighted first row: the themed window's own colour, or the system's (the
                 // screen may round a channel by one).
                 const COLORREF bar = themed ? RGB(198, 200, 181) : GetSysColor(COLOR_HIGHLIGHT);
                 // Samples the middle of the Date column close to the lower edge of the first row.
                 // With a header of 20 and a line of 16, the row covers 20 to 35 and the sample is
                 // at 34.
                 const std::uint32_t got = PixelOf(shot, frame, list, date / 2, header + line - 2);
                 // Each channel is compared as a signed number, so a difference either way counts.
                 // The themed colour is 0xC6C8B5 in the picture's order.
                 EXPECT_LE(std::abs(static_cast<int>((got >> 16) & 0xFF) - GetRValue(bar)), 1)
                     << std::hex << got;
                 EXPECT_LE(std::abs(static_cast<int>((got >> 8) & 0xFF) - GetGValue(bar)), 1)
                     << std::hex << got;
                 EXPECT_LE(std::abs(static_cast<int>(got & 0xFF) - GetBValue(bar)), 1) << std::hex << got;
                 // The ring round the list and its bar, one pixel outside the client area.
                 RECT wr, fr;
                 GetWindowRect(list, &wr);
                 GetWindowRect(frame, &fr);
                 // Each column adds two to outside, for the top and bottom edges, and up to two to
                 // ring. A list 300 pixels wide must reach 600 in the themed look, while the
                 // classic look must miss at least one. The left and right edges aren't sampled.
                 int ring = 0, outside = 0;
                 for (int x = wr.left; x < wr.right; ++x) {
                     ++outside;
                     ring += shot.At(x - fr.left, wr.top - fr.top) == 0xAEAEAE;
                     ring += shot.At(x - fr.left, wr.bottom - 1 - fr.top) == 0xAEAEAE;
                     ++outside;
                 }
                 if (themed)
                     EXPECT_EQ(ring, outside);
                 else
                     EXPECT_LT(ring, outside);
                 // The Date column's divider over the rows' grid line (a right border: pixel date + 1).
                 if (themed) {
                     // Half the header's height lies inside the band, so this reads the divider
                     // there; the check below reads the same x near the foot of the list, where
                     // the grid line must not be white.
                     EXPECT_EQ(PixelOf(shot, frame, list, date + 1, header / 2), 0xB2B2B2u);
                     RECT cr;
                     GetClientRect(list, &cr);
                     EXPECT_NE(PixelOf(shot, frame, list, date + 1, cr.bottom - 2), 0xFFFFFFu);
                 }
             }});
    }
}

TEST_F(RestoreWindowTest, FiftyThemedOpensLeaveNoGdiObjectBehind) {
    for (int i = 0; i < 30; ++i)
        Archive("Wayledger Backup_2023" + std::to_string(1000 + i) + ".zip", 2024, 3, 1 + i % 27, 9, i);
    // Declared before the look, so it is destroyed after it: the look is switched back while the
    // engine still runs.
    ThemeEngineRun engine;
    testkit::ScopedLook switched(testkit::Look::Themed);
    ASSERT_TRUE(switched.ok());
    auto open = [&](int* whileOpen) {
        Run({[](ui::Window&) {},
             [&](ui::Window& w) {
                 // Forces the window and all its controls to paint at once, so that objects
                 // created while drawing are part of the count.
                 RedrawWindow(w.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                 if (whileOpen) *whileOpen = LiveGdiObjects();
             }});
    };
    open(nullptr);  // what the first open sets up for good
    const int before = LiveGdiObjects();
    // Repetition makes a small leak plain: one object lost per opening would raise the count by
    // 50.
    for (int i = 0; i < 50; ++i) open(nullptr);
    EXPECT_EQ(LiveGdiObjects(), before);
    // The GDI count says nothing of the engine's own control objects, so these are checked
    // separately; none may outlive the windows.
    EXPECT_EQ(theming::ThemedControl::LiveCount(), 0);
}

}  // namespace
}  // namespace vk::test
