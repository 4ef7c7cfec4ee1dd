#include <gtest/gtest.h>

#include "browse_fixture.h"

namespace vk::test {
namespace {

using Names = std::vector<std::string>;

TEST(BackupListPrefix, ComparesThePrefixAloneWithoutRegardToCase) {
    struct Case {
        const char* name;
        bool listed;
    } cases[] = {
        {"wayledger backup_20240307_090531.zip", true},
        {"WAYLEDGER-old.zip", true},
        {"Wayledger Before Restore_20240307_090531.zip", true},
        {"   Wayledger.zip", true},  // leading blanks are ignored
        {"Backup_20240307.zip", false},
        {"Wayledge.zip", false},
        {"My Wayledger.zip", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackupList::MatchesPrefix(c.name, "Wayledger "), c.listed) << c.name;
}

TEST_F(BrowseTest, FillListsArchivesOfOursNewestFirstByTheirOwnDate) {
    // The names claim another order than the files' dates; the dates decide.
    surface_.folders[kPattern] = {
        Entry("Wayledger Backup_20240101_000000.zip", 80010, 100),
        Entry("Backup_20240307.zip", 80020, 100),
        Entry("wayledger backup_20240307_090531.zip", 80001, 100),
        Entry("WAYLEDGER-old.zip", 80010, 200),            // same day, later time: newer
        Entry("Wayledger archive.zip", 80005, 100, true),  // a folder: it cannot be restored
    };
    OpenOn(10);
    EXPECT_EQ(surface_.patterns.back(), kPattern);
    EXPECT_EQ(PageNames(), (Names{"WAYLEDGER-old.zip", "Wayledger Backup_20240101_000000.zip",
                                  "wayledger backup_20240307_090531.zip"}));
    EXPECT_EQ(list_.Highlighted(), 1);
    EXPECT_EQ(BufferName(), "WAYLEDGER-old.zip");
    EXPECT_EQ(surface_.rows[0].DATE, 80010);
    EXPECT_EQ(surface_.rows[0].TIME, 200);
}

TEST_F(BrowseTest, AFolderWithoutArchivesGivesAnEmptyPageAndAClearedBuffer) {
    surface_.folders[kPattern] = {Entry("Backup_20240307.zip", 80020, 100)};
    OpenOn(5);
    EXPECT_TRUE(surface_.rows.empty());
    EXPECT_EQ(list_.Highlighted(), 0);
    EXPECT_EQ(BufferName(), "");
    EXPECT_EQ(table_.GetLong(tables::BAC_DATE), 0);
    for (ListEvent e :
         {ListEvent::ScrollDown, ListEvent::PageDown, ListEvent::ScrollTop, ListEvent::ScrollBottom}) {
        Do(e);
        EXPECT_TRUE(surface_.rows.empty());
        EXPECT_EQ(list_.Highlighted(), 0);
    }
}

TEST_F(BrowseTest, ScrollBarShowsForAFullPageAndHidesForOneFewer) {
    struct Case {
        int archives;
        bool shown;
    } cases[] = {{5, true}, {4, false}, {12, true}, {1, false}};
    for (const Case& c : cases) {
        Archives(c.archives, 1);
        OpenOn(5);
        EXPECT_GT(surface_.vscrollCalls, 0);
        EXPECT_EQ(surface_.vscroll, c.shown) << c.archives << " archives";
    }
}

TEST_F(BrowseTest, ThumbFollowsTheHighlightedArchivesDate) {
    // All on one date: every stop holds it and the thumb sits at 100 wherever the highlight is.
    Archives(8, 0);
    OpenOn(4);
    for (int s : list_.Stops()) EXPECT_EQ(s, 80000);
    EXPECT_EQ(surface_.thumb, 100);
    Click(3);
    EXPECT_EQ(surface_.thumb, 100);

    // Across dates: the newest puts it at 0, the oldest at 100.
    Archives(8, 3);
    list_.Fill(kFolder);
    Pump();
    EXPECT_EQ(HighlightedName(), "Wayledger Backup_1008.zip");
    EXPECT_EQ(surface_.thumb, 0);
    Do(ListEvent::ScrollBottom);
    EXPECT_EQ(HighlightedName(), "Wayledger Backup_1001.zip");
    EXPECT_EQ(surface_.thumb, 100);
    EXPECT_EQ(list_.Stops()[0], 80000);
    EXPECT_EQ(list_.Stops()[99], 80000 - 21);
}

TEST_F(BrowseTest, ThumbDragLocatesByTheStopsDateAndTheHighlightedTime) {
    // One archive a day over 100 days, newest 99 days after the oldest; the newest at 12:00.
    auto& entries = surface_.folders[kPattern];
    for (int i = 0; i <= 99; ++i)
        entries.push_back(Entry("Wayledger day " + std::to_string(i) + " noon.zip", 80000 - i, 4320001));
    // A later archive on the 49th day before the newest is passed over: its time is after noon.
    entries.push_back(Entry("Wayledger day 49 evening.zip", 80000 - 49, 6480001));
    OpenOn(6);
    ASSERT_EQ(HighlightedName(), "Wayledger day 0 noon.zip");
    Do(ListEvent::ScrollDrag, 50);
    EXPECT_EQ(list_.Stops()[49], 80000 - 49);
    EXPECT_EQ(surface_.rows.front().FILENAME, "Wayledger day 49 noon.zip");
    EXPECT_EQ(HighlightedName(), "Wayledger day 49 noon.zip");
    EXPECT_EQ(BufferName(), "Wayledger day 49 noon.zip");

    // The ends post top and bottom.
    Do(ListEvent::ScrollDrag, 100);
    EXPECT_EQ(HighlightedName(), "Wayledger day 99 noon.zip");
    Do(ListEvent::ScrollDrag, 1);
    EXPECT_EQ(HighlightedName(), "Wayledger day 0 noon.zip");
}

TEST_F(BrowseTest, ThumbDragNearTheOldestTopsUpTheLastPage) {
    Archives(10, 10);  // 1010 (newest) .. 1001, ten days apart
    OpenOn(4);
    Click(2);
    Do(ListEvent::ScrollDrag, 99);
    EXPECT_EQ(PageNames(), (Names{"Wayledger Backup_1004.zip", "Wayledger Backup_1003.zip",
                                  "Wayledger Backup_1002.zip", "Wayledger Backup_1001.zip"}));
    EXPECT_EQ(HighlightedName(), "Wayledger Backup_1001.zip");
}

TEST_F(BrowseTest, LineAndPageNavigationMovesThroughTheArchives) {
    Archives(7, 1);  // names 1007 (newest) .. 1001 (oldest)
    OpenOn(3);
    EXPECT_EQ(PageNames(),
              (Names{"Wayledger Backup_1007.zip", "Wayledger Backup_1006.zip", "Wayledger Backup_1005.zip"}));

    Do(ListEvent::ScrollUp);  // at the newest: nothing changes
    EXPECT_EQ(list_.Highlighted(), 1);
    EXPECT_EQ(surface_.rows.front().FILENAME, "Wayledger Backup_1007.zip");

    Do(ListEvent::ScrollDown);
    Do(ListEvent::ScrollDown);
    EXPECT_EQ(list_.Highlighted(), 3);
    Do(ListEvent::ScrollDown);  // past the page: it shifts by one
    EXPECT_EQ(PageNames(),
              (Names{"Wayledger Backup_1006.zip", "Wayledger Backup_1005.zip", "Wayledger Backup_1004.zip"}));
    EXPECT_EQ(list_.Highlighted(), 3);
    EXPECT_EQ(BufferName(), "Wayledger Backup_1004.zip");

    Do(ListEvent::PageDown);
    EXPECT_EQ(PageNames(),
              (Names{"Wayledger Backup_1003.zip", "Wayledger Backup_1002.zip", "Wayledger Backup_1001.zip"}));
    EXPECT_EQ(list_.Highlighted(), 3);

    Click(1);
    Do(ListEvent::PageDown);  // on the last page: to the oldest
    EXPECT_EQ(HighlightedName(), "Wayledger Backup_1001.zip");
    Do(ListEvent::ScrollDown);  // at the oldest: nothing changes
    EXPECT_EQ(HighlightedName(), "Wayledger Backup_1001.zip");
    EXPECT_EQ(surface_.rows.front().FILENAME, "Wayledger Backup_1003.zip");

    Do(ListEvent::PageUp);
    EXPECT_EQ(PageNames(),
              (Names{"Wayledger Backup_1006.zip", "Wayledger Backup_1005.zip", "Wayledger Backup_1004.zip"}));
    Do(ListEvent::PageUp);  // one archive left above: the highlight moves up the two rows unread
    EXPECT_EQ(surface_.rows.front().FILENAME, "Wayledger Backup_1007.zip");
    EXPECT_EQ(list_.Highlighted(), 1);
    Do(ListEvent::PageUp);
    EXPECT_EQ(HighlightedName(), "Wayledger Backup_1007.zip");

    Do(ListEvent::ScrollBottom);
    EXPECT_EQ(PageNames(),
              (Names{"Wayledger Backup_1003.zip", "Wayledger Backup_1002.zip", "Wayledger Backup_1001.zip"}));
    EXPECT_EQ(list_.Highlighted(), 3);
    Do(ListEvent::ScrollTop);
    EXPECT_EQ(HighlightedName(), "Wayledger Backup_1007.zip");
    EXPECT_EQ(BufferName(), "Wayledger Backup_1007.zip");
}

TEST_F(BrowseTest, ForcedRefreshPutsTheHighlightedArchiveAtTheHeadOfThePage) {
    Archives(9, 1);  // 1009 .. 1001
    OpenOn(4);
    Click(3);             // 1007
    list_.Refresh(true);  // the window regained the focus
    Pump();
    EXPECT_EQ(surface_.rows.front().FILENAME, "Wayledger Backup_1007.zip");
    EXPECT_EQ(list_.Highlighted(), 1);
    EXPECT_EQ(BufferName(), "Wayledger Backup_1007.zip");

    // On the last page it sits lower: the page is topped up with newer archives.
    Do(ListEvent::ScrollBottom);
    Click(3);  // 1002
    list_.Refresh(true);
    Pump();
    EXPECT_EQ(PageNames(), (Names{"Wayledger Backup_1004.zip", "Wayledger Backup_1003.zip",
                                  "Wayledger Backup_1002.zip", "Wayledger Backup_1001.zip"}));
    EXPECT_EQ(HighlightedName(), "Wayledger Backup_1002.zip");
}

TEST_F(BrowseTest, ArchivesOfTheSameMomentKeepTheHighlightThroughEveryRefresh) {
    // Copied together, four archives carry one file time: only their names tell them apart.
    struct Case {
        int visible;
        int downs;  // line downs from the top
    } cases[] = {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {2, 1}, {2, 2}, {2, 3}};
    for (const Case& c : cases) {
        surface_.folders[kPattern] = {
            Entry("Wayledger A.zip", 80000, 3600001), Entry("Wayledger B.zip", 80000, 3600001),
            Entry("Wayledger C.zip", 80000, 3600001), Entry("Wayledger D.zip", 80000, 3600001)};
        OpenOn(c.visible);
        for (int i = 0; i < c.downs; ++i) Do(ListEvent::ScrollDown);
        const std::string chosen = HighlightedName();
        const std::string at = std::to_string(c.visible) + " rows, " + std::to_string(c.downs) + " down";
        ASSERT_FALSE(chosen.empty()) << at;

        list_.Refresh(true);  // the window regained the focus
        Pump();
        EXPECT_EQ(HighlightedName(), chosen) << at << ", forced refresh";
        list_.FetchHighlighted();
        EXPECT_EQ(BufferName(), chosen) << at << ", forced refresh";

        // A restore adds its safety archive at the same moment.
        surface_.folders["C:\\Backups\\Wayledger Before.zip"] = {
            Entry("Wayledger Before.zip", 80000, 3600001)};
        list_.AddArchive(kFolder, "Wayledger Before.zip");
        Pump();
        EXPECT_EQ(HighlightedName(), chosen) << at << ", archive added";
        list_.FetchHighlighted();
        EXPECT_EQ(BufferName(), chosen) << at << ", archive added";

        list_.Refresh(true);
        Pump();
        EXPECT_EQ(HighlightedName(), chosen) << at << ", second refresh";
    }
}

TEST_F(BrowseTest, RefillFromAnotherFolderReplacesEveryRecord) {
    Archives(6, 1);
    OpenOn(3);
    Do(ListEvent::PageDown);
    surface_.folders["D:\\Other\\*.zip"] = {Entry("Wayledger other.zip", 70000, 5)};
    list_.Fill("D:\\Other\\");
    Pump();
    EXPECT_EQ(surface_.patterns.back(), "D:\\Other\\*.zip");
    EXPECT_EQ(PageNames(), (Names{"Wayledger other.zip"}));
    EXPECT_EQ(table_.Records(), 1u);
    EXPECT_EQ(BufferName(), "Wayledger other.zip");

    // An emptied folder leaves nothing of the earlier records behind.
    surface_.folders["D:\\Other\\*.zip"].clear();
    list_.Fill("D:\\Other");
    Pump();
    EXPECT_TRUE(surface_.rows.empty());
    EXPECT_EQ(list_.Highlighted(), 0);
    EXPECT_EQ(BufferName(), "");
}

TEST_F(BrowseTest, AnArchiveAddedAfterARestoreJoinsTheListAboveTheHighlight) {
    Archives(6, 1);
    OpenOn(3);
    Click(2);  // 1005
    surface_.folders["C:\\Backups\\Wayledger Before Restore_x.zip"] = {
        Entry("Wayledger Before Restore_x.zip", 80001, 5)};
    list_.AddArchive("C:\\Backups\\", "Wayledger Before Restore_x.zip");
    Pump();
    EXPECT_EQ(HighlightedName(), "Wayledger Backup_1005.zip");
    EXPECT_EQ(surface_.rows.front().FILENAME, "Wayledger Backup_1005.zip");
    Do(ListEvent::ScrollTop);
    EXPECT_EQ(HighlightedName(), "Wayledger Before Restore_x.zip");

    // Written into another folder than the one listed: the list stays as it is.
    list_.AddArchive("D:\\Elsewhere", "Wayledger Before Restore_x.zip");
    EXPECT_EQ(table_.Records(), 7u);
}

TEST_F(BrowseTest, AtMostOneNewSelectionIsQueued) {
    Archives(6, 1);
    OpenOn(3);
    list_.Take(ListEvent::ScrollDown);
    list_.Take(ListEvent::ScrollDown);
    list_.Take(ListEvent::ScrollTop);
    EXPECT_EQ(surface_.posted.size(), 1u);
    Pump();
    list_.Take(ListEvent::ScrollDown);
    EXPECT_EQ(surface_.posted.size(), 1u);
}

TEST_F(BrowseTest, RightClickHighlightsTheRowUnderTheMouse) {
    Archives(6, 1);
    OpenOn(4);
    struct Case {
        int key;
        int mouseRow;
        int highlighted;
    } cases[] = {
        {LISTKEY_MouseRight, 3, 3},
        {LISTKEY_AppsKey, 2, 2},
        {LISTKEY_MouseRight, 0, 2},  // not on a row: stays
        {LISTKEY_MouseLeft2, 4, 2},  // a double click does nothing
    };
    for (const Case& c : cases) {
        surface_.lastKey = c.key;
        surface_.mouseRow = c.mouseRow;
        Do(ListEvent::AlertKey);
        EXPECT_EQ(list_.Highlighted(), c.highlighted);
        EXPECT_EQ(BufferName(), surface_.rows[c.highlighted - 1].FILENAME);
    }
    EXPECT_EQ(surface_.menus, 0);  // the context menu has no entries
}

TEST_F(BrowseTest, FetchHighlightedRereadsTheRecordIntoTheBuffer) {
    Archives(6, 1);
    OpenOn(4);
    Click(2);
    table_.ClearRecord();
    list_.FetchHighlighted();
    EXPECT_EQ(BufferName(), "Wayledger Backup_1005.zip");
}

TEST_F(BrowseTest, AReadErrorWarnsAndAsksTheWindowToClose) {
    Archives(6, 1);
    faulty_.failReadAfter = 2;
    OpenOn(4);
    EXPECT_EQ(surface_.warnings, (std::vector<int>{35}));
    EXPECT_EQ(surface_.closeRequests, 1);
    EXPECT_EQ(surface_.rows.size(), 2u);  // the rows read so far stay
    EXPECT_FALSE(list_.Healthy());
}

TEST_F(BrowseTest, AViewOpenErrorWarnsAndWorkGoesOn) {
    Archives(3, 1);
    faulty_.failViewOpens = 1;
    OpenOn(4);
    EXPECT_EQ(surface_.warnings, (std::vector<int>{36}));
    EXPECT_EQ(surface_.closeRequests, 0);
    EXPECT_TRUE(list_.Healthy());
    EXPECT_EQ(surface_.rows.size(), 3u);
}

}  // namespace
}  // namespace vk::test
