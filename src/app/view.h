// The comparison view: fonts, colours, geometry, drawing and scrolling of the
// two text panes that show the current comparison row for row.
#pragma once

#include "comparison.h"
#include "inline_changes.h"
#include "xheaders.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The scroll position shared by both panes.
struct View {
    Block* first_block = nullptr;   // the Block holding the top row
    int top_row = 0;
    int h_offset = 0;               // columns with a fixed-width font, else pixels
    int block_offset = 0;           // index of the top row inside first_block
    int top_line[2] = {0, 0};       // per side: file line at the top row (0-based)
};
extern View view;
extern View prev_view;              // the position before the latest move

// Colour index of the characters that differ within paired lines, after the
// kinds and SELECT, so that loops over NUM_COLOUR_KINDS keep their meaning.
constexpr int CHANGE = NUM_COLOUR_KINDS;
constexpr int NUM_VIEW_COLOURS = NUM_COLOUR_KINDS + 1;

// Graphics contexts per BlockKind, then SELECT, then CHANGE.
extern GC text_gc[NUM_VIEW_COLOURS];
extern GC fill_gc[NUM_VIEW_COLOURS];
extern GC copy_gc;

// Font metrics of the view font.
extern int line_height;
extern int descent;
extern int char_width;
extern bool fixed_width;
extern int longest_width;
extern int linenum_width;

// Geometry, fonts and colours.
// Loads the first of the named fonts that the server has, with a toolkit
// warning for each one it lacks; null when it has none of them.
XFontStruct* load_font_or_fallback(Widget widget, const std::vector<std::string>& names);
void make_kind_gcs();
void pane_resized(Widget pane, XtPointer, XtPointer);
void file_label_event(Widget label, XtPointer, XEvent* event, Boolean*);
void fit_file_label(Widget label);

// The band of rows that one Block fills on the panes: `height` pixels from
// `top` (cut at the pane's height), starting at the Block's row `first_index`.
struct RowBand {
    Block* block;
    long long top;
    long long height;
    int first_index;
};
// Visits the Blocks on display from the top of the view down, one band each,
// until a pane of `pane_height` pixels is full or `visit` returns false.
// Returns where the bands end when the Blocks ran out inside the pane, else
// pane_height.
long long walk_visible_bands(long long pane_height,
                             const std::function<bool(const RowBand&)>& visit);
// The Block holding display row `row` of the comparison on display, walked
// to from the top of the view, so rows near it cost little; null for a row
// outside the comparison or with none on display.
Block* block_at_row(int row);
// The band holding pixel row `y` of a pane, if any.
std::optional<RowBand> band_at(long long pane_height, long long y);

// What other modules draw in the panes, handed to the view at start-up so
// that the view needs to know none of them.
// Marks over the text (a found match, the current difference's frame):
// every drawing of an area of a pane ends with them, in the order they were
// added, so they survive each repaint and copy-scroll like the text under them.
using PaneOverlay = void (*)(Widget pane, const XRectangle& area);
void add_pane_overlay(PaneOverlay draw);
// The byte ranges of a drawn row to show in the change colours (line `line`
// of `side` of a Block, in a pane `pane_width` pixels wide), or null for a
// plain row. The ranges must be complete as far as the pane shows the row.
using RowMarks = const LineRanges* (*)(const Block& b, Side side, int line, int pane_width);
void set_row_marks(RowMarks marks);
// How much of a row's display text a pane `width` pixels wide shows at the
// present sideways position: a byte offset at or after the end of the last
// character that reaches into the pane, so that what lies beyond it is out
// of view. Costs about as much as drawing the row.
int text_shown_end(const char* text, int length, int width);
// Told after each move of the panes, once they are repainted.
using ViewMoved = void (*)();
void on_view_moved(ViewMoved vertically, ViewMoved sideways);

// Pixels of the panes drawn so far, from exposures and from the view's own
// repaints alike: what the benchmarks count to see how much a move redraws.
extern long long pane_pixels_drawn;

// Drawing.
// The panes' expose callback; the view's own repaints draw the same way.
void expose_pane(Widget pane, XtPointer, XtPointer call_data);
void visibility_changed(Widget pane, XtPointer, XEvent* event, Boolean*);
void redraw_pane(Widget pane);
void redraw_rows(Widget pane, int y, int height);
// Redraws a Block's rows that are on screen, in both panes.
void redraw_block_rows(const Block* block);
void repaint_after_vertical_move();
void repaint_after_horizontal_move();
void show_top_lines(int left, int right);

// Scrolling.
void vertical_scrolled(Widget bar, XtPointer, XtPointer call_data);
void horizontal_scrolled(Widget bar, XtPointer, XtPointer call_data);
void move_view(int reason, int value);
// Puts `row` at the top of both panes, with the vertical bar, the side bars
// and the line numbers following; the navigation and the strip move this way.
void view_scroll_to_row(int row);
// Shows the text from `offset` (columns with a fixed-width font, else pixels).
void view_scroll_to_column(int offset);
void sync_side_positions();
void Scroll(Widget pane, XEvent* event, String* params, Cardinal* count);
// Shows the session's comparison from its first row: the position, the
// scroll bars, the file names and line numbers, and both panes. Before the
// main window exists it sets the position only.
void view_show_comparison();
