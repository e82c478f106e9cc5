#include "pane_text.h"

#include "resources.h"
#include "utf8.h"
#include "xft_text.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

bool glyph_exists(const XCharStruct& g) {
    return g.width != 0 || g.lbearing != 0 || g.rbearing != 0 || g.ascent != 0 ||
           g.descent != 0;
}

// The glyph of a two-byte code in the core font, else null.
const XCharStruct* find_glyph16(const PaneFont& pane_font, char32_t code) {
    const XFontStruct* font = pane_font.core;
    if (code > pane_font.core_reach) return nullptr;
    const unsigned row = code >> 8, cell = code & 0xFF;
    if (row < font->min_byte1 || row > font->max_byte1 || cell < font->min_char_or_byte2 ||
        cell > font->max_char_or_byte2)
        return nullptr;
    if (!font->per_char) return &font->max_bounds;
    const unsigned cells = font->max_char_or_byte2 - font->min_char_or_byte2 + 1;
    const XCharStruct* g =
        &font->per_char[(row - font->min_byte1) * cells + (cell - font->min_char_or_byte2)];
    return glyph_exists(*g) ? g : nullptr;
}

// What the server draws for a character: its own glyph, else the font's
// default character (the only choice for codes beyond two bytes).
struct CoreGlyph {
    unsigned code;
    int width;
};
CoreGlyph core_glyph(const PaneFont& font, char32_t code) {
    if (const XCharStruct* g = find_glyph16(font, code)) return {static_cast<unsigned>(code), g->width};
    const unsigned fallback = font.core->default_char;
    const XCharStruct* g = find_glyph16(font, fallback);
    return {fallback, g ? g->width : 0};
}

// The ink of a character's glyph around its origin.
GlyphInk glyph_ink(const PaneFont& font, char32_t code) {
    if (xft_face_open()) return xft_ink(code);
    const XCharStruct* g = find_glyph16(font, code);
    if (!g) g = find_glyph16(font, font.core->default_char);
    if (!g) return {0, 0, 0, 0};
    return {g->lbearing, g->rbearing, g->ascent, g->descent};
}

int advance(const PaneFont& font, char32_t code) {
    return xft_face_open() ? xft_advance(code) : core_glyph(font, code).width;
}

// At most this many characters are drawn at one place: the rest of a run of
// zero-width characters over one base (or of glyphs without an advance) adds
// nothing a reader can tell apart, and a row of any content then draws a
// bounded number of glyphs, the visible width's worth.
constexpr int most_stacked = 16;
// Characters in one text request; a wider pane than 1000 glyphs would still
// draw in a few.
constexpr size_t request_characters = 1000;

struct Placed {
    int offset;
    char32_t code;
    long long x;    // of its origin from the row's start
    int cells;      // columns it takes: 0, 1, or 2 for a wide character
};

// Where a character's glyph is drawn from its place. A wide character
// drawn in a fixed-width face sits centred in its two columns: its glyph,
// often from a fallback face, need not be two columns wide. Everything
// else is drawn at its place (the core font's wide glyphs fill both).
long long glyph_shift(const PaneFont& font, const Placed& c) {
    if (c.cells != 2 || !font.fixed_width || !xft_face_open()) return 0;
    return (2 * static_cast<long long>(font.char_width) - advance(font, c.code)) / 2;
}

// Visits the characters of a display text with their places, until `visit`
// returns false; returns where the text ends. A character's place is its
// column with a fixed-width font; with another one the advances before it.
// A zero-width character is drawn over the one before it, its base: a glyph
// without an advance is made to follow its base, its ink reaching back over
// it, so it goes where the base's advance leaves the pen; one with an
// advance of its own (a cell of its own, the default glyph) at the base's
// place.
template <typename Visit>
long long walk_placed(const PaneFont& font, const char* text, int length, Visit visit) {
    long long pen = 0, base = 0;
    const bool fixed_width = font.fixed_width;
    const long long char_width = font.char_width;
    const auto place = [&](char32_t code, size_t column, int cells) {
        if (fixed_width) return static_cast<long long>(column) * char_width;
        if (cells == 0) return advance(font, code) == 0 ? pen : base;
        base = pen;
        pen += advance(font, code);
        return base;
    };
    if (app_resources.utf8) {
        Utf8Glyphs glyphs(text, static_cast<size_t>(length));
        Utf8Glyph g;
        while (glyphs.next(g))
            if (!visit(Placed{static_cast<int>(g.offset), g.code, place(g.code, g.column, g.width),
                              static_cast<int>(g.width)}))
                return 0;
        return fixed_width ? static_cast<long long>(glyphs.column()) * char_width : pen;
    }
    // Without UTF-8 a display text is one character a byte.
    for (int i = 0; i < length; ++i) {
        const char32_t code = static_cast<unsigned char>(text[i]);
        if (!visit(Placed{i, code, place(code, static_cast<size_t>(i), 1), 1})) return 0;
    }
    return fixed_width ? static_cast<long long>(length) * char_width : pen;
}

// How far a glyph's ink can reach left and right of its origin.
struct Reach {
    long long left, right;
};
Reach ink_reach(const PaneFont& font) {
    if (xft_face_open()) {
        const long long widest = std::max(xft_max_advance(), 2 * font.char_width);
        return {widest, 2 * widest};
    }
    return {std::max(0, -static_cast<int>(font.core->min_bounds.lbearing)),
            std::max({static_cast<int>(font.core->max_bounds.rbearing),
                      static_cast<int>(font.core->max_bounds.width), 2 * font.char_width})};
}

// Xft's clip while a pane area is drawn: the area, or the row being drawn
// when that row has a glyph whose ink leaves it. Only such rows pay for the
// changes of clip.
struct XftClip {
    Region area = nullptr;      // null: not within an area's drawing
    XRectangle row{};           // the row being drawn
    bool on_row = false;        // the clip in force is a row's,
    XRectangle row_in_force{};  // this one
};
XftClip xft_clip_state;

void clip_xft_for(Display* display, Window window, const std::vector<XftPlaced>& shown) {
    XftClip& clip = xft_clip_state;
    const bool leaves = std::any_of(shown.begin(), shown.end(),
                                    [](const XftPlaced& c) { return xft_leaves_row(c.code); });
    const auto same = [](const XRectangle& a, const XRectangle& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    if (leaves && !(clip.on_row && same(clip.row_in_force, clip.row))) {
        xft_clip_rectangle(display, window, clip.row);
        clip.row_in_force = clip.row;
        clip.on_row = true;
    } else if (!leaves && clip.on_row) {
        xft_clip(display, window, clip.area);
        clip.on_row = false;
    }
}

// One PolyText16 request: a new item wherever the server's pen would not
// reach the next character's place by itself.
void draw_core_request(const PaneFont& font, Display* display, Window window, GC gc,
                       const XftPlaced* chars, size_t count, int baseline) {
    static std::vector<XChar2b> codes;
    static std::vector<XTextItem16> items;
    codes.resize(count);
    items.clear();
    long long pen = chars[0].x;
    for (size_t i = 0; i < count; ++i) {
        const CoreGlyph glyph = core_glyph(font, chars[i].code);
        codes[i].byte1 = static_cast<unsigned char>(glyph.code >> 8);
        codes[i].byte2 = static_cast<unsigned char>(glyph.code & 0xFF);
        if (items.empty() || chars[i].x != pen)
            items.push_back({&codes[i], 0, static_cast<int>(chars[i].x - pen), None});
        ++items.back().nchars;
        pen = chars[i].x + glyph.width;
    }
    XDrawText16(display, window, gc, chars[0].x, baseline, items.data(),
                static_cast<int>(items.size()));
}

// The characters of a row in requests of at most request_characters each:
// one request for any row of ordinary text, and never one larger than the
// server takes (Xlib sends an oversized PolyText16 as it is, and the
// connection loses count of its requests).
void draw_core(const PaneFont& font, Display* display, Window window, GC gc,
               const std::vector<XftPlaced>& chars, int baseline) {
    for (size_t from = 0; from < chars.size(); from += request_characters)
        draw_core_request(font, display, window, gc, chars.data() + from,
                          std::min(request_characters, chars.size() - from), baseline);
}

}  // namespace

bool text_by_characters() { return app_resources.utf8 || xft_face_open(); }

long long characters_x(const PaneFont& font, long long scrolled, const char* text, int length,
                       int offset) {
    offset = std::clamp(offset, 0, length);
    long long found = -1;
    const long long end = walk_placed(font, text, length, [offset, &found](const Placed& c) {
        if (c.offset < offset) return true;
        found = c.x;
        return false;
    });
    return (found >= 0 ? found : end) - scrolled;
}

InkBox characters_ink(const PaneFont& font, long long scrolled, const char* text, int length,
                      int begin, int end) {
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, begin, length);
    InkBox box{characters_x(font, scrolled, text, length, begin),
               characters_x(font, scrolled, text, length, end), 0, 0};
    bool inked = false;
    walk_placed(font, text, end, [&](const Placed& c) {
        if (c.offset < begin) return true;
        const GlyphInk ink = glyph_ink(font, c.code);
        if (ink.right <= ink.left || ink.ascent + ink.descent <= 0) return true;
        const long long x = c.x + glyph_shift(font, c) - scrolled;
        box.left = inked ? std::min(box.left, x + ink.left) : x + ink.left;
        box.right = inked ? std::max(box.right, x + ink.right) : x + ink.right;
        box.ascent = inked ? std::max(box.ascent, ink.ascent) : ink.ascent;
        box.descent = inked ? std::max(box.descent, ink.descent) : ink.descent;
        inked = true;
        return true;
    });
    return box;
}

long long characters_width(const PaneFont& font, const char* text, size_t length) {
    return walk_placed(font, text, static_cast<int>(std::min<size_t>(length, INT32_MAX)),
                       [](const Placed&) { return true; });
}

void draw_characters(const PaneFont& font, long long scrolled, Display* display, Window window,
                     int colour, const char* text, int length, int begin, int end, int width,
                     int baseline) {
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, begin, length);
    if (begin == end) return;
    static std::vector<XftPlaced> shown;
    shown.clear();
    const Reach reach = ink_reach(font);
    int stacked = 0;   // characters shown so far at the place of the last one
    walk_placed(font, text, end, [&](const Placed& c) {
        if (c.offset < begin) return true;
        const long long x = c.x - scrolled;
        if (x - reach.left >= width) return false;
        if (x + reach.right <= 0) return true;
        const long long drawn_at = x + glyph_shift(font, c);
        stacked = !shown.empty() && shown.back().x == drawn_at ? stacked + 1 : 1;
        if (stacked <= most_stacked) shown.push_back({c.code, static_cast<int>(drawn_at)});
        return true;
    });
    if (shown.empty()) return;
    if (xft_face_open()) {
        clip_xft_for(display, window, shown);
        for (size_t from = 0; from < shown.size(); from += request_characters)
            xft_draw(display, window, font.foreground[colour], shown.data() + from,
                     std::min(request_characters, shown.size() - from), baseline);
    } else
        draw_core(font, display, window, font.text_gc[colour], shown, baseline);
}

void clip_characters(Display* display, Window window, Region region) {
    if (xft_face_open()) xft_clip(display, window, region);
    xft_clip_state.area = region;
    xft_clip_state.on_row = false;
}

void clip_characters_to_row(Display*, Window, const XRectangle& row) {
    xft_clip_state.row = row;
}

bool core_glyphs_leave_rows(const PaneFont& font) {
    return !xft_face_open() && (font.core->max_bounds.ascent > font.core->ascent ||
                                font.core->max_bounds.descent > font.core->descent);
}
