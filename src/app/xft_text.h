// The panes' text in an Xft face: the face named by the faceName and
// faceSize resources, fontconfig's fallback faces for the characters it
// lacks, the text colour of every kind, and drawing glyphs placed one by one.
#pragma once

#include "xheaders.h"

#include <cstddef>

// Opens the face; false, after a toolkit warning, when fontconfig has no face
// of that name (the panes then keep the core font). `size` in points, empty
// for fontconfig's own choice.
bool xft_open_face(Widget widget, const char* name, const char* size);
bool xft_face_open();

struct XftFaceMetrics {
    int ascent;
    int descent;
    int char_width;     // the advance of "M"
    bool monospaced;
};
XftFaceMetrics xft_face_metrics();
// Widest ink a glyph of the face can have, for deciding what may show.
int xft_max_advance();

// The pixels a character's glyph inks around its origin: columns
// [left, right), rows from `ascent` above the baseline to `descent` below.
struct GlyphInk {
    int left, right, ascent, descent;
};
GlyphInk xft_ink(char32_t code);

// True when the character's glyph inks above the face's ascent or below its
// descent, out of its row.
bool xft_leaves_row(char32_t code);

// Pixels the pen moves after drawing this character.
int xft_advance(char32_t code);

struct XftPlaced {
    char32_t code;
    int x;              // of its origin, in the window
};
// Draws the characters in the colour `foreground` with one request to the
// server, each at its own place.
void xft_draw(Display* display, Window window, Pixel foreground, const XftPlaced* glyphs, size_t count,
              int baseline);
// Limits Xft's drawing in the window to `region` (copied), or lifts the limit.
void xft_clip(Display* display, Window window, Region region);
// Limits it to one rectangle.
void xft_clip_rectangle(Display* display, Window window, const XRectangle& area);
