// Row text placed character by character: UTF-8 text in the core font's
// ISO 10646 variant, and any text in an Xft face. Each character goes to its
// own place (its column with a fixed-width font, else the sum of the
// advances before it), so wide characters take two columns and combining
// marks sit over the character before them; what one row shows goes to the
// server in one request (a few for a row of more than 1000 characters).
// Without -u8 and a face, the view draws the core font byte for byte
// instead (view_draw.cpp).
//
// `scrolled` is how many pixels the text has moved left by the present
// sideways position.
#pragma once

#include "pane_font.h"
#include "xheaders.h"

#include <cstddef>

// The box the glyphs of some bytes of a row's display text ink: x from the
// pane's left edge at the present sideways position, up and down from the
// baseline. Characters without ink (spaces) count with their advance and no
// height.
struct InkBox {
    long long left, right;  // the first pixel column inked and the one past the last
    int ascent, descent;    // rows inked above the baseline, and from it down
};

// True when the panes' text takes this path.
bool text_by_characters();

// Where byte `offset` of a row's display text begins, from the pane's left edge.
long long characters_x(const PaneFont& font, long long scrolled, const char* text, int length,
                       int offset);
// Draws bytes [begin, end) where they stand in the row, in the text colour
// of `colour`, over a background already drawn, in a pane `width` wide.
void draw_characters(const PaneFont& font, long long scrolled, Display* display, Window window,
                     int colour, const char* text, int length, int begin, int end, int width,
                     int baseline);
InkBox characters_ink(const PaneFont& font, long long scrolled, const char* text, int length,
                      int begin, int end);
// Pixels the whole text takes from the row's start.
long long characters_width(const PaneFont& font, const char* text, size_t length);

// Limits the Xft drawing in a pane to the area being drawn, so antialiased
// edges are not blended twice over text already there; null lifts it.
void clip_characters(Display* display, Window window, Region region);
// Limits it to one row's part of that area while the row is drawn: a glyph
// whose ink reaches above or below its row (a capital with two marks, a
// character from a fallback face) is cut at the row's edge, so what a row
// shows never depends on whether its neighbours were drawn after it, and a
// scrolled picture equals a full redraw.
void clip_characters_to_row(Display* display, Window window, const XRectangle& row);
// True when the core font has glyphs whose ink reaches above or below its
// rows, so that its text must be clipped to each row as well.
bool core_glyphs_leave_rows(const PaneFont& font);
