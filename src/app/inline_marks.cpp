#include "inline_marks.h"

#include "legend.h"
#include "main_window.h"
#include "view.h"

namespace {

bool shown = false;
// Filled only for the rows the panes draw, and kept until the comparison is
// replaced, so scrolling back over a difference costs nothing more.
InlineCache cache;

}  // namespace

bool inline_marks_shown() {
    return shown;
}

void show_inline_marks(bool on) {
    if (shown == on) return;
    shown = on;
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text})
        if (pane && XtIsRealized(pane)) redraw_pane(pane);
    legend_show_change_colours(on);
}

const LineRanges* inline_marks_of(const Block& b, Side side, int line) {
    if (!shown) return nullptr;
    if (b.selected != NEITHER && b.selected != side) return nullptr;
    const LineRanges& ranges = cache.line(b, side, line);
    return ranges.empty() ? nullptr : &ranges;
}

void inline_marks_follow_comparison() {
    cache.clear();
}
