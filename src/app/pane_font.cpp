// Loading the panes' font, measuring it and making the contexts of every
// colour index.
#include "pane_font.h"

#include "app_shell.h"
#include "resources.h"
#include "xft_text.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <strings.h>

namespace {

// Turns the application's resources into what the panes draw with: a core font, its metrics and
// two graphics contexts per colour index. load_pane_font runs the steps in an order that matters.
// The first loadable name gives the core font, UTF-8 may swap it for another and free the first,
// and only then are metrics and contexts taken from it, since each context stores the font's id.
// An Xft face, when open, replaces the metrics but not the core font. The functions after the
// namespace also serve callers that need only colours, one glyph's metrics or a font name.
struct KindResources {
    const char* foreground_name;
    const char* foreground_class;
    const char* background_name;
    const char* background_class;
    const char* foreground_default;
    const char* background_default;
};

// Indexed by BlockKind, then SELECT, then CHANGE.
const KindResources kind_resources[NUM_VIEW_COLOURS] = {
    {"diffForeground", "DiffForeground", "diffBackground", "DiffBackground", "black", "yellow"},
    {"sameForeground", "SameForeground", "sameBackground", "SameBackground", "black", "grey"},
    {"insertForeground", "InsertForeground", "insertBackground", "InsertBackground", "black",
     "orange"},
    {"blankForeground", "BlankForeground", "blankBackground", "BlankBackground", "black",
     "grey66"},
    {"selectForeground", "SelectForeground", "selectBackground", "SelectBackground", "black",
     "light slate blue"},
    {"changeForeground", "ChangeForeground", "changeBackground", "ChangeBackground", "black",
     "orange red"},
};

const char* const default_font = "7x13bold";
// Every X server has this one.
const char* const last_resort_font = "fixed";

// The name only: loading it through the toolkit's converter would leave a
// name the server lacks to an X error that ends the program.
std::string font_name(Widget toplevel) {
    String name = nullptr;
    XtResource resource = {xt_text("font"), xt_text("Font"), xt_text(XtRString), sizeof(String), 0, xt_text(XtRString),
                           const_cast<char*>(default_font)};
    XtGetApplicationResources(toplevel, &name, &resource, 1, nullptr, 0);
    return name ? name : default_font;
}

// Xlib marks a code without a glyph by all-zero metrics in per_char. A space has no ink but does
// have a width, so it counts as existing.
bool glyph_exists(const XCharStruct& g) {
    return g.width != 0 || g.lbearing != 0 || g.rbearing != 0 || g.ascent != 0 ||
           g.descent != 0;
}

const XCharStruct* find_glyph(const XFontStruct& font, unsigned code) {
    // Without per_char all glyphs share one set of metrics, so this answers for any code, even one
    // outside the font's range.
    if (!font.per_char) return &font.max_bounds;
    // per_char starts at row min_byte1, so a one-byte code has an entry only when that row is 0.
    // With a first character of 32, code 65 is entry 33; the range test keeps the index inside the
    // array.
    if (font.min_byte1 != 0 || code < font.min_char_or_byte2 || code > font.max_char_or_byte2)
        return nullptr;
    const XCharStruct* g = &font.per_char[code - font.min_char_or_byte2];
    return glyph_exists(*g) ? g : nullptr;
}

// UTF-8 text is drawn with the ISO 10646 variant of the font, whose first 256
// characters are the same glyphs; a font without one stays, and shows its
// default character for what it lacks.
XFontStruct* unicode_variant(Widget toplevel, XFontStruct* font, char32_t& reach) {
    Display* display = XtDisplay(toplevel);
    unsigned long atom = 0;
    // A font that does not say its name does not say its charset either.
    reach = 0x7F;
    if (!XGetFontProperty(font, XA_FONT, &atom)) return font;
    char* full_name = XGetAtomName(display, static_cast<Atom>(atom));
    if (!full_name) return font;
    const std::string name = full_name;
    XFree(full_name);
    const std::optional<std::string> variant = unicode_font_name(name);
    // Holds for both returns below, the font that is already ISO 10646 and the variant that loads;
    // it is lowered again only when neither applies.
    reach = 0xFFFF;
    if (variant && strcasecmp(variant->c_str(), name.c_str()) == 0) return font;
    if (variant)
        if (XFontStruct* unicode = XLoadQueryFont(display, variant->c_str())) {
            // Freed only once the variant is loaded, so a failed load still leaves a usable font.
            // The caller must go on with the returned pointer, as the one it passed may be gone.
            XFreeFont(display, font);
            return unicode;
        }
    reach = core_font_reach_of(name);
    const std::string text = "Font \"" + name +
                             "\" has no ISO 10646 variant; characters beyond its own show as "
                             "its default character";
    XtAppWarning(XtWidgetToApplicationContext(toplevel), const_cast<String>(text.c_str()));
    return font;
}

// The Xft face of the faceName resource, opened once for the whole run;
// false when none is named or it cannot be had.
bool open_face_once(Widget toplevel) {
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a face that fails to open is not tried again.
        tried = true;
        const char* name = app_resources.face_name;
        if (name && *name) xft_open_face(toplevel, name, app_resources.face_size);
    }
    return xft_face_open();
}

void measure(PaneFont& font, Widget toplevel) {
    const XFontStruct& core = *font.core;
    font.descent = core.descent;
    font.line_height = std::max(1, core.ascent + core.descent);
    font.char_width = std::max<int>(1, core.max_bounds.width);
    // Equal narrowest and widest advances mean every glyph takes one column.
    font.fixed_width = !core.per_char || core.min_bounds.width == core.max_bounds.width;
    if (open_face_once(toplevel)) {
        const XftFaceMetrics face = xft_face_metrics();
        font.descent = face.descent;
        font.line_height = std::max(1, face.ascent + face.descent);
        font.char_width = face.char_width;
        font.fixed_width = face.monospaced;
    }
}

void make_colour_gcs(PaneFont& font, Widget toplevel) {
    const KindColours colours = read_kind_colours(toplevel);
    for (int colour = 0; colour < NUM_VIEW_COLOURS; ++colour) {
        XGCValues values{};
        // The pixel is also kept outside the context because Xft drawing takes a colour, not a
        // context.
        values.foreground = font.foreground[colour] = colours.foreground[colour];
        values.background = colours.background[colour];
        values.font = font.core->fid;
        const XtGCMask mask = GCForeground | GCBackground | GCFont;
        // Only the clip fields may be changed by whoever draws; the toolkit may share this
        // context, so its colours and font must stay as they are.
        font.text_gc[colour] = XtAllocateGC(toplevel, 0, mask, &values,
                                            GCClipMask | GCClipXOrigin | GCClipYOrigin, 0);
        // Rectangles are filled with a context's foreground, so the fill context carries the
        // background colour there.
        values.foreground = values.background;
        font.fill_gc[colour] = XtGetGC(toplevel, mask, &values);
    }
}

}  // namespace

KindColours read_kind_colours(Widget toplevel) {
    KindColours colours{};
    for (int colour = 0; colour < NUM_VIEW_COLOURS; ++colour) {
        const KindResources& names = kind_resources[colour];
        Pixel pixels[2] = {0, 0};
        // The two offsets, 0 and sizeof(Pixel), make the toolkit write the converted colours into
        // pixels[0] and pixels[1].
        XtResource resources[2] = {
            {xt_text(names.foreground_name), xt_text(names.foreground_class), xt_text(XtRPixel), sizeof(Pixel),
             0, xt_text(XtRString), xt_text(names.foreground_default)},
            {xt_text(names.background_name), xt_text(names.background_class), xt_text(XtRPixel), sizeof(Pixel),
             sizeof(Pixel), xt_text(XtRString), xt_text(names.background_default)},
        };
        XtGetApplicationResources(toplevel, pixels, resources, XtNumber(resources), nullptr, 0);
        colours.foreground[colour] = pixels[0];
        colours.background[colour] = pixels[1];
    }
    return colours;
}

PaneFont load_pane_font(Widget toplevel) {
    PaneFont font;
    font.core = load_font_or_fallback(toplevel, {font_name(toplevel), default_font, last_resort_font});
    if (!font.core)
        XtAppError(XtWidgetToApplicationContext(toplevel),
                   xt_text("no font for the text panes: not even \"fixed\" can be loaded"));
    // Without UTF-8 core_reach keeps its initial 0xFFFF, so only the font's own range limits which
    // codes have glyphs.
    if (app_resources.utf8) font.core = unicode_variant(toplevel, font.core, font.core_reach);
    measure(font, toplevel);
    make_colour_gcs(font, toplevel);
    return font;
}

const XCharStruct& font_glyph(const XFontStruct& font, unsigned char c) {
    // Static because a reference to it is returned; its zero metrics stand for a byte that draws
    // nothing.
    static const XCharStruct none{};
    if (const XCharStruct* g = find_glyph(font, c)) return *g;
    if (const XCharStruct* g = find_glyph(font, font.default_char)) return *g;
    return none;
}

XFontStruct* load_font_or_fallback(Widget widget, const std::vector<std::string>& names) {
    // A repeated name would be tried and warned of twice: 7x13bold, 7x13bold, fixed becomes two
    // attempts.
    std::vector<std::string> distinct;
    for (const std::string& name : names)
        if (std::find(distinct.begin(), distinct.end(), name) == distinct.end())
            distinct.push_back(name);
    for (size_t i = 0; i < distinct.size(); ++i) {
        if (XFontStruct* font = XLoadQueryFont(XtDisplay(widget), distinct[i].c_str()))
            return font;
        std::string text = "Cannot load font \"" + distinct[i] + "\"";
        if (i + 1 < distinct.size()) text += "; using \"" + distinct[i + 1] + "\" instead";
        XtAppWarning(XtWidgetToApplicationContext(widget), const_cast<String>(text.c_str()));
    }
    return nullptr;
}

char32_t core_font_reach_of(const std::string& xlfd) {
    const auto ends_with = [&xlfd](const char* charset) {
        const size_t n = std::strlen(charset);
        // The length test comes first, as a name shorter than the suffix would put the pointer
        // before its start.
        return xlfd.size() >= n && strcasecmp(xlfd.c_str() + xlfd.size() - n, charset) == 0;
    };
    if (ends_with("-iso10646-1")) return 0xFFFF;
    if (ends_with("-iso8859-1")) return 0xFF;
    return 0x7F;
}

std::optional<std::string> unicode_font_name(const std::string& xlfd) {
    // A whole XLFD starts with a hyphen and has 14, one before each field; an alias such as
    // 7x13bold fails here.
    if (xlfd.empty() || xlfd[0] != '-' || std::count(xlfd.begin(), xlfd.end(), '-') != 14)
        return std::nullopt;
    size_t registry = 0;
    // Each round steps just past the next hyphen, so 13 rounds end at the charset registry. A name
    // ending in "-c-70-iso8859-1" keeps everything through "-c-70-" and gets "iso10646-1"
    // appended. The count above ensures that find succeeds each time.
    for (int field = 0; field < 13; ++field) registry = xlfd.find('-', registry) + 1;
    return xlfd.substr(0, registry) + "iso10646-1";
}
