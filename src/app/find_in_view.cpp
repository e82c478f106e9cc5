// Finding text in the panes. The engine's find_text does the searching; this
// module decides where a search starts, moves the view to the match and
// draws the match's mark from the panes' one drawing function, so the mark
// survives every redraw and copy-scroll like the text under it.
#include "find_in_view.h"

#include "current_difference.h"
#include "main_window.h"
#include "resources.h"
#include "session.h"
#include "view.h"
#include "view_parts.h"

#include <algorithm>
#include <utility>

namespace {

std::optional<FindRequest> latest_request;
std::optional<FindMatch> match;
// The top row the view had when the match was shown: while it stays there,
// the match is where the user left it even if it is not on screen (the
// window made smaller since).
int top_row_at_match = 0;
// Made on first use with the panes' window; its colour and clip change per mark.
GC mark_gc = nullptr;

// The row of the comparison and what a pane shows in it.
struct RowText {
    const Block* block;
    int index;              // the row's index within the Block
    const Chunk* mine;      // the pane's own chunk
    const Chunk* text;      // the chunk holding the text drawn there
};

std::optional<RowText> row_text(int row, Side side) {
    const Block* b = block_at_row(row);
    if (!b) return std::nullopt;
    const int index = row - b->firstrow;
    const Chunk& mine = side == LEFT ? b->left : b->right;
    const Chunk& opposite = side == LEFT ? b->right : b->left;
    if (index >= mine.nlines) return std::nullopt;   // filler opposite the other side's lines
    const Chunk& text = text_chunk(mine, opposite);
    if (index >= static_cast<int>(text.dtext.size())) return std::nullopt;
    return RowText{b, index, &mine, &text};
}

Widget pane_of(Side side) {
    return side == LEFT ? main_widgets().left_text : main_widgets().right_text;
}

int pane_height(Side side) {
    Widget pane = pane_of(side);
    if (!pane || !XtIsRealized(pane)) return 0;
    int width = 0, height = 0;
    pane_size(pane, width, height);
    return height;
}

// The pixel band of a row in the panes, if any of it is on screen.
std::optional<long long> row_top(int row, Side side) {
    if (line_height <= 0 || row < view.top_row) return std::nullopt;
    const long long top = static_cast<long long>(row - view.top_row) * line_height;
    if (top >= pane_height(side)) return std::nullopt;
    return top;
}

// How far the match's frame can reach beyond its row: a pixel of clearance
// and the line.
constexpr int frame_reach = 2;

// The match's row and the frame's reach beyond it, where on screen.
void redraw_match_row(const FindMatch& found) {
    if (line_height <= 0) return;
    const long long top = (static_cast<long long>(found.row) - view.top_row) * line_height;
    const long long from = std::max(0LL, top - frame_reach);
    const long long to = std::min<long long>(pane_height(found.side), top + line_height + frame_reach);
    if (to > from)
        redraw_rows(pane_of(found.side), static_cast<int>(from), static_cast<int>(to - from));
}

// Where the next search starts.
TextPlace search_start(FindDirection direction) {
    const bool left_where_it_was =
        match && (view.top_row == top_row_at_match || row_top(match->row, match->side));
    if (!left_where_it_was) return TextPlace{view.top_row, LEFT, 0};
    // From after the match's first byte, so that overlapping matches are found too.
    return TextPlace{match->row, match->side,
                     direction == FindDirection::next ? match->begin + 1 : match->begin};
}

long long last_top_row() {
    int maximum = 0, slider = 0;
    XtVaGetValues(main_widgets().sb, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
    return std::max(0, maximum - slider);
}

// Scrolls sideways as little as shows the whole match when it fits; when it
// does not fit, or lies beyond the first pane width, a quarter of the pane
// of its line stays in sight to its left.
void show_match_columns(const FindMatch& found, const RowText& row) {
    Widget pane = pane_of(found.side);
    if (!pane || !XtIsRealized(pane)) return;
    int width = 0, height = 0;
    pane_size(pane, width, height);
    const char* text = row.text->dtext[row.index];
    const int length = row.text->tlen[row.index];
    const long long unit = fixed_width ? char_width : 1;
    if (unit <= 0) return;
    const long long shown_from = static_cast<long long>(view.h_offset) * unit;
    const long long begin = text_x(text, length, found.begin) + shown_from;
    const long long end = text_x(text, length, found.end) + shown_from;
    if (begin >= shown_from && end <= shown_from + width) return;
    long long wanted = end <= width ? 0 : begin - width / 4;
    if (end - wanted > width) wanted = begin - 2 * unit;   // room for the mark's edge
    wanted = std::max(0LL, wanted);
    int maximum = 0, slider = 0;
    Widget bar = main_widgets().sbh;
    XtVaGetValues(bar, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
    const long long offset =
        std::clamp((wanted + unit - 1) / unit, 0LL, std::max(0LL, static_cast<long long>(maximum) - slider));
    XtVaSetValues(bar, XmNvalue, static_cast<int>(offset), nullptr);
    view_scroll_to_column(static_cast<int>(offset));
}

// Rows above the match: linesOfContext, or fewer where the panes are too
// short to show that many and the match below them.
long long context_rows(Side side) {
    const long long context = app_resources.lines_of_context;
    if (line_height <= 0) return context;
    const long long whole_rows = pane_height(side) / line_height;
    return std::min(context, std::max(0LL, whole_rows - 1));
}

void show_match(const FindMatch& found, const RowText& row) {
    const long long top =
        std::min(std::max(0LL, found.row - context_rows(found.side)), last_top_row());
    // A match inside a difference makes it the one the Here items act on; set
    // before the move, so that the frame is drawn once, in its new place.
    set_current_difference_at_row(found.row);
    view_scroll_to_row(static_cast<int>(top));
    top_row_at_match = view.top_row;
    show_match_columns(found, row);
}

}  // namespace

FindOutcome find_in_view(const FindRequest& request, FindDirection direction) {
    latest_request = request;
    FindOutcome outcome;
    if (!session().diff) return outcome;
    outcome.match = find_text(*session().diff, request.needle, search_start(direction),
                              FindOptions{direction == FindDirection::previous, request.ignore_case});
    std::optional<RowText> row;
    if (outcome.match) row = row_text(outcome.match->row, outcome.match->side);
    if (!row) {
        outcome.match.reset();
        return outcome;
    }
    outcome.line = row->mine->firstline + row->index + 1;
    // The old mark goes before the view moves, so that no copy of it is carried along.
    if (std::optional<FindMatch> old = std::exchange(match, std::nullopt)) redraw_match_row(*old);
    match = outcome.match;
    if (main_widgets().sb) show_match(*match, *row);
    redraw_match_row(*match);
    return outcome;
}

const std::optional<FindRequest>& latest_find_request() {
    return latest_request;
}

const std::optional<FindMatch>& marked_match() {
    return match;
}

void forget_found_match() {
    match.reset();
}

std::optional<XRectangle> match_row_on_screen() {
    if (!match) return std::nullopt;
    Widget pane = pane_of(match->side);
    const std::optional<long long> top = row_top(match->row, match->side);
    if (!pane || !top) return std::nullopt;
    int width = 0, height = 0;
    pane_size(pane, width, height);
    Display* display = XtDisplay(pane);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, XtWindow(pane), DefaultRootWindow(display), 0,
                          static_cast<int>(*top), &x, &y, &child);
    const long long shown = std::min<long long>(line_height, height - *top);
    return XRectangle{static_cast<short>(x), static_cast<short>(y),
                      static_cast<unsigned short>(width), static_cast<unsigned short>(shown)};
}

void draw_match_mark(Widget pane, const XRectangle& area) {
    const Side side = pane_index(pane) == LEFT ? LEFT : RIGHT;
    if (!match || match->side != side || line_height <= 0) return;
    Display* display = XtDisplay(pane);
    Window window = XtWindow(pane);
    int width = 0, height = 0;
    pane_size(pane, width, height);
    // Also for a row just off the pane, whose frame may reach into it.
    const long long top = (static_cast<long long>(match->row) - view.top_row) * line_height;
    if (top - frame_reach >= std::min<long long>(height, area.y + area.height) ||
        top + line_height + frame_reach <= std::max<long long>(0, area.y))
        return;
    const std::optional<RowText> row = row_text(match->row, side);
    if (!row) return;
    const char* text = row->text->dtext[row->index];
    const int length = row->text->tlen[row->index];
    // A line one pixel wide round the ink of the matched characters, a pixel
    // clear of it, so that no glyph of the match is touched. Ink that leaves
    // the row is not drawn, so the frame goes round the row's part of it.
    const InkBox ink = text_ink(text, length, match->begin, match->end);
    const long long baseline = top + line_height - descent;
    const long long ink_top = std::max(top, baseline - ink.ascent);
    const long long ink_bottom = std::min(top + line_height, baseline + ink.descent);
    const long long x0 = std::clamp(ink.left - 2, -4LL, width + 4LL);
    const long long x1 = std::clamp(ink.right + 1, -4LL, width + 4LL);
    const long long y0 = std::min(ink_top, baseline - 1) - 2;
    const long long y1 = std::max(ink_bottom, baseline) + 1;
    const int colour = row->block->selected == side ? SELECT : row->mine->kind;

    if (!mark_gc) mark_gc = XCreateGC(display, window, 0, nullptr);
    XGCValues text_colour{};
    XGetGCValues(display, text_gc[colour], GCForeground, &text_colour);
    XSetForeground(display, mark_gc, text_colour.foreground);
    XRectangle clip = area;
    XSetClipRectangles(display, mark_gc, 0, 0, &clip, 1, Unsorted);
    XDrawRectangle(display, window, mark_gc, static_cast<int>(x0), static_cast<int>(y0),
                   static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0));
}
