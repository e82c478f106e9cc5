// Row text placed character by character: UTF-8 text in the core font's
// ISO 10646 variant, and any text in an Xft face. Each character goes to its
// own place (its column with a fixed-width font, else the sum of the
// advances before it), so wide characters take two columns and combining
// marks sit over the character before them; what one row shows goes to the
// server in one request (a few for a row of more than 1000 characters). Without -u8 and a face, the view draws the core
// font byte for byte instead (view_draw.cpp).
#pragma once

#include "view_parts.h"
#include "xheaders.h"

#include <cstddef>
#include <optional>
#include <string>

// True when the panes' text takes this path.
bool text_by_characters();

// The contract of text_x and draw_text_span (view_parts.h) on this path.
long long characters_x(const char* text, int length, int offset);
void draw_characters(Display* display, Window window, int colour, const char* text, int length,
                     int begin, int end, int width, int baseline);
InkBox characters_ink(const char* text, int length, int begin, int end);
// Pixels the whole text takes from the row's start.
long long characters_width(const char* text, size_t length);

// Limits the Xft drawing in a pane to the area being drawn, so antialiased
// edges are not blended twice over text already there; null lifts it.
void clip_characters(Display* display, Window window, Region region);
// Limits it to one row's part of that area while the row is drawn: a glyph
// whose ink reaches above or below its row (a capital with two marks, a
// character from a fallback face) is cut at the row's edge, so what a row
// shows never depends on whether its neighbours were drawn after it, and a
// scrolled picture equals a full redraw.
void clip_characters_to_row(Display* display, Window window, const XRectangle& row);
// True when the core font on display has glyphs whose ink reaches above or
// below its rows, so that its text must be clipped to each row as well.
bool core_glyphs_leave_rows();

// The highest code point whose glyph the core font holds at that code: an
// ISO 10646 font all of the first two bytes, an ISO 8859-1 one Latin-1, any
// other ASCII only. Characters beyond show its default character.
void set_core_font_reach(char32_t last_code);
char32_t core_font_reach_of(const std::string& xlfd);

// The XLFD of the ISO 10646 variant of a font's XLFD: the same fields with
// the charset iso10646-1. None for a name that is not a whole XLFD.
std::optional<std::string> unicode_font_name(const std::string& xlfd);
