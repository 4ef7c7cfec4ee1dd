// A backup list on the real BACKUPHIST memory table, with a recording stand-in for the window's list
// and a scripted folder listing, so the browse can be driven event by event without Win32.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "restore/backup_list.h"
#include "restore/backup_store.h"
#include "runtime/tables/backuphist.h"
#include "runtime/text.h"

namespace vk::test {

class FakeListSurface : public BackupListSurface {
  public:
    int visible = 5;
    std::vector<BackupRow> rows;
    int selection = 0;
    bool vscroll = false;
    int vscrollCalls = 0;
    int thumb = -1;
    std::deque<ListEvent> posted;
    int lastKey = LISTKEY_None;
    int mouseRow = 0;
    int closeRequests = 0;
    int menus = 0;
    std::vector<int> warnings;
    std::map<std::string, std::vector<FFRecord>> folders;  // pattern -> entries
    std::vector<std::string> patterns;

    int VisibleRows() const override { return visible; }
    void SetRows(const std::vector<BackupRow>& r) override { rows = r; }
    void Select(int row) override { selection = row; }
    int Selection() const override { return selection; }
    void ShowVScroll(bool show) override {
        vscroll = show;
        ++vscrollCalls;
    }
    void SetThumb(int position) override { thumb = position; }
    void ArmKeys() override {}
    void PostToList(ListEvent event) override { posted.push_back(event); }
    int LastKey() const override { return lastKey; }
    void ForgetKey() override { lastKey = LISTKEY_None; }
    int MouseRow() const override { return mouseRow; }
    void Redisplay() override {}
    void CloseWindow() override { ++closeRequests; }
    void WaitCursor(bool) override {}
    void PopupMenu(std::string_view) override { ++menus; }
    void ListFolder(std::vector<FFRecord>& list, std::string_view pattern) override {
        patterns.emplace_back(pattern);
        auto it = folders.find(std::string(pattern));
        if (it != folders.end()) list.insert(list.end(), it->second.begin(), it->second.end());
    }
    void Warn(int warning, std::string_view) override { warnings.push_back(warning); }
};

// Passes every call to the real store; a test arms one failure of a view read or positioning.
class FaultyStore : public BackupStore {
  public:
    explicit FaultyStore(BackupStore& inner) : inner_(inner) {}
    int failReadAfter = -1;  // reads that succeed before the next one fails with a driver error
    int failViewOpens = 0;   // view opens that fail from now on

    tables::Table& Table() override { return inner_.Table(); }
    void Open() override { inner_.Open(); }
    void Close() override { inner_.Close(); }
    void DeleteAll() override { inner_.DeleteAll(); }
    void Add() override { inner_.Add(); }
    int FirstAtBufferValue() override { return inner_.FirstAtBufferValue(); }
    void ViewClose() override { inner_.ViewClose(); }
    int ViewSetStart() override { return inner_.ViewSetStart(); }
    int ViewSetBufferValue() override { return inner_.ViewSetBufferValue(); }
    int ViewOpen() override {
        if (failViewOpens > 0) {
            --failViewOpens;
            return tables::ERR_NotOpen;
        }
        return inner_.ViewOpen();
    }
    int ViewNext(std::string& p) override { return Fault() ? tables::ERR_Driver : inner_.ViewNext(p); }
    int ViewPrevious(std::string& p) override {
        return Fault() ? tables::ERR_Driver : inner_.ViewPrevious(p);
    }
    int ViewReset(const std::string& p) override { return inner_.ViewReset(p); }
    int Reget(const std::string& p) override { return inner_.Reget(p); }

  private:
    bool Fault() {
        if (failReadAfter < 0) return false;
        return failReadAfter-- == 0;
    }
    BackupStore& inner_;
};

inline FFRecord Entry(std::string name, std::int32_t date, std::int32_t time, bool folder = false) {
    FFRecord r;
    r.FILENAME = std::move(name);
    r.FILEDATE = date;
    r.FILETIME = time;
    r.FILEATTRIB = folder ? ff_DIRECTORY : ff_ARCHIVE;
    return r;
}

class BrowseTest : public ::testing::Test {
  protected:
    static constexpr const char* kFolder = "C:\\Backups";
    static constexpr const char* kPattern = "C:\\Backups\\*.zip";

    BrowseTest()
        : table_(tables::kBackupHistName, tables::BackupHistDef()),
          store_(table_, tables::BAC_BYDATETIME,
                 [](tables::Table& t) {
                     t.Open();
                     if (tables::ErrorCode() == tables::ERR_NotFound) {
                         t.Create();
                         t.Open();
                     }
                 }),
          faulty_(store_),
          list_(faulty_, surface_, dirList_, "Wayledger") {}

    void SetUp() override { list_.Open(); }
    void TearDown() override { list_.Close(); }

    // The archives `count` of them, newest first: archive i (0 = newest) is `daysApart * i` days
    // older than the newest, named so that name order is the reverse of date order.
    void Archives(int count, int daysApart, std::int32_t newest = 80000, std::int32_t time = 3600001) {
        auto& entries = surface_.folders[kPattern];
        entries.clear();
        for (int i = 0; i < count; ++i)
            entries.push_back(Entry("Wayledger Backup_" + std::to_string(1000 + count - i) + ".zip",
                                    newest - daysApart * i, time - i));
    }

    // Fills and opens as the restore window does, then runs the posted events.
    void OpenOn(int visible) {
        surface_.visible = visible;
        list_.Fill(kFolder);
        list_.Refresh(false);
        Pump();
    }

    // Handles every posted list event, as the window's loop would.
    void Pump() {
        for (int guard = 0; guard < 100 && !surface_.posted.empty(); ++guard) {
            ListEvent e = surface_.posted.front();
            surface_.posted.pop_front();
            list_.Take(e);
        }
    }

    // The user moves the selection onto a row of the page.
    void Click(int row) {
        surface_.selection = row;
        list_.Take(ListEvent::NewSelection);
        Pump();
    }

    void Do(ListEvent e, int thumb = 0) {
        list_.Take(e, thumb);
        Pump();
    }

    std::vector<std::string> PageNames() const {
        std::vector<std::string> names;
        for (const BackupRow& r : surface_.rows) names.push_back(r.FILENAME);
        return names;
    }
    std::string HighlightedName() const {
        const int h = list_.Highlighted();
        return h >= 1 && h <= static_cast<int>(surface_.rows.size()) ? surface_.rows[h - 1].FILENAME : "";
    }
    std::string BufferName() { return Clip(table_.GetString(tables::BAC_FILENAME)); }

    tables::MemoryTable table_;
    MemoryBackupStore store_;
    FaultyStore faulty_;
    FakeListSurface surface_;
    std::vector<FFRecord> dirList_;
    BackupList list_;
};

}  // namespace vk::test
