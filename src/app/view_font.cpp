// The view font and colours: loading the font, its metrics, and the
// graphics contexts of each kind of Block.
#include "view.h"

#include "app_shell.h"
#include "pane_text.h"
#include "resources.h"
#include "session.h"
#include "view_parts.h"
#include "xft_text.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

GC text_gc[NUM_VIEW_COLOURS];
GC fill_gc[NUM_VIEW_COLOURS];
GC copy_gc;

int line_height = 10;
int descent;
int char_width = 1;
bool fixed_width = true;
int longest_width;
int linenum_width = 1;


// The view font's metrics, kept so that a proportional line can be drawn from
// its first visible character instead of from far off the window's left edge
// (window coordinates are 16 bits wide in the protocol).
XFontStruct* view_font;

namespace {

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
     "yellow3"},
};

const char* const default_font = "7x13bold";
// Every X server has this one.
const char* const last_resort_font = "fixed";

// The name only: loading it through the toolkit's converter would leave a
// name the server lacks to an X error that ends the program.
std::string font_name() {
    String name = nullptr;
    XtResource resource = {xt_text("font"), xt_text("Font"), xt_text(XtRString), sizeof(String), 0, xt_text(XtRString),
                           const_cast<char*>(default_font)};
    XtGetApplicationResources(toplevel, &name, &resource, 1, nullptr, 0);
    return name ? name : default_font;
}


bool glyph_exists(const XCharStruct& g) {
    return g.width != 0 || g.lbearing != 0 || g.rbearing != 0 || g.ascent != 0 ||
           g.descent != 0;
}

const XCharStruct* find_glyph(unsigned code) {
    const XFontStruct* font = view_font;
    if (!font->per_char) return &font->max_bounds;
    if (font->min_byte1 != 0 || code < font->min_char_or_byte2 ||
        code > font->max_char_or_byte2)
        return nullptr;
    const XCharStruct* g = &font->per_char[code - font->min_char_or_byte2];
    return glyph_exists(*g) ? g : nullptr;
}


// The Xft face of the faceName resource, opened on first use; false when
// none is named or it cannot be had.
bool open_face_once() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        const char* name = app_resources.face_name;
        if (name && *name) xft_open_face(toplevel, name, app_resources.face_size);
    }
    return xft_face_open();
}

// Pixel width of a text in the view font, without the overflow that an int
// sum would risk on very long lines; capped at INT_MAX.
int text_width(const char* text, size_t length) {
    long long total = 0;
    for (size_t i = 0; i < length && total < INT_MAX; ++i)
        total += font_glyph(static_cast<unsigned char>(text[i])).width;
    return total < INT_MAX ? static_cast<int>(total) : INT_MAX;
}

// UTF-8 text is drawn with the ISO 10646 variant of the font, whose first 256
// characters are the same glyphs; a font without one stays, and shows its
// default character for what it lacks.
XFontStruct* unicode_variant(XFontStruct* font) {
    Display* display = XtDisplay(toplevel);
    unsigned long atom = 0;
    // A font that does not say its name does not say its charset either.
    set_core_font_reach(0x7F);
    if (!XGetFontProperty(font, XA_FONT, &atom)) return font;
    char* full_name = XGetAtomName(display, static_cast<Atom>(atom));
    if (!full_name) return font;
    const std::string name = full_name;
    XFree(full_name);
    const std::optional<std::string> variant = unicode_font_name(name);
    set_core_font_reach(0xFFFF);
    if (variant && strcasecmp(variant->c_str(), name.c_str()) == 0) return font;
    if (variant)
        if (XFontStruct* unicode = XLoadQueryFont(display, variant->c_str())) {
            XFreeFont(display, font);
            return unicode;
        }
    set_core_font_reach(core_font_reach_of(name));
    const std::string text = "Font \"" + name +
                             "\" has no ISO 10646 variant; characters beyond its own show as "
                             "its default character";
    XtAppWarning(app_context, const_cast<String>(text.c_str()));
    return font;
}

}  // namespace

// The view font, loaded on first use and kept for the whole run.
XFontStruct* the_view_font() {
    if (!view_font) {
        view_font = load_font_or_fallback(toplevel, {font_name(), default_font, last_resort_font});
        if (!view_font)
            XtAppError(app_context,
                       xt_text("no font for the text panes: not even \"fixed\" can be loaded"));
        if (app_resources.utf8) view_font = unicode_variant(view_font);
    }
    return view_font;
}

// The metrics Xlib uses when drawing this byte: its own glyph, else the
// font's default character, else nothing at all.
const XCharStruct& font_glyph(unsigned char c) {
    static const XCharStruct none{};
    if (const XCharStruct* g = find_glyph(c)) return *g;
    if (const XCharStruct* g = find_glyph(view_font->default_char)) return *g;
    return none;
}

void measure_longest_width() {
    const char* longest = session().diff && session().diff->longline ? session().diff->longline : "";
    const size_t length = std::strlen(longest);
    longest_width = text_by_characters()
                        ? static_cast<int>(std::min<long long>(characters_width(longest, length), INT_MAX))
                        : text_width(longest, length);
}

void measure_font(Widget pane) {
    the_view_font();
    descent = view_font->descent;
    line_height = std::max(1, view_font->ascent + view_font->descent);
    char_width = std::max<int>(1, view_font->max_bounds.width);
    fixed_width = !view_font->per_char ||
                  view_font->min_bounds.width == view_font->max_bounds.width;
    if (open_face_once()) {
        const XftFaceMetrics face = xft_face_metrics();
        descent = face.descent;
        line_height = std::max(1, face.ascent + face.descent);
        char_width = face.char_width;
        fixed_width = face.monospaced;
    }
    measure_longest_width();

    Pixel background = 0;
    XtVaGetValues(pane, XmNbackground, &background, nullptr);
    XGCValues copy_values{};
    copy_values.foreground = 0;
    copy_values.background = background;
    copy_values.graphics_exposures = False;
    copy_gc = XtGetGC(pane, GCForeground | GCBackground | GCGraphicsExposures, &copy_values);
}

XFontStruct* load_font_or_fallback(Widget widget, const std::vector<std::string>& names) {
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

void make_kind_gcs() {
    static bool made = false;
    if (made) return;
    made = true;
    for (int kind = 0; kind < NUM_VIEW_COLOURS; ++kind) {
        const KindResources& names = kind_resources[kind];
        XtResource resources[2] = {
            {xt_text(names.foreground_name), xt_text(names.foreground_class), xt_text(XtRPixel), sizeof(Pixel),
             offsetof(XGCValues, foreground), xt_text(XtRString), xt_text(names.foreground_default)},
            {xt_text(names.background_name), xt_text(names.background_class), xt_text(XtRPixel), sizeof(Pixel),
             offsetof(XGCValues, background), xt_text(XtRString), xt_text(names.background_default)},
        };
        XGCValues values{};
        XtGetApplicationResources(toplevel, &values, resources, XtNumber(resources), nullptr, 0);
        values.font = the_view_font()->fid;
        const XtGCMask mask = GCForeground | GCBackground | GCFont;
        // Its clip may change while a row is drawn (view_draw.cpp).
        text_gc[kind] = XtAllocateGC(toplevel, 0, mask, &values,
                                     GCClipMask | GCClipXOrigin | GCClipYOrigin, 0);
        values.foreground = values.background;
        fill_gc[kind] = XtGetGC(toplevel, mask, &values);
    }
}

