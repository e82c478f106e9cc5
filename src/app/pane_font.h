// The font and colours the text panes draw with: the core font (its
// ISO 10646 variant with UTF-8), the Xft face when one is named and opens,
// the metrics that rows are laid out by, and a graphics context per colour.
#pragma once

#include "comparison.h"
#include "xheaders.h"

#include <optional>
#include <string>
#include <vector>

// Colour index of the characters that differ within paired lines, after the
// kinds and SELECT, so that loops over NUM_COLOUR_KINDS keep their meaning.
constexpr int CHANGE = NUM_COLOUR_KINDS;
constexpr int NUM_VIEW_COLOURS = NUM_COLOUR_KINDS + 1;

// The text and background colour of every colour index, from the resources
// (diffForeground, diffBackground ... changeBackground).
struct KindColours {
    Pixel foreground[NUM_VIEW_COLOURS];
    Pixel background[NUM_VIEW_COLOURS];
};
KindColours read_kind_colours(Widget toplevel);

struct PaneFont {
    // The core font: what the panes draw without a face, and the metrics of
    // every byte drawn in it.
    XFontStruct* core = nullptr;
    // The highest code point whose glyph the core font holds at that code:
    // an ISO 10646 font all of the first two bytes, an ISO 8859-1 one
    // Latin-1, any other ASCII only.
    char32_t core_reach = 0xFFFF;
    int line_height = 10;
    int descent = 0;
    int char_width = 1;
    bool fixed_width = true;
    // Per colour index; a text context's clip may change while a row is drawn.
    GC text_gc[NUM_VIEW_COLOURS] = {};
    GC fill_gc[NUM_VIEW_COLOURS] = {};
    Pixel foreground[NUM_VIEW_COLOURS] = {};    // the text contexts' colours

    // Pixels that one step of the sideways position moves the text: a
    // column with a fixed-width font, else a pixel.
    long long column_pixels() const { return fixed_width ? char_width : 1; }
};

// Loads the font resource's font (else 7x13bold, else fixed, each lack
// warned of), with UTF-8 its ISO 10646 variant, opens the face of faceName
// when one is named, and makes the contexts of every colour index.
PaneFont load_pane_font(Widget toplevel);

// Loads the first of the named fonts that the server has, with a toolkit
// warning for each one it lacks; null when it has none of them.
XFontStruct* load_font_or_fallback(Widget widget, const std::vector<std::string>& names);
// The metrics Xlib uses when drawing this byte in `font`: its own glyph,
// else the font's default character, else nothing at all.
const XCharStruct& font_glyph(const XFontStruct& font, unsigned char c);

char32_t core_font_reach_of(const std::string& xlfd);
// The XLFD of the ISO 10646 variant of a font's XLFD: the same fields with
// the charset iso10646-1. None for a name that is not a whole XLFD.
std::optional<std::string> unicode_font_name(const std::string& xlfd);
