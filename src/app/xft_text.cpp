/*
 * Measures and draws characters through one process-wide Xft face, turning to fallback fonts for
 * characters that face lacks. xft_open_face must succeed before the measuring and drawing
 * functions are called, since they use the open font without checking it. font_for picks the font
 * for a character, and both measuring and drawing go through it, so widths match what is drawn.
 * Answers are cached in the shared `face`: arrays for ASCII, maps for other characters, and lists
 * for the windows and colours drawn with.
 */
#include "xft_text.h"


#include <X11/Xft/Xft.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The open font and everything remembered about it. The caches hold results for this one font and
// size, and nothing here empties them.
struct Face {
    Display* display = nullptr;
    int screen = 0;
    XftFont* font = nullptr;
    std::string name;
    double size = 0;        // 0: fontconfig's choice
    // The face to draw each character with once it was asked for: the face
    // itself, or the fallback face fontconfig offers for it.
    std::unordered_map<char32_t, XftFont*> fallback;
    std::unordered_map<char32_t, int> advances;
    std::unordered_map<char32_t, bool> leaving;
    std::array<int, 128> ascii_advance{};
    std::array<bool, 128> ascii_leaving{};
    // One Xft drawing handle per window, found by window id. It also carries the clip set for that
    // window.
    std::vector<std::pair<Window, XftDraw*>> draws;
    std::deque<XftColor> colours;   // references stay valid as it grows
};

// One face for the whole run, like the core font.
Face face;

// The CSS generic names, which fontconfig maps to installed families.
bool is_generic_family(const char* family) {
    static const char* const generic[] = {"monospace", "mono", "sans-serif", "sans", "serif",
                                          "cursive", "fantasy", "system-ui", "emoji", "math"};
    for (const char* name : generic)
        if (strcasecmp(family, name) == 0) return true;
    return false;
}

// fontconfig always answers a match with some font; a face counts as found
// only when an installed font has the family asked for.
bool family_installed(const FcPattern* asked) {
    FcChar8* family = nullptr;
    // A name that gives no family, such as one with only a style, leaves nothing to check and
    // counts as found. Only the first family of a list is looked at.
    if (FcPatternGetString(asked, FC_FAMILY, 0, &family) != FcResultMatch) return true;
    if (is_generic_family(reinterpret_cast<const char*>(family))) return true;
    FcPattern* only_family = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* found = FcFontList(nullptr, only_family, objects);
    const bool installed = found && found->nfont > 0;
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(only_family);
    return installed;
}

// The pattern for the face's name and size, owned by the caller; null when the name cannot be
// parsed.
FcPattern* asked_pattern() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.name.c_str()));
    if (pattern && face.size > 0) {
        // A size within the name would stay first in the pattern and win, so it is removed:
        // "Mono-12" with a size of 10 asks for 10 only.
        FcPatternDel(pattern, FC_SIZE);
        FcPatternAddDouble(pattern, FC_SIZE, face.size);
    }
    return pattern;
}

// Opens the installed font nearest to the pattern, or returns null. The caller keeps `pattern`.
XftFont* open_match(FcPattern* pattern) {
    FcResult result;
    FcPattern* match = XftFontMatch(face.display, face.screen, pattern, &result);
    if (!match) return nullptr;
    XftFont* font = XftFontOpenPattern(face.display, match);
    // An opened font takes over the match pattern; only after a failure is it still ours to free.
    if (!font) FcPatternDestroy(match);
    return font;
}

// The font to draw a character with. ASCII stays with the face itself, even for a character it
// lacks, which keeps the common path free of lookups.
XftFont* font_for(char32_t code) {
    if (code < 128) return face.font;
    auto known = face.fallback.find(code);
    if (known != face.fallback.end()) return known->second;
    XftFont* font = face.font;
    if (!XftCharExists(face.display, face.font, code)) {
        if (FcPattern* pattern = asked_pattern()) {
            FcCharSet* wanted = FcCharSetCreate();
            FcCharSetAddChar(wanted, code);
            FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
            // The pattern holds its own reference to the set, so ours can go at once.
            FcCharSetDestroy(wanted);
            XftFont* other = open_match(pattern);
            FcPatternDestroy(pattern);
            // Without a face that has it, the face's own missing-glyph box.
            if (other && XftCharExists(face.display, other, code))
                font = other;
            else if (other)
                XftFontClose(face.display, other);
        }
    }
    // Failures are stored too, as the face itself, so fontconfig is searched at most once for each
    // character.
    face.fallback.emplace(code, font);
    return font;
}

// Takes the pen movement (xOff), not the ink width, so a space still has its full advance.
int measure_advance(char32_t code) {
    XftFont* font = font_for(code);
    FT_UInt glyph = XftCharIndex(face.display, font, code);
    XGlyphInfo info{};
    XftGlyphExtents(face.display, font, &glyph, 1, &info);
    return info.xOff;
}

// Compares the ink with the main face's ascent and descent even when a fallback font draws it,
// because the row is sized by the main face. With ascent 12 and descent 3, ink with y 10 and
// height 14 reaches 4 below the baseline and leaves the row.
bool measure_leaving(char32_t code) {
    XftFont* font = font_for(code);
    FT_UInt glyph = XftCharIndex(face.display, font, code);
    XGlyphInfo info{};
    XftGlyphExtents(face.display, font, &glyph, 1, &info);
    if (info.width == 0 || info.height == 0) return false;
    return info.y > face.font->ascent || info.height - info.y > face.font->descent;
}

XftDraw* draw_for(Display* display, Window window) {
    for (auto& [known, draw] : face.draws)
        if (known == window) return draw;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XftDraw* draw = XftDrawCreate(display, window, attributes.visual, attributes.colormap);
    face.draws.emplace_back(window, draw);
    return draw;
}

// A text colour as Xft wants it, made once for each pixel value drawn with.
const XftColor& colour_for(Display* display, Pixel pixel) {
    for (const XftColor& known : face.colours)
        if (known.pixel == pixel) return known;
    // The server is asked for the colour's components, a round trip that the cache limits to the
    // first use of a pixel. Alpha 0xffff makes the text opaque.
    XColor exact{};
    exact.pixel = pixel;
    XQueryColor(display, DefaultColormap(display, face.screen), &exact);
    XftColor xft{};
    xft.pixel = pixel;
    xft.color = {exact.red, exact.green, exact.blue, 0xffff};
    face.colours.push_back(xft);
    return face.colours.back();
}

}  // namespace

bool xft_open_face(Widget widget, const char* name, const char* size) {
    face.display = XtDisplay(widget);
    face.screen = XScreenNumberOfScreen(XtScreen(widget));
    face.name = name;
    face.size = 0;
    if (size && *size) {
        char* end = nullptr;
        double points = std::strtod(size, &end);
        // The whole text must be a positive number: "12" is taken, while "12pt" and "0" draw the
        // warning and leave the size at 0.
        if (end != size && *end == '\0' && points > 0)
            face.size = points;
        else
            XtAppWarning(XtWidgetToApplicationContext(widget),
                         const_cast<String>("Illegal value specified for \"faceSize\" resource"));
    }
    FcPattern* pattern = asked_pattern();
    if (pattern && family_installed(pattern)) face.font = open_match(pattern);
    if (pattern) FcPatternDestroy(pattern);
    if (!face.font) {
        std::string text = std::string("Cannot open face \"") + name + "\"; using the core font";
        XtAppWarning(XtWidgetToApplicationContext(widget), const_cast<String>(text.c_str()));
        return false;
    }
    // Runs only once face.font is set, since measuring ASCII uses it directly.
    for (char32_t code = 0; code < 128; ++code) {
        face.ascii_advance[code] = measure_advance(code);
        face.ascii_leaving[code] = measure_leaving(code);
    }
    return true;
}

bool xft_face_open() { return face.font != nullptr; }

XftFaceMetrics xft_face_metrics() {
    // Stays proportional when the font's pattern states no spacing. The test below accepts FC_MONO
    // and the higher FC_CHARCELL.
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(face.font->pattern, FC_SPACING, 0, &spacing);
    return {face.font->ascent, face.font->descent, std::max(1, face.ascii_advance['M']),
            spacing >= FC_MONO};
}

int xft_max_advance() { return face.font->max_advance_width; }

int xft_advance(char32_t code) {
    if (code < 128) return face.ascii_advance[code];
    auto known = face.advances.find(code);
    if (known != face.advances.end()) return known->second;
    const int advance = measure_advance(code);
    face.advances.emplace(code, advance);
    return advance;
}

// Xft's x and y run from the ink's top left corner to the origin, hence the signs: x -1 and width
// 8 give columns [1, 9), y 10 and height 13 give 10 above the baseline and 3 below.
GlyphInk xft_ink(char32_t code) {
    XftFont* font = font_for(code);
    FT_UInt glyph = XftCharIndex(face.display, font, code);
    XGlyphInfo info{};
    XftGlyphExtents(face.display, font, &glyph, 1, &info);
    return {-info.x, info.width - info.x, info.y, info.height - info.y};
}

bool xft_leaves_row(char32_t code) {
    if (code < 128) return face.ascii_leaving[code];
    auto known = face.leaving.find(code);
    if (known != face.leaving.end()) return known->second;
    const bool leaving = measure_leaving(code);
    face.leaving.emplace(code, leaving);
    return leaving;
}

void xft_draw(Display* display, Window window, Pixel foreground, const XftPlaced* glyphs, size_t count,
              int baseline) {
    if (count == 0) return;
    // Kept between calls so that its storage is reused.
    static std::vector<XftGlyphFontSpec> specs;
    specs.resize(count);
    for (size_t i = 0; i < count; ++i) {
        XftFont* font = font_for(glyphs[i].code);
        specs[i].font = font;
        specs[i].glyph = XftCharIndex(display, font, glyphs[i].code);
        // Xft places glyphs with 16-bit coordinates, so positions must lie within -32768 to 32767.
        specs[i].x = static_cast<short>(glyphs[i].x);
        specs[i].y = static_cast<short>(baseline);
    }
    XftDrawGlyphFontSpec(draw_for(display, window), &colour_for(display, foreground), specs.data(),
                         static_cast<int>(count));
}

// The limit stays on the window's cached handle and applies to each later xft_draw there until it
// is replaced or lifted.
void xft_clip(Display* display, Window window, Region region) {
    XftDraw* draw = draw_for(display, window);
    XftDrawSetClip(draw, region);
}

void xft_clip_rectangle(Display* display, Window window, const XRectangle& area) {
    XftDrawSetClipRectangles(draw_for(display, window), 0, 0, &area, 1);
}
