// The backup list of the restore window: the archives of one folder in the in-memory table
// BACKUPHIST, browsed newest first through a view, one page of rows held by the list at a time.
// Portable: the window's list and the table reach it through the two interfaces below, so the
// browse runs the same against the real window and against test fakes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files.h"

namespace vk::tables {
class Table;
}

namespace vk {

// One row of the page: copies of the record's fields and its position in the view.
struct BackupRow {
    std::int32_t DATE = 0;
    std::int32_t TIME = 0;
    std::string FILENAME;
    std::string POSITION;
};

// Events of the list that the browse handles.
enum class ListEvent {
    NewSelection,
    ScrollUp,
    ScrollDown,
    PageUp,
    PageDown,
    ScrollTop,
    ScrollBottom,
    ScrollDrag,
    AlertKey
};

// Keys armed on the list; the numbers are the window runtime's.
enum ListKey : int { LISTKEY_None = 0, LISTKEY_MouseLeft2 = 1, LISTKEY_MouseRight = 2, LISTKEY_AppsKey = 3 };

// What the browse needs of the window holding the list.
class BackupListSurface {
  public:
    virtual ~BackupListSurface() = default;
    virtual int VisibleRows() const = 0;  // at least 1
    virtual void SetRows(const std::vector<BackupRow>& rows) = 0;
    virtual void Select(int row) = 0;  // 1-based, 0 = none
    virtual int Selection() const = 0;
    virtual void ShowVScroll(bool show) = 0;
    virtual void SetThumb(int position) = 0;  // 0-100
    virtual void ArmKeys() = 0;               // double click, right button, context-menu key
    // Queues a list event for the window's own loop (NewSelection, ScrollTop or ScrollBottom).
    virtual void PostToList(ListEvent event) = 0;
    virtual int LastKey() const = 0;
    virtual void ForgetKey() = 0;
    virtual int MouseRow() const = 0;
    virtual void Redisplay() = 0;
    virtual void CloseWindow() = 0;
    virtual void WaitCursor(bool on) = 0;
    virtual void PopupMenu(std::string_view items) = 0;
    // Appends the entries (files and folders) matching `pattern`.
    virtual void ListFolder(std::vector<FFRecord>& list, std::string_view pattern) = 0;
    // The standard warnings: record retrieval (35) and view open (36), naming `table`.
    virtual void Warn(int warning, std::string_view table) = 0;
};

// What the browse needs of BACKUPHIST and its view. Results are table error codes (0 = done).
class BackupStore {
  public:
    virtual ~BackupStore() = default;
    virtual tables::Table& Table() = 0;  // the record buffer
    virtual void Open() = 0;             // with the use count; stops the program when it cannot
    virtual void Close() = 0;
    virtual void DeleteAll() = 0;
    virtual void Add() = 0;  // the record buffer as a new record
    // Key BAC:BYDATETIME at the record buffer's values, then the next record into the buffer.
    virtual int FirstAtBufferValue() = 0;
    virtual void ViewClose() = 0;
    virtual int ViewSetStart() = 0;        // next read = newest, previous read = oldest
    virtual int ViewSetBufferValue() = 0;  // at the buffer's date and time
    virtual int ViewOpen() = 0;
    virtual int ViewNext(std::string& position) = 0;  // into the record buffer
    virtual int ViewPrevious(std::string& position) = 0;
    virtual int ViewReset(const std::string& position) = 0;  // next read in either direction returns it
    virtual int Reget(const std::string& position) = 0;      // fails, buffer untouched, once deleted
};

class BackupList {
  public:
    BackupList(BackupStore& store, BackupListSurface& surface, std::vector<FFRecord>& dirList,
               std::string prefix);

    // Opening steps 1 and 2: the table, an empty page, nothing loaded.
    void Open();
    void ArmKeys();
    // Replaces the table's records with the folder's archives; the page is rebuilt on the newest.
    void Fill(std::string_view folder);
    // Adds one archive newly written into the folder last filled (a no-op for another folder) and
    // rebuilds the page around the highlighted archive.
    void AddArchive(std::string_view folder, std::string_view fileName);
    void Refresh(bool force);
    void Take(ListEvent event, int thumbPosition = 0);
    // Re-reads the highlighted row's record into the record buffer.
    void FetchHighlighted();
    void Close();

    // Whether a name of a folder entry is one of ours.
    static bool MatchesPrefix(std::string_view fileName, std::string_view prefix);

    const std::vector<BackupRow>& Page() const { return page_; }
    int Highlighted() const { return highlighted_; }
    int Thumb() const { return thumb_; }
    const std::array<std::int32_t, 100>& Stops() const { return stops_; }
    // False once a read error asked the window to close.
    bool Healthy() const { return healthy_; }

  private:
    enum class Mode { None, OnPosition, OnTop, OnCurrent, OnBottom };

    void AddListed();
    void ReadRows();
    void RestartView();
    void Rebuild(Mode mode);
    void Locate();
    void ComputeStops();
    [[nodiscard]] bool ReadEnd(bool forward, std::int32_t& date);
    void NewSelection();
    void Navigate(ListEvent event);
    void ThumbDrag(int position);
    void AlertKey();
    void PostNewSelection();
    void ShowPage();
    void CopyRow(int row);
    void ClearBuffer();
    void ReadError();

    BackupStore& store_;
    BackupListSurface& surface_;
    std::vector<FFRecord>& dirList_;
    std::string prefix_;
    std::string filledFolder_;

    std::vector<BackupRow> page_;
    int highlighted_ = 0;
    int rowsToRead_ = 0;
    bool forward_ = true;
    bool addRows_ = true;
    bool skipFirst_ = false;
    Mode mode_ = Mode::None;
    std::string highlightedPosition_;
    std::string lastReadPosition_;
    int thumb_ = 0;
    std::array<std::int32_t, 100> stops_{};
    std::int32_t firstKeyDate_ = 0;
    std::int32_t lastKeyDate_ = 0;
    bool newSelectionPosted_ = false;
    bool forceRefresh_ = false;
    bool loaded_ = false;
    bool healthy_ = true;
};

}  // namespace vk
