// Speed of the backup list on large folders: filling BACKUPHIST from a listing, building the first
// page, paging through every archive, and locating by thumb drag.
//   vk_bench_restore_list [ARCHIVES] [VISIBLE-ROWS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "restore/backup_list.h"
#include "restore/backup_store.h"
#include "runtime/tables/backuphist.h"

namespace {

// A surface that draws nothing: the display calls are empty, so the timings cover the list's own
// logic and the store. What it does keep is what the list depends on, namely the row count, the
// selection, the posted events and the folder listing.
class Surface : public vk::BackupListSurface {
  public:
    int visible = 20;
    int selection = 0;
    std::vector<vk::FFRecord> entries;
    std::vector<vk::ListEvent> posted;
    int VisibleRows() const override { return visible; }
    void SetRows(const std::vector<vk::BackupRow>&) override {}
    void Select(int row) override { selection = row; }
    int Selection() const override { return selection; }
    void ShowVScroll(bool) override {}
    void SetThumb(int) override {}
    void ArmKeys() override {}
    // Posted events are kept for main's pump instead of being handed on here, so the list is not
    // entered again while it is still posting.
    void PostToList(vk::ListEvent e) override { posted.push_back(e); }
    int LastKey() const override { return 0; }
    void ForgetKey() override {}
    int MouseRow() const override { return 0; }
    void Redisplay() override {}
    void CloseWindow() override {}
    void WaitCursor(bool) override {}
    void PopupMenu(std::string_view) override {}
    void ListFolder(std::vector<vk::FFRecord>& list, std::string_view) override {
        // Appends without clearing, and the folder name is ignored: any folder yields the prepared
        // entries.
        list.insert(list.end(), entries.begin(), entries.end());
    }
    void Warn(int, std::string_view) override {}
};

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int archives = argc > 1 ? std::atoi(argv[1]) : 20000;
    Surface surface;
    surface.visible = argc > 2 ? std::atoi(argv[2]) : 20;
    for (int i = 0; i < archives; ++i) {
        vk::FFRecord r;
        r.FILENAME = "Wayledger Backup_" + std::to_string(100000 + i) + ".zip";
        // Four archives share a date and differ in time, so no two have the same date and time: i
        // = 5 gives date 79999 and time 360001.
        r.FILEDATE = 80000 - i / 4;
        r.FILETIME = 1 + (i % 4) * 360000;
        surface.entries.push_back(r);
    }
    vk::tables::MemoryTable table(vk::tables::kBackupHistName, vk::tables::BackupHistDef());
    vk::MemoryBackupStore store(table, vk::tables::BAC_BYDATETIME, [](vk::tables::Table& t) {
        t.Create();
        t.Open();
    });
    std::vector<vk::FFRecord> dirList;
    vk::BackupList list(store, surface, dirList, "Wayledger");
    auto pump = [&] {
        while (!surface.posted.empty()) {
            auto e = surface.posted.back();
            // The event leaves the vector before Take runs, because Take may post more and change
            // the vector. The newest event goes first, and the loop ends once a Take posts
            // nothing.
            surface.posted.pop_back();
            list.Take(e);
        }
    };
    list.Open();
    auto t0 = std::chrono::steady_clock::now();
    list.Fill("C:\\Backups");
    pump();
    const double fill = Ms(t0);

    t0 = std::chrono::steady_clock::now();
    // The extra page covers a partly filled last one: 20000 archives at 20 rows make 1001 page
    // downs.
    const int pages = archives / surface.visible + 1;
    for (int p = 0; p < pages; ++p) {
        list.Take(vk::ListEvent::PageDown);
        pump();
    }
    const double paging = Ms(t0);

    t0 = std::chrono::steady_clock::now();
    // Positions 2 to 99 make the 98 drags that the report divides by.
    for (int p = 2; p < 100; ++p) {
        list.Take(vk::ListEvent::ScrollDrag, p);
        pump();
    }
    const double drags = Ms(t0);
    list.Close();
    std::printf(
        "archives %d, rows %d: fill + first page %.1f ms; %d page downs %.1f ms (%.3f ms each); "
        "98 thumb drags %.1f ms (%.3f ms each)\n",
        archives, surface.visible, fill, pages, paging, paging / pages, drags, drags / 98);
    return 0;
}
