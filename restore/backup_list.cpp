/*
 * Keeps one page of archive rows in step with a view over the table and answers the list's
 * selection, scroll and drag events. Forward means towards older archives, backward towards newer
 * ones. ReadRows moves the page: its callers set rowsToRead_ and forward_ first and find the
 * number of rows it could not read in rowsToRead_ afterwards. The record buffer is shared state:
 * view reads overwrite it, Locate searches from it, and CopyRow puts the highlighted row back.
 * Open comes before Fill, and the first refresh loads the page.
 */
#include "restore/backup_list.h"

#include <algorithm>
#include <utility>

#include "runtime/paths.h"
#include "runtime/tables/backuphist.h"
#include "runtime/tables/table.h"
#include "runtime/text.h"

namespace vk {

namespace {

using tables::BAC_DATE;
using tables::BAC_FILENAME;
using tables::BAC_TIME;

constexpr int kRecordRetrievalError = 35;
constexpr int kViewOpenError = 36;
constexpr const char* kTableName = "BACKUPHIST";
// Larger than the date or time of a real file, so in newest-first order it sorts ahead of the
// records and a read from there yields the newest archive.
constexpr std::int32_t kAfterNewest = 99999999;

}  // namespace

BackupList::BackupList(BackupStore& store, BackupListSurface& surface, std::vector<FFRecord>& dirList,
                       std::string prefix)
    : store_(store), surface_(surface), dirList_(dirList), prefix_(std::move(prefix)) {}

void BackupList::Open() {
    store_.Open();
    page_.clear();
    highlighted_ = 0;
    addRows_ = true;
    loaded_ = false;
    forceRefresh_ = false;
    healthy_ = true;
}

void BackupList::ArmKeys() {
    surface_.ArmKeys();
}

// The view goes first because it reads from the table that the store then releases.
void BackupList::Close() {
    store_.ViewClose();
    store_.Close();
}

// Compares over the length of the prefix and without regard to case, so the rest of the file name
// does not matter.
bool BackupList::MatchesPrefix(std::string_view fileName, std::string_view prefix) {
    const std::string want = Upper(Clip(prefix));
    const std::string name = Upper(Pad(LeftTrim(Clip(fileName)), want.size()));
    return name == want;
}

void BackupList::AddListed() {
    tables::Table& t = store_.Table();
    for (auto it = dirList_.rbegin(); it != dirList_.rend(); ++it) {
        // Only files: a folder named like an archive cannot be restored.
        if ((it->FILEATTRIB & ff_DIRECTORY) != 0 || !MatchesPrefix(it->FILENAME, prefix_)) continue;
        // Clearing first keeps values of the previous record out of the new one.
        t.ClearRecord();
        t.SetString(BAC_FILENAME, Cut(it->FILENAME, 255));
        t.SetLong(BAC_DATE, it->FILEDATE);
        t.SetLong(BAC_TIME, it->FILETIME);
        store_.Add();
    }
}

void BackupList::AddArchive(std::string_view folder, std::string_view fileName) {
    // Both sides end in a backslash and case is ignored, so two spellings of the same folder
    // compare equal.
    if (!EqualsNoCase(AddBackslash(folder), filledFolder_)) return;
    dirList_.clear();
    // The exact file name serves as the pattern, which brings in the archive's date and time
    // without listing the whole folder again.
    surface_.ListFolder(dirList_, filledFolder_ + std::string(fileName));
    AddListed();
    Refresh(true);
}

// Rows of the former folder may still be in page_ here. Their records are deleted, so the refresh
// cannot fetch them and locates from the record buffer instead, which is therefore set to the
// newest archive before it runs.
void BackupList::Fill(std::string_view folder) {
    store_.DeleteAll();
    dirList_.clear();
    filledFolder_ = AddBackslash(folder);
    surface_.ListFolder(dirList_, filledFolder_ + "*.zip");
    AddListed();
    tables::Table& t = store_.Table();
    t.ClearRecord();
    t.SetLong(BAC_DATE, kAfterNewest);
    t.SetLong(BAC_TIME, kAfterNewest);
    (void)store_.FirstAtBufferValue();  // an empty table leaves the loaded values
    forceRefresh_ = true;
    Refresh(false);
}

// Once healthy_ is false, Take ignores later events while the window is closing.
void BackupList::ReadError() {
    surface_.Warn(kRecordRetrievalError, kTableName);
    surface_.CloseWindow();
    healthy_ = false;
}

// Extends the page by up to rowsToRead_ rows in the direction of forward_. With a page present,
// reading resumes from its edge row; with an empty page, it starts wherever the caller left the
// view. The count drops once for each row accepted, so a value above 0 on return means that the
// end was reached or a read failed.
void BackupList::ReadRows() {
    std::string started;
    const int visible = surface_.VisibleRows();
    if (!page_.empty()) {
        started = forward_ ? page_.back().POSITION : page_.front().POSITION;
        (void)store_.ViewReset(started);
        // After a reset the view returns the edge row itself, which the page already holds. It is
        // skipped only if its position matches: when that record has been deleted, the first row
        // read is a new one and must be kept.
        skipFirst_ = true;
    } else {
        skipFirst_ = false;
    }
    tables::Table& t = store_.Table();
    while (rowsToRead_ > 0) {
        std::string position;
        const int rc = forward_ ? store_.ViewNext(position) : store_.ViewPrevious(position);
        if (rc == tables::ERR_EndOfTable) break;
        if (rc != tables::ERR_None) {
            ReadError();
            return;
        }
        // Noted even when no row is added to the page, because Locate needs the position of the
        // record it found.
        lastReadPosition_ = position;
        if (skipFirst_) {
            skipFirst_ = false;
            if (position == started) continue;
        }
        // The page does not outgrow the visible rows: a row added at one end pushes one off the
        // other.
        if (addRows_) {
            if (static_cast<int>(page_.size()) >= visible) {
                if (forward_) {
                    page_.erase(page_.begin());
                } else {
                    page_.pop_back();
                }
            }
            BackupRow row;
            row.DATE = t.GetLong(BAC_DATE);
            row.TIME = t.GetLong(BAC_TIME);
            row.FILENAME = Clip(t.GetString(BAC_FILENAME));
            row.POSITION = position;
            if (forward_) {
                page_.push_back(std::move(row));
            } else {
                page_.insert(page_.begin(), std::move(row));
            }
        }
        --rowsToRead_;
    }
    // Switching rows off holds for one call only.
    addRows_ = true;
}

void BackupList::RestartView() {
    store_.ViewClose();
    int rc = store_.ViewSetStart();
    if (rc == tables::ERR_None) rc = store_.ViewOpen();
    if (rc != tables::ERR_None) surface_.Warn(kViewOpenError, kTableName);
}

// Fills an empty page from a starting point, then picks the highlighted row and shows both. The
// mode gives the starting point and, through forward_, the direction of the first pass.
void BackupList::Rebuild(Mode mode) {
    surface_.WaitCursor(true);
    mode_ = mode;
    // Locate has emptied the page, so ReadRows skips nothing and the located record becomes the
    // first row.
    if (mode_ == Mode::OnPosition) {
        highlightedPosition_ = lastReadPosition_;
        (void)store_.ViewReset(highlightedPosition_);
        mode_ = Mode::OnTop;
    } else if (!page_.empty()) {
        const bool inPage = highlighted_ >= 1 && highlighted_ <= static_cast<int>(page_.size());
        highlightedPosition_ = inPage ? page_[highlighted_ - 1].POSITION : page_.back().POSITION;
        (void)store_.ViewReset(page_.front().POSITION);
        mode_ = Mode::OnCurrent;
    } else {
        highlightedPosition_.clear();
        RestartView();
    }

    const int visible = surface_.VisibleRows();
    page_.clear();
    rowsToRead_ = visible;
    forward_ = mode_ != Mode::OnBottom;
    ReadRows();
    // Near the oldest archive the first pass falls short, and a second one fills up from the other
    // side. With 10 visible rows and the located record third from the end, the first pass reads 3
    // rows, the second puts 7 newer ones above them, and the located record is then row 8.
    if (healthy_ && !highlightedPosition_.empty() && static_cast<int>(page_.size()) < visible) {
        if (page_.empty()) RestartView();
        rowsToRead_ = visible - static_cast<int>(page_.size());
        forward_ = mode_ == Mode::OnBottom;
        ReadRows();
    }

    if (!page_.empty()) {
        int row = 0;
        // The second pass may have shifted the rows, so the highlighted one is found by its
        // position; if it is gone, the last row takes its place.
        if (!highlightedPosition_.empty()) {
            for (std::size_t i = 0; i < page_.size() && row == 0; ++i)
                if (page_[i].POSITION == highlightedPosition_) row = static_cast<int>(i) + 1;
            if (row == 0) row = static_cast<int>(page_.size());
        } else {
            row = mode_ == Mode::OnBottom ? static_cast<int>(page_.size()) : 1;
        }
        highlighted_ = row;
        ShowPage();
        CopyRow(highlighted_);
    } else {
        ClearBuffer();
        highlighted_ = 0;
        ShowPage();
    }
    surface_.WaitCursor(false);
    mode_ = Mode::None;
}

// Looks for the first record at or beyond the buffer's date and time with a single read that adds
// no row, then rebuilds the page from there.
void BackupList::Locate() {
    store_.ViewClose();
    int rc = store_.ViewSetBufferValue();
    if (rc == tables::ERR_None) rc = store_.ViewOpen();
    if (rc != tables::ERR_None) surface_.Warn(kViewOpenError, kTableName);
    // With rows left in the page, ReadRows would reset the view to one of them and lose the place
    // just set.
    page_.clear();
    rowsToRead_ = 1;
    forward_ = true;
    addRows_ = false;
    ReadRows();
    if (!healthy_) return;
    // A record found leaves rowsToRead_ at 0. If it is still 1, nothing lies at or beyond that
    // point, and the page is built backward from the oldest archive.
    Rebuild(rowsToRead_ == 0 ? Mode::OnPosition : Mode::OnBottom);
    PostNewSelection();
}

// If the record no longer exists, the buffer keeps what it held.
void BackupList::FetchHighlighted() {
    if (highlighted_ < 1 || highlighted_ > static_cast<int>(page_.size())) return;
    (void)store_.Reget(page_[highlighted_ - 1].POSITION);
}

// Rebuilds the page when forced or not yet loaded; otherwise it only copies the highlighted row
// into the buffer and redraws. It works from the table, so new files in the folder show up only
// after Fill or AddArchive.
void BackupList::Refresh(bool force) {
    if (force) forceRefresh_ = true;
    if (forceRefresh_ || !loaded_) {
        // Locate searches from the buffer, so the highlighted record has to be in it for the page
        // to stay at the same place.
        if (!page_.empty()) FetchHighlighted();
        RestartView();
        if (!loaded_) {
            page_.clear();
            Rebuild(Mode::OnTop);
            PostNewSelection();
            loaded_ = true;
        } else {
            Locate();
        }
        if (!page_.empty()) CopyRow(highlighted_);
        // This reads both ends of the view and leaves the last record read in the buffer. The
        // queued NewSelection event, or FetchHighlighted, brings the highlighted one back.
        if (healthy_) ComputeStops();
    } else if (!page_.empty()) {
        CopyRow(highlighted_);
    }
    surface_.SetThumb(thumb_);
    surface_.Redisplay();
    forceRefresh_ = false;
}

// Reads the oldest (backward) or the newest (forward) archive; false when there is none or on error.
bool BackupList::ReadEnd(bool forward, std::int32_t& date) {
    // The restart is needed for each end, because an earlier read has moved the view.
    RestartView();
    std::string position;
    const int rc = forward ? store_.ViewNext(position) : store_.ViewPrevious(position);
    if (rc == tables::ERR_EndOfTable) return false;
    if (rc != tables::ERR_None) {
        ReadError();
        return false;
    }
    date = store_.Table().GetLong(BAC_DATE);
    return true;
}

// Spreads 100 dates evenly from the newest archive (stops_[0]) to the oldest (stops_[99]), so that
// a thumb position can be turned into a date and back. If either end cannot be read, the former
// stops stay.
void BackupList::ComputeStops() {
    std::int32_t date = 0;
    if (!ReadEnd(false, date)) return;
    lastKeyDate_ = date;
    if (!ReadEnd(true, date)) return;
    firstKeyDate_ = date;
    // The step is zero or negative. With 80099 as the newest date and 80000 as the oldest it is
    // -1.0, and stops_[49] becomes 80099 - 49 = 80050.
    const double step = static_cast<double>(lastKeyDate_ - firstKeyDate_) / 99.0;
    stops_[0] = firstKeyDate_;
    stops_[99] = lastKeyDate_;
    for (int k = 2; k <= 99; ++k) stops_[k - 1] = static_cast<std::int32_t>(firstKeyDate_ + step * (k - 1));
}

// Keeps at most one such event queued; NewSelection clears the flag when it runs.
void BackupList::PostNewSelection() {
    if (newSelectionPosted_) return;
    newSelectionPosted_ = true;
    surface_.PostToList(ListEvent::NewSelection);
}

void BackupList::ShowPage() {
    surface_.SetRows(page_);
    surface_.Select(highlighted_);
}

// Takes the values from the page and not from the view, so the place of the next read does not
// change.
void BackupList::CopyRow(int row) {
    if (row < 1 || row > static_cast<int>(page_.size())) return;
    const BackupRow& r = page_[row - 1];
    tables::Table& t = store_.Table();
    t.SetLong(BAC_DATE, r.DATE);
    t.SetLong(BAC_TIME, r.TIME);
    t.SetString(BAC_FILENAME, r.FILENAME);
}

void BackupList::ClearBuffer() {
    store_.Table().ClearRecord();
}

void BackupList::Take(ListEvent event, int thumbPosition) {
    if (!healthy_) return;
    switch (event) {
        case ListEvent::NewSelection:
            NewSelection();
            break;
        case ListEvent::ScrollDrag:
            ThumbDrag(thumbPosition);
            break;
        case ListEvent::AlertKey:
            AlertKey();
            break;
        default:
            Navigate(event);
            break;
    }
}

void BackupList::NewSelection() {
    newSelectionPosted_ = false;
    const int key = surface_.LastKey();
    if (key == LISTKEY_MouseRight || key == LISTKEY_AppsKey) {
        // The list has no context menu: the key is only taken off the list.
        surface_.ForgetKey();
        return;
    }
    if (page_.empty()) return;
    const int selected = surface_.Selection();
    if (selected >= 1 && selected <= static_cast<int>(page_.size())) highlighted_ = selected;
    CopyRow(highlighted_);
    // Only a full page gets a scroll bar and a new thumb position.
    if (static_cast<int>(page_.size()) == surface_.VisibleRows()) {
        surface_.ShowVScroll(true);
        const std::int32_t date = page_[highlighted_ - 1].DATE;
        // Finds the last stop that is not older than the highlighted date. With stops from 80099
        // down to 80000, date 80050 gives k = 50, and the newest date gives k = 1, shown as 0.
        int k = 100;
        while (k >= 1 && stops_[k - 1] < date) --k;
        thumb_ = k <= 1 ? 0 : k;
    } else {
        surface_.ShowVScroll(false);
    }
    Refresh(false);
}

// Moves the highlight inside the page while it can, and reads rows only at an edge or for a whole
// page.
void BackupList::Navigate(ListEvent event) {
    if (page_.empty()) return;
    const int visible = surface_.VisibleRows();
    auto count = [this] { return static_cast<int>(page_.size()); };
    switch (event) {
        case ListEvent::ScrollUp:
            if (highlighted_ > 1) {
                --highlighted_;
            } else {
                rowsToRead_ = 1;
                forward_ = false;
                ReadRows();
                highlighted_ = 1;
            }
            break;
        case ListEvent::ScrollDown:
            if (highlighted_ < count()) {
                ++highlighted_;
            } else {
                rowsToRead_ = 1;
                forward_ = true;
                ReadRows();
                highlighted_ = count();
            }
            break;
        case ListEvent::PageUp:
            rowsToRead_ = visible;
            forward_ = false;
            ReadRows();
            // A full page read leaves 0 and keeps the highlight on its row. If only 7 of 10 rows
            // were left, 3 remain and the highlight moves from row 4 to row 1; PageDown mirrors
            // this.
            highlighted_ = std::max(1, highlighted_ - rowsToRead_);
            break;
        case ListEvent::PageDown:
            rowsToRead_ = visible;
            forward_ = true;
            ReadRows();
            highlighted_ = std::min(count(), highlighted_ + rowsToRead_);
            break;
        case ListEvent::ScrollTop:
        case ListEvent::ScrollBottom:
            page_.clear();
            RestartView();
            rowsToRead_ = visible;
            // From a restarted view, a forward read begins at the newest archive and a backward
            // read at the oldest, so one flag serves both ends.
            forward_ = event == ListEvent::ScrollTop;
            ReadRows();
            highlighted_ = forward_ ? 1 : count();
            break;
        default:
            return;
    }
    if (!healthy_) return;
    if (page_.empty()) {
        highlighted_ = 0;
        ClearBuffer();
    }
    ShowPage();
    PostNewSelection();
}

// Positions 2 to 99 map to stops_[position - 1], so 50 uses stops_[49]. The two ends are queued as
// scroll events and come back through Navigate.
void BackupList::ThumbDrag(int position) {
    if (position <= 1) {
        surface_.PostToList(ListEvent::ScrollTop);
    } else if (position >= 100) {
        surface_.PostToList(ListEvent::ScrollBottom);
    } else {
        // Every archive of the stop's date and the highlighted time qualifies, whatever its name.
        store_.Table().SetLong(BAC_DATE, stops_[position - 1]);
        store_.Table().SetString(BAC_FILENAME, "");
        Locate();
    }
}

// A right click first moves the highlight to the row under the mouse.
void BackupList::AlertKey() {
    const int key = surface_.LastKey();
    if (key == LISTKEY_MouseRight || key == LISTKEY_AppsKey) {
        const int row = surface_.MouseRow();
        if (!page_.empty() && row >= 1 && row <= static_cast<int>(page_.size())) {
            surface_.Select(row);
            highlighted_ = row;
        }
        // This call makes the list forget the key. Otherwise the event queued below would be taken
        // for another right click and would not copy the row.
        NewSelection();
    }
    PostNewSelection();
}

}  // namespace vk
