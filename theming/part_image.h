// A part of the visual style drawn over a large rectangle, kept as a picture of that size. Under
// Wine the style's stretched images cost about half a microsecond per pixel drawn (a sheet's pane
// of 550 x 350 pixels takes some 100 ms), and the pane is drawn again by every erase beneath a
// control on it. The picture is made once per size: for an opaque part (a 9-grid image) whose
// middle is one colour (a small drawing tells), that colour with the edges and corners drawn by the
// style at full size around it, which gives the same pixels as the style draws; otherwise from one
// drawing at full size. A part that is not opaque (what lies beneath shows through) is drawn by the
// style every time, as before, and so is everything a stand-in library of a test draws.
#pragma once
#include <windows.h>
#include <uxtheme.h>

#include "runtime/win32/scoped_win.h"

namespace vk::theming {

class PartImage {
  public:
    // Draws what the style draws for `part` in `state` over all of `rect` (DrawThemeBackground with
    // `rect` as its clip), inside `clip` only. (Wine's own drawing with a smaller clip can differ by
    // a level of grey where the clip cuts a stretched edge; the kept picture does not.)
    void Draw(HTHEME theme, HDC dc, int part, int state, const RECT& rect, const RECT& clip);
    // Lets the picture go (the theme changed, the control goes).
    void Drop();

    // For tests: how the last picture was made.
    enum class Made { None, FromEdges, FullSize, NotOpaque, Direct };
    Made LastMade() const { return made_; }

  private:
    struct Picture;
    bool Make(HTHEME theme, int part, int state, int width, int height);

    void Keep(Picture& picture);

    HTHEME theme_ = nullptr;
    int part_ = 0, state_ = 0, width_ = 0, height_ = 0;
    Made made_ = Made::None;
    win::UniqueBitmap bitmap_;
    win::UniqueDC dc_;  // goes before its bitmap
};

}  // namespace vk::theming
