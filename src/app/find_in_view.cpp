// Finding text in the panes. The engine's find_text does the searching; this
// module decides where a search starts, moves the view to the match and
// draws the match's mark from the panes' one drawing function, so the mark
// survives every redraw and copy-scroll like the text under it.
#include "find_in_view.h"

#include "current_difference.h"
#include "resources.h"
#include "view.h"

#include <algorithm>
#include <utility>

namespace {

// The view searched, handed at installation.
ComparisonView* installed = nullptr;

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
    const Block* b = installed->block_at_row(row);
    if (!b) return std::nullopt;
    const int index = row - b->firstrow;
    const Chunk& mine = chunk_of(*b, side);
    if (index >= mine.nlines) return std::nullopt;   // filler opposite the other side's lines
    const Chunk& text = shown_chunk(*b, side);
    if (index >= static_cast<int>(text.dtext.size())) return std::nullopt;
    return RowText{b, index, &mine, &text};
}

// The pane showing a side.
Widget pane_of(Side side) {
    return installed->pane(installed->pane_showing(side));
}

int pane_height(Side side) {
    Widget pane = pane_of(side);
    if (!XtIsRealized(pane)) return 0;
    return ComparisonView::pane_size(pane).height;
}

// The pixel band of a row in the panes, if any of it is on screen.
std::optional<long long> row_top(int row, Side side) {
    if (row < installed->position().top_row) return std::nullopt;
    const long long top = installed->row_top(row);
    if (top >= pane_height(side)) return std::nullopt;
    return top;
}

// How far the match's frame can reach beyond its row: a pixel of clearance
// and the line.
constexpr int frame_reach = 2;

// The match's row and the frame's reach beyond it, where on screen.
void redraw_match_row(const FindMatch& found) {
    const int line_height = installed->line_height();
    const long long top = installed->row_top(found.row);
    const long long from = std::max(0LL, top - frame_reach);
    const long long to = std::min<long long>(pane_height(found.side), top + line_height + frame_reach);
    if (to > from)
        installed->redraw_rows(pane_of(found.side), static_cast<int>(from), static_cast<int>(to - from));
}

// Where the next search starts.
TextPlace search_start(FindDirection direction) {
    const int top_row = installed->position().top_row;
    const bool left_where_it_was =
        match && (top_row == top_row_at_match || row_top(match->row, match->side));
    if (!left_where_it_was) return TextPlace{top_row, LEFT, 0};
    // From after the match's first byte, so that overlapping matches are found too.
    return TextPlace{match->row, match->side,
                     direction == FindDirection::next ? match->begin + 1 : match->begin};
}

// Scrolls sideways as little as shows the whole match when it fits; when it
// does not fit, or lies beyond the first pane width, a quarter of the pane
// of its line stays in sight to its left.
void show_match_columns(const FindMatch& found, const RowText& row) {
    Widget pane = pane_of(found.side);
    if (!XtIsRealized(pane)) return;
    const int width = ComparisonView::pane_size(pane).width;
    const char* text = row.text->dtext[row.index];
    const int length = row.text->tlen[row.index];
    const long long unit = installed->font().column_pixels();
    const long long shown_from = installed->scrolled_pixels();
    const long long begin = installed->text_x(text, length, found.begin) + shown_from;
    const long long end = installed->text_x(text, length, found.end) + shown_from;
    if (begin >= shown_from && end <= shown_from + width) return;
    long long wanted = end <= width ? 0 : begin - width / 4;
    if (end - wanted > width) wanted = begin - 2 * unit;   // room for the mark's edge
    wanted = std::max(0LL, wanted);
    int maximum = 0, slider = 0;
    Widget bar = installed->widgets().columns_bar;
    XtVaGetValues(bar, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
    const long long offset =
        std::clamp((wanted + unit - 1) / unit, 0LL, std::max(0LL, static_cast<long long>(maximum) - slider));
    XtVaSetValues(bar, XmNvalue, static_cast<int>(offset), nullptr);
    installed->scroll_to_column(static_cast<int>(offset));
}

// Rows above the match: linesOfContext, or fewer where the panes are too
// short to show that many and the match below them.
long long context_rows(Side side) {
    const long long context = app_resources.lines_of_context;
    const long long whole_rows = pane_height(side) / installed->line_height();
    return std::min(context, std::max(0LL, whole_rows - 1));
}

void show_match(const FindMatch& found, const RowText& row) {
    const int top = installed->top_showing(found.row, context_rows(found.side));
    // A match inside a difference makes it the one the Here items act on; set
    // before the move, so that the frame is drawn once, in its new place.
    set_current_difference_at_row(found.row);
    current_difference_comes_into_sight();
    installed->scroll_to_row(top);
    top_row_at_match = installed->position().top_row;
    show_match_columns(found, row);
}

}  // namespace

FindOutcome find_in_view(const FindRequest& request, FindDirection direction) {
    latest_request = request;
    FindOutcome outcome;
    const DiffInfo* diff = installed ? installed->comparison() : nullptr;
    if (!diff) return outcome;
    outcome.match = find_text(*diff, request.needle, search_start(direction),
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
    show_match(*match, *row);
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
    if (!installed) return std::nullopt;
    Widget pane = pane_of(match->side);
    const std::optional<long long> top = row_top(match->row, match->side);
    if (!top) return std::nullopt;
    const ComparisonView::Size size = ComparisonView::pane_size(pane);
    const int width = size.width, height = size.height;
    Display* display = XtDisplay(pane);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, XtWindow(pane), DefaultRootWindow(display), 0,
                          static_cast<int>(*top), &x, &y, &child);
    const long long shown = std::min<long long>(installed->line_height(), height - *top);
    return XRectangle{static_cast<short>(x), static_cast<short>(y),
                      static_cast<unsigned short>(width), static_cast<unsigned short>(shown)};
}

namespace {

// The mark of the match, if it lies in this pane, where it meets `area`: an
// overlay of the panes' drawing, over the rows it drew.
void draw_match_mark(Widget pane, const XRectangle& area) {
    const Side side = installed->side_of_pane(installed->pane_index(pane));
    if (!match || match->side != side) return;
    Display* display = XtDisplay(pane);
    Window window = XtWindow(pane);
    const ComparisonView::Size size = ComparisonView::pane_size(pane);
    const int width = size.width, height = size.height;
    const int line_height = installed->line_height();
    // Also for a row just off the pane, whose frame may reach into it.
    const long long top = installed->row_top(match->row);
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
    const InkBox ink = installed->text_ink(text, length, match->begin, match->end);
    const long long baseline = top + line_height - installed->font().descent;
    const long long ink_top = std::max(top, baseline - ink.ascent);
    const long long ink_bottom = std::min(top + line_height, baseline + ink.descent);
    const long long x0 = std::clamp(ink.left - 2, -4LL, width + 4LL);
    const long long x1 = std::clamp(ink.right + 1, -4LL, width + 4LL);
    const long long y0 = std::min(ink_top, baseline - 1) - 2;
    const long long y1 = std::max(ink_bottom, baseline) + 1;
    const int colour = chunk_colour(*row->block, side);

    if (!mark_gc) mark_gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, mark_gc, installed->font().foreground[colour]);
    XRectangle clip = area;
    XSetClipRectangles(display, mark_gc, 0, 0, &clip, 1, Unsorted);
    XDrawRectangle(display, window, mark_gc, static_cast<int>(x0), static_cast<int>(y0),
                   static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0));
}

}  // namespace

void install_find_in_view(ComparisonView& view) {
    installed = &view;
    view.add_overlay(draw_match_mark);
}
