#include "inline_marks.h"

#include "legend.h"
#include "view.h"

namespace {

// The view marked, handed at installation.
ComparisonView* installed = nullptr;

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
    if (installed) installed->redraw_panes();
    legend_show_change_colours(on);
}

const LineRanges* inline_marks_of(const Block& b, Side side, int line, int pane_width) {
    if (!shown) return nullptr;
    if (b.selected != NEITHER && !is_chosen(b, side)) return nullptr;
    const Chunk& chunk = chunk_of(b, side);
    if (chunk.kind != DIFF || line < 0 || static_cast<size_t>(line) >= chunk.dtext.size()) return nullptr;
    const int reach = installed->text_shown_end(chunk.dtext[static_cast<size_t>(line)], chunk.tlen[static_cast<size_t>(line)], pane_width);
    const LineRanges& ranges = cache.line(b, side, line, reach);
    return ranges.empty() ? nullptr : &ranges;
}

void inline_marks_follow_comparison() {
    cache.clear();
}

void install_inline_marks(ComparisonView& view) {
    installed = &view;
    view.set_row_marks(inline_marks_of);
}
