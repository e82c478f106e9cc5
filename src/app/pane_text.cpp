#include "pane_text.h"

#include "resources.h"
#include "utf8.h"
#include "view.h"
#include "view_parts.h"
#include "xft_text.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

char32_t core_font_reach = 0xFFFF;

bool glyph_exists(const XCharStruct& g) {
    return g.width != 0 || g.lbearing != 0 || g.rbearing != 0 || g.ascent != 0 ||
           g.descent != 0;
}

// The glyph of a two-byte code in the view font, else null.
const XCharStruct* find_glyph16(char32_t code) {
    const XFontStruct* font = view_font;
    if (code > core_font_reach) return nullptr;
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
CoreGlyph core_glyph(char32_t code) {
    if (const XCharStruct* g = find_glyph16(code)) return {static_cast<unsigned>(code), g->width};
    const unsigned fallback = view_font->default_char;
    const XCharStruct* g = find_glyph16(fallback);
    return {fallback, g ? g->width : 0};
}

// The ink of a character's glyph around its origin.
GlyphInk glyph_ink(char32_t code) {
    if (xft_face_open()) return xft_ink(code);
    const XCharStruct* g = find_glyph16(code);
    if (!g) g = find_glyph16(view_font->default_char);
    if (!g) return {0, 0, 0, 0};
    return {g->lbearing, g->rbearing, g->ascent, g->descent};
}

int advance(char32_t code) {
    return xft_face_open() ? xft_advance(code) : core_glyph(code).width;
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
};

// Visits the characters of a display text with their places, until `visit`
// returns false; returns where the text ends. A character's place is its
// column with a fixed-width font; with another one the advances before it.
// A zero-width character is drawn over the one before it, its base: a glyph
// without an advance is made to follow its base, its ink reaching back over
// it, so it goes where the base's advance leaves the pen; one with an
// advance of its own (a cell of its own, the default glyph) at the base's
// place.
template <typename Visit>
long long walk_placed(const char* text, int length, Visit visit) {
    long long pen = 0, base = 0;
    const auto place = [&pen, &base](char32_t code, size_t column, int cells) {
        if (fixed_width) return static_cast<long long>(column) * char_width;
        if (cells == 0) return advance(code) == 0 ? pen : base;
        base = pen;
        pen += advance(code);
        return base;
    };
    if (app_resources.utf8) {
        Utf8Glyphs glyphs(text, static_cast<size_t>(length));
        Utf8Glyph g;
        while (glyphs.next(g))
            if (!visit(Placed{static_cast<int>(g.offset), g.code, place(g.code, g.column, g.width)}))
                return 0;
        return fixed_width ? static_cast<long long>(glyphs.column()) * char_width : pen;
    }
    // Without UTF-8 a display text is one character a byte.
    for (int i = 0; i < length; ++i) {
        const char32_t code = static_cast<unsigned char>(text[i]);
        if (!visit(Placed{i, code, place(code, static_cast<size_t>(i), 1)})) return 0;
    }
    return fixed_width ? static_cast<long long>(length) * char_width : pen;
}

long long scrolled_by() {
    return fixed_width ? static_cast<long long>(view.h_offset) * char_width : view.h_offset;
}

// How far a glyph's ink can reach left and right of its origin.
struct Reach {
    long long left, right;
};
Reach ink_reach() {
    if (xft_face_open()) {
        const long long widest = std::max(xft_max_advance(), 2 * char_width);
        return {widest, 2 * widest};
    }
    return {std::max(0, -static_cast<int>(view_font->min_bounds.lbearing)),
            std::max({static_cast<int>(view_font->max_bounds.rbearing),
                      static_cast<int>(view_font->max_bounds.width), 2 * char_width})};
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
void draw_core_request(Display* display, Window window, GC gc, const XftPlaced* chars,
                       size_t count, int baseline) {
    static std::vector<XChar2b> codes;
    static std::vector<XTextItem16> items;
    codes.resize(count);
    items.clear();
    long long pen = chars[0].x;
    for (size_t i = 0; i < count; ++i) {
        const CoreGlyph glyph = core_glyph(chars[i].code);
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
void draw_core(Display* display, Window window, GC gc, const std::vector<XftPlaced>& chars,
               int baseline) {
    for (size_t from = 0; from < chars.size(); from += request_characters)
        draw_core_request(display, window, gc, chars.data() + from,
                          std::min(request_characters, chars.size() - from), baseline);
}

}  // namespace

bool text_by_characters() { return app_resources.utf8 || xft_face_open(); }

long long characters_x(const char* text, int length, int offset) {
    offset = std::clamp(offset, 0, length);
    long long found = -1;
    const long long end = walk_placed(text, length, [offset, &found](const Placed& c) {
        if (c.offset < offset) return true;
        found = c.x;
        return false;
    });
    return (found >= 0 ? found : end) - scrolled_by();
}

InkBox characters_ink(const char* text, int length, int begin, int end) {
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, begin, length);
    const long long shift = scrolled_by();
    InkBox box{characters_x(text, length, begin), characters_x(text, length, end), 0, 0};
    bool inked = false;
    walk_placed(text, end, [&](const Placed& c) {
        if (c.offset < begin) return true;
        const GlyphInk ink = glyph_ink(c.code);
        if (ink.right <= ink.left || ink.ascent + ink.descent <= 0) return true;
        const long long x = c.x - shift;
        box.left = inked ? std::min(box.left, x + ink.left) : x + ink.left;
        box.right = inked ? std::max(box.right, x + ink.right) : x + ink.right;
        box.ascent = inked ? std::max(box.ascent, ink.ascent) : ink.ascent;
        box.descent = inked ? std::max(box.descent, ink.descent) : ink.descent;
        inked = true;
        return true;
    });
    return box;
}

long long characters_width(const char* text, size_t length) {
    return walk_placed(text, static_cast<int>(std::min<size_t>(length, INT32_MAX)),
                       [](const Placed&) { return true; });
}

void draw_characters(Display* display, Window window, int colour, const char* text, int length,
                     int begin, int end, int width, int baseline) {
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, begin, length);
    if (begin == end) return;
    static std::vector<XftPlaced> shown;
    shown.clear();
    const long long shift = scrolled_by();
    const Reach reach = ink_reach();
    int stacked = 0;   // characters shown so far at the place of the last one
    walk_placed(text, end, [&](const Placed& c) {
        if (c.offset < begin) return true;
        const long long x = c.x - shift;
        if (x - reach.left >= width) return false;
        if (x + reach.right <= 0) return true;
        stacked = !shown.empty() && shown.back().x == x ? stacked + 1 : 1;
        if (stacked <= most_stacked) shown.push_back({c.code, static_cast<int>(x)});
        return true;
    });
    if (shown.empty()) return;
    if (xft_face_open()) {
        clip_xft_for(display, window, shown);
        for (size_t from = 0; from < shown.size(); from += request_characters)
            xft_draw(display, window, colour, shown.data() + from,
                     std::min(request_characters, shown.size() - from), baseline);
    } else
        draw_core(display, window, text_gc[colour], shown, baseline);
}

void clip_characters(Display* display, Window window, Region region) {
    if (xft_face_open()) xft_clip(display, window, region);
    xft_clip_state.area = region;
    xft_clip_state.on_row = false;
}

void clip_characters_to_row(Display*, Window, const XRectangle& row) {
    xft_clip_state.row = row;
}

bool core_glyphs_leave_rows() {
    return !xft_face_open() && (view_font->max_bounds.ascent > view_font->ascent ||
                                view_font->max_bounds.descent > view_font->descent);
}

void set_core_font_reach(char32_t last_code) { core_font_reach = last_code; }

char32_t core_font_reach_of(const std::string& xlfd) {
    const auto ends_with = [&xlfd](const char* charset) {
        const size_t n = std::strlen(charset);
        return xlfd.size() >= n && strcasecmp(xlfd.c_str() + xlfd.size() - n, charset) == 0;
    };
    if (ends_with("-iso10646-1")) return 0xFFFF;
    if (ends_with("-iso8859-1")) return 0xFF;
    return 0x7F;
}

std::optional<std::string> unicode_font_name(const std::string& xlfd) {
    if (xlfd.empty() || xlfd[0] != '-' || std::count(xlfd.begin(), xlfd.end(), '-') != 14)
        return std::nullopt;
    size_t registry = 0;
    for (int field = 0; field < 13; ++field) registry = xlfd.find('-', registry) + 1;
    return xlfd.substr(0, registry) + "iso10646-1";
}
