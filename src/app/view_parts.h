// What the view's own modules (view, view_font, view_draw, view_scroll)
// share with each other and with nobody else.
#pragma once

#include "xheaders.h"

// The latest visibility the server reported per pane; copying a picture is
// safe only while the whole pane is visible.
extern int pane_visibility[2];
// True while the view follows a new pane size (no copy-scrolling then).
extern bool following_resize;
// The view font once loaded, else null.
extern XFontStruct* view_font;

int pane_index(Widget pane);
void pane_size(Widget pane, int& width, int& height);

// The view font, loaded on first use and kept for the whole run.
XFontStruct* the_view_font();
// The metrics Xlib uses when drawing this byte in the view font.
const XCharStruct& font_glyph(unsigned char c);
void measure_longest_width();
void measure_font(Widget pane);

// Where byte `offset` of a row's display text begins: the pixel x from the
// pane's left edge at the present sideways position (negative when it lies
// left of the pane). Everything that marks part of a row (changes within
// lines, a found match) places itself with this.
long long text_x(const char* text, int length, int offset);
// The box the glyphs of bytes [begin, end) of a row's display text ink: x as
// text_x gives it, up and down from the baseline. Characters without ink
// (spaces) count with their advance and no height.
struct InkBox {
    long long left, right;  // the first pixel column inked and the one past the last
    int ascent, descent;    // rows inked above the baseline, and from it down
};
InkBox text_ink(const char* text, int length, int begin, int end);
// Draws bytes [begin, end) of a row's display text where they stand in the
// row, in the text colour of `colour` (a BlockKind or SELECT), over a
// background already drawn; characters outside the pane are not sent.
void draw_text_span(Display* display, Window window, int colour, const char* text, int length,
                    int begin, int end, int width, int baseline);

// Draws a rectangle of a pane from the Blocks on display.
void draw_area(Widget pane, const XRectangle& area);

int scroll_bar_value(Widget bar);
// Moves the view's top to `row`; true when it moved.
bool move_top_to_row(int row);
