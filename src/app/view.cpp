// The comparison view: the font and colours of the two text panes, drawing
// them from the Blocks, and scrolling both panes together.
#include "view.h"

#include "app_shell.h"
#include "misc.h"
#include "main_window.h"
#include "resources.h"
#include "session.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

View view;
View prev_view;

GC text_gc[NUM_COLOUR_KINDS];
GC fill_gc[NUM_COLOUR_KINDS];
GC copy_gc;

int line_height = 10;
int descent;
int char_width = 1;
bool fixed_width = true;
int longest_width;
int linenum_width = 1;

namespace {

// The latest visibility the server reported per pane; copying a picture is
// safe only while the whole pane is visible.
int pane_visibility[2] = {VisibilityFullyObscured, VisibilityFullyObscured};

// True while the view follows a new pane size. The picture on the screen is
// then no base for a copy: the server may have uncovered and cleared parts
// of it whose exposures are still to come, and a copy would carry those
// blank parts into places that no exposure repaints.
bool following_resize = false;

// The view font's metrics, kept so that a proportional line can be drawn from
// its first visible character instead of from far off the window's left edge
// (window coordinates are 16 bits wide in the protocol).
XFontStruct* view_font;

struct KindResources {
    const char* foreground_name;
    const char* foreground_class;
    const char* background_name;
    const char* background_class;
    const char* foreground_default;
    const char* background_default;
};

// Indexed by BlockKind, SELECT last.
const KindResources kind_resources[NUM_COLOUR_KINDS] = {
    {"diffForeground", "DiffForeground", "diffBackground", "DiffBackground", "black", "yellow"},
    {"sameForeground", "SameForeground", "sameBackground", "SameBackground", "black", "grey"},
    {"insertForeground", "InsertForeground", "insertBackground", "InsertBackground", "black",
     "orange"},
    {"blankForeground", "BlankForeground", "blankBackground", "BlankBackground", "black",
     "grey66"},
    {"selectForeground", "SelectForeground", "selectBackground", "SelectBackground", "black",
     "light slate blue"},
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

// The view font, loaded on first use and kept for the whole run.
XFontStruct* the_view_font() {
    if (!view_font) {
        view_font = load_font_or_fallback(toplevel, {font_name(), default_font, last_resort_font});
        if (!view_font)
            XtAppError(app_context,
                       xt_text("no font for the text panes: not even \"fixed\" can be loaded"));
    }
    return view_font;
}

int pane_index(Widget pane) {
    PARLOX_ASSERT(pane == main_widgets().left_text || pane == main_widgets().right_text);
    return pane == main_widgets().left_text ? LEFT : RIGHT;
}

void pane_size(Widget pane, int& width, int& height) {
    Dimension pane_width = 0, pane_height = 0;
    XtVaGetValues(pane, XmNwidth, &pane_width, XmNheight, &pane_height, nullptr);
    width = pane_width;
    height = pane_height;
}

// --- Glyph metrics -----------------------------------------------------------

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

// The metrics Xlib uses when drawing this byte: its own glyph, else the
// font's default character, else nothing at all.
const XCharStruct& glyph(unsigned char c) {
    static const XCharStruct none{};
    if (const XCharStruct* g = find_glyph(c)) return *g;
    if (const XCharStruct* g = find_glyph(view_font->default_char)) return *g;
    return none;
}

// Pixel width of a text in the view font, without the overflow that an int
// sum would risk on very long lines; capped at INT_MAX.
int text_width(const char* text, size_t length) {
    long long total = 0;
    for (size_t i = 0; i < length && total < INT_MAX; ++i)
        total += glyph(static_cast<unsigned char>(text[i])).width;
    return total < INT_MAX ? static_cast<int>(total) : INT_MAX;
}

void measure_longest_width() {
    const char* longest = current_diff && current_diff->longline ? current_diff->longline : "";
    longest_width = text_width(longest, std::strlen(longest));
}

void measure_font(Widget pane) {
    the_view_font();
    descent = view_font->descent;
    line_height = std::max(1, view_font->ascent + view_font->descent);
    char_width = std::max<int>(1, view_font->max_bounds.width);
    fixed_width = !view_font->per_char ||
                  view_font->min_bounds.width == view_font->max_bounds.width;
    measure_longest_width();

    Pixel background = 0;
    XtVaGetValues(pane, XmNbackground, &background, nullptr);
    XGCValues copy_values{};
    copy_values.foreground = 0;
    copy_values.background = background;
    copy_values.graphics_exposures = False;
    copy_gc = XtGetGC(pane, GCForeground | GCBackground | GCGraphicsExposures, &copy_values);
}

// --- Drawing -------------------------------------------------------------------

struct Rect {
    long long x, y, width, height;
    bool has_no_area() const { return width <= 0 || height <= 0; }
};

bool meets(Region region, const Rect& r) {
    if (r.has_no_area()) return false;
    return XRectInRegion(region, static_cast<int>(r.x), static_cast<int>(r.y),
                         static_cast<unsigned>(r.width), static_cast<unsigned>(r.height)) !=
           RectangleOut;
}

// The bounding box of a rectangle's part inside the region.
Rect clip_box(Region region, Region scratch, const Rect& r) {
    if (r.has_no_area()) return {0, 0, 0, 0};
    XRectangle band = {static_cast<short>(r.x), static_cast<short>(r.y),
                       static_cast<unsigned short>(r.width),
                       static_cast<unsigned short>(r.height)};
    XUnionRectWithRegion(&band, scratch, scratch);
    XIntersectRegion(scratch, region, scratch);
    XRectangle box;
    XClipBox(scratch, &box);
    XSubtractRegion(scratch, scratch, scratch);
    return {box.x, box.y, box.width, box.height};
}

// Draws only the characters whose ink can fall inside the pane: those whose
// ink lies wholly left of the edge are skipped, and the text stops where no
// further glyph can reach into the pane.
void draw_proportional(Display* display, Window window, GC gc, const char* text, int length,
                       int width, int baseline) {
    long long x = -static_cast<long long>(view.h_offset);
    int start = 0;
    while (start < length) {
        const XCharStruct& g = glyph(static_cast<unsigned char>(text[start]));
        if (x + g.rbearing > 0) break;
        x += g.width;
        ++start;
    }
    int end = start;
    long long next_x = x;
    while (end < length && next_x + view_font->min_bounds.lbearing < width) {
        next_x += glyph(static_cast<unsigned char>(text[end])).width;
        ++end;
    }
    if (end > start)
        XDrawString(display, window, gc, static_cast<int>(x), baseline, text + start,
                    end - start);
}

void draw_row_text(Display* display, Window window, GC gc, const Chunk& chunk, int i, int width,
                   int ncols, int baseline) {
    PARLOX_ASSERT(static_cast<size_t>(i) < chunk.dtext.size() &&
                  static_cast<size_t>(i) < chunk.tlen.size());
    const char* text = chunk.dtext[i];
    int length = chunk.tlen[i];
    if (fixed_width) {
        long long count = std::min<long long>(static_cast<long long>(length) - view.h_offset,
                                              ncols);
        if (count > 0)
            XDrawString(display, window, gc, 0, baseline, text + view.h_offset,
                        static_cast<int>(count));
    } else {
        draw_proportional(display, window, gc, text, length, width, baseline);
    }
}

void draw_area(Widget pane, const XRectangle& area);

enum class Axis { vertical, horizontal };

// Moves the picture of a pane by `moved_by` pixels along one axis (positive:
// the view went down or right) and draws the band that the move uncovered.
// A move of a whole pane or more draws all of it.
void copy_scroll(Widget pane, Axis axis, long long moved_by) {
    int width, height;
    pane_size(pane, width, height);
    const long long distance = std::llabs(moved_by);
    if (distance == 0) return;
    if (distance >= (axis == Axis::vertical ? height : width)) {
        redraw_pane(pane);
        return;
    }
    Display* display = XtDisplay(pane);
    Window window = XtWindow(pane);
    const int d = static_cast<int>(distance);
    const auto u = [](int value) { return static_cast<unsigned short>(value); };
    const auto at = [](int value) { return static_cast<short>(value); };
    XRectangle uncovered;
    if (axis == Axis::vertical && moved_by < 0) {
        XCopyArea(display, window, window, copy_gc, 0, 0, width, height, 0, d);
        uncovered = {0, 0, u(width), u(d)};
    } else if (axis == Axis::vertical) {
        XCopyArea(display, window, window, copy_gc, 0, d, width, height - d, 0, 0);
        uncovered = {0, at(height - d), u(width), u(d)};
    } else if (moved_by < 0) {
        XCopyArea(display, window, window, copy_gc, 0, 0, width, height, d, 0);
        uncovered = {0, 0, u(d), u(height)};
    } else {
        XCopyArea(display, window, window, copy_gc, d, 0, width - d, height, 0, 0);
        uncovered = {at(width - d), 0, u(d), u(height)};
    }
    draw_area(pane, uncovered);
}

void copy_scroll_vertically(Widget pane) {
    copy_scroll(pane, Axis::vertical,
                (static_cast<long long>(view.top_row) - prev_view.top_row) * line_height);
}

void copy_scroll_horizontally(Widget pane) {
    copy_scroll(pane, Axis::horizontal,
                (static_cast<long long>(view.h_offset) - prev_view.h_offset) *
                    (fixed_width ? static_cast<long long>(char_width) : 1));
}

template <typename CopyScroll>
void repaint_after_move(CopyScroll copy_scroll) {
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
        if (!pane || !XtIsRealized(pane)) continue;
        switch (pane_visibility[pane_index(pane)]) {
        case VisibilityUnobscured:
            if (following_resize)
                redraw_pane(pane);
            else
                copy_scroll(pane);
            break;
        case VisibilityPartiallyObscured: redraw_pane(pane); break;
        default: break;   // the server exposes it when it shows again
        }
    }
}

// --- Scrolling -----------------------------------------------------------------

int scroll_bar_value(Widget bar) {
    int value = 0;
    XtVaGetValues(bar, XmNvalue, &value, nullptr);
    return value;
}

Block* search_forward(Block* from, int row) {
    Block* b = from;
    while (b->next && row >= b->firstrow + b->nrows) b = b->next;
    return b;
}

Block* search_backward(Block* from, int row) {
    Block* b = from;
    while (b->prev && row < b->firstrow) b = b->prev;
    return b;
}

struct ScrollCommand {
    const char* parameter;
    bool vertical;          // sb, else sbh
    const char* action;
    const char* argument;   // null: the action takes none
};

const ScrollCommand scroll_commands[] = {
    {"PageDown", true, "PageDownOrRight", "0"},
    {"PageUp", true, "PageUpOrLeft", "0"},
    {"Down", true, "IncrementDownOrRight", "0"},
    {"Up", true, "IncrementUpOrLeft", "0"},
    {"Left", false, "IncrementUpOrLeft", "1"},
    {"Right", false, "IncrementDownOrRight", "1"},
    {"PageLeft", false, "PageUpOrLeft", "1"},
    {"PageRight", false, "PageDownOrRight", "1"},
    {"BeginLine", false, "TopOrBottom", nullptr},
    {"EndLine", false, "TopOrBottom", nullptr},
    {"BeginData", true, "TopOrBottom", nullptr},
    {"EndData", true, "TopOrBottom", nullptr},
};

// The whole text, however long the parameter that a resource file gave.
void scroll_warning(Widget pane, const std::string& text) {
    XtAppWarning(XtWidgetToApplicationContext(pane), const_cast<String>(text.c_str()));
}

// Moves the view's top to `row` from wherever it is; true when it moved,
// and then the side bars, the line numbers and both panes follow.
bool move_top_to_row(int row) {
    if (row < view.top_row)
        move_view(XmCR_PAGE_DECREMENT, row);
    else if (row > view.top_row)
        move_view(XmCR_PAGE_INCREMENT, row);
    else
        return false;
    sync_side_positions();
    show_top_lines(view.top_line[LEFT] + 1, view.top_line[RIGHT] + 1);
    repaint_after_vertical_move();
    return true;
}

void set_bar(Widget bar, int maximum, int slider, int value) {
    XtVaSetValues(bar, XmNmaximum, maximum, XmNsliderSize, slider, XmNvalue, value, nullptr);
}

}  // namespace

// --- Geometry, fonts and colours -------------------------------------------------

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
    for (int kind = 0; kind < NUM_COLOUR_KINDS; ++kind) {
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
        text_gc[kind] = XtGetGC(toplevel, mask, &values);
        values.foreground = values.background;
        fill_gc[kind] = XtGetGC(toplevel, mask, &values);
    }
}

void pane_resized(Widget pane, XtPointer, XtPointer) {
    if (!copy_gc) measure_font(pane);
    if (!current_diff) return;
    int width, height;
    pane_size(pane, width, height);
    int rows = height / line_height;

    // Growing the pane can push the horizontal value back inside its range:
    // the value is brought in here, with the new slider, and the view follows.
    int h_value = scroll_bar_value(main_widgets().sbh);
    if (fixed_width) {
        int maximum = 1, minimum = 0;
        XtVaGetValues(main_widgets().sbh, XmNmaximum, &maximum, XmNminimum, &minimum, nullptr);
        int columns = std::max(1, std::min(width / char_width, maximum - minimum));
        h_value = std::max(minimum, std::min(h_value, maximum - columns));
        XtVaSetValues(main_widgets().sbh, XmNvalue, h_value, XmNsliderSize, columns, XmNpageIncrement, columns,
                      nullptr);
    } else {
        int maximum = std::max(1, longest_width);
        int slider = std::max(1, std::min(width, maximum));
        h_value = std::max(0, std::min(h_value, maximum - slider));
        XtVaSetValues(main_widgets().sbh, XmNmaximum, maximum, XmNincrement, char_width, XmNvalue, h_value,
                      XmNsliderSize, slider, XmNpageIncrement, slider, nullptr);
    }
    const bool was_following = following_resize;
    following_resize = true;
    view_scroll_to_column(scroll_bar_value(main_widgets().sbh));

    int total = current_diff->nrows;
    if (total <= rows) {
        int all = std::max(1, total);
        XtVaSetValues(main_widgets().sb, XmNmaximum, all, XmNvalue, 0, XmNsliderSize, all, XmNpageIncrement,
                      all, nullptr);
    } else {
        int maximum = 1, value = 0;
        XtVaGetValues(main_widgets().sb, XmNmaximum, &maximum, XmNvalue, &value, nullptr);
        int visible = std::max(1, rows);
        if (value > maximum - visible) value = maximum - visible;
        XtVaSetValues(main_widgets().sb, XmNvalue, value, XmNsliderSize, visible, XmNpageIncrement, visible,
                      nullptr);
    }
    move_top_to_row(scroll_bar_value(main_widgets().sb));
    following_resize = was_following;
}

void file_label_event(Widget label, XtPointer, XEvent* event, Boolean*) {
    if (event->type == Expose) {
        // Only the first exposure matters: from then on configure events tell.
        XtRemoveEventHandler(label, ExposureMask, False, file_label_event, nullptr);
        fit_file_label(label);
        return;
    }
    if (event->type != ConfigureNotify) return;

    XmRenderTable fonts = nullptr;
    Dimension margin = 0;
    unsigned char alignment = XmALIGNMENT_CENTER;
    XmString text = nullptr;
    XtVaGetValues(label, XmNrenderTable, &fonts, XmNmarginWidth, &margin, XmNalignment,
                  &alignment, XmNlabelString, &text, nullptr);
    int needed = (text ? XmStringWidth(fonts, text) : 0) + 2 * margin;
    if (text) XmStringFree(text);
    unsigned char wanted = event->xconfigure.width < needed ? XmALIGNMENT_END : XmALIGNMENT_CENTER;
    if (alignment != wanted) XtVaSetValues(label, XmNalignment, wanted, nullptr);
}

void fit_file_label(Widget label) {
    Dimension width = 0;
    XtVaGetValues(label, XmNwidth, &width, nullptr);
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.width = width;
    file_label_event(label, nullptr, &event, nullptr);
}

// --- Drawing -------------------------------------------------------------------

void expose_pane(Widget pane, XtPointer, XtPointer call_data) {
    auto* data = static_cast<XmDrawingAreaCallbackStruct*>(call_data);
    if (!data || !data->event) return;
    const XEvent& event = *data->event;
    if (event.type == Expose)
        draw_area(pane, {static_cast<short>(event.xexpose.x), static_cast<short>(event.xexpose.y),
                         static_cast<unsigned short>(event.xexpose.width),
                         static_cast<unsigned short>(event.xexpose.height)});
    else if (event.type == GraphicsExpose)
        draw_area(pane, {static_cast<short>(event.xgraphicsexpose.x),
                         static_cast<short>(event.xgraphicsexpose.y),
                         static_cast<unsigned short>(event.xgraphicsexpose.width),
                         static_cast<unsigned short>(event.xgraphicsexpose.height)});
}

namespace {

// What drawing one exposed area of a pane needs, for the parts below.
struct PaneDrawing {
    Display* display;
    Window window;
    Region exposed;
    Region scratch;     // working space of clip_box
    int width, height;
    Side side;
    int ncols;
    long long last_top; // no row starting at or below this is drawn
};

// The background of one Block's band, where it meets the exposed area.
void fill_band(const PaneDrawing& d, const RowBand& band, int colour) {
    const Rect area{0, band.top, d.width, band.height};
    if (!meets(d.exposed, area)) return;
    const Rect box = clip_box(d.exposed, d.scratch, area);
    if (!box.has_no_area())
        XFillRectangle(d.display, d.window, fill_gc[colour], static_cast<int>(box.x),
                       static_cast<int>(box.y), static_cast<unsigned>(box.width),
                       static_cast<unsigned>(box.height));
}

// The text rows of one Block's band. Rows below the pane or below the
// exposed area are never drawn, so a Block of any length costs only its
// visible rows.
void draw_band_rows(const PaneDrawing& d, const RowBand& band, int colour) {
    const Block* b = band.block;
    const Chunk& mine = d.side == LEFT ? b->left : b->right;
    const Chunk& opposite = d.side == LEFT ? b->right : b->left;
    for (int i = band.first_index; i < mine.nlines; ++i) {
        const long long bottom =
            band.top + static_cast<long long>(i - band.first_index + 1) * line_height;
        PARLOX_ASSERT(bottom >= 0);
        if (bottom - line_height >= d.last_top) break;
        if (!meets(d.exposed, Rect{0, bottom - line_height, d.width, line_height})) continue;
        const Chunk& text = text_chunk(mine, opposite);
        PARLOX_ASSERT(text.has_text());
        draw_row_text(d.display, d.window, text_gc[colour], text, i, d.width, d.ncols,
                      static_cast<int>(bottom - descent));
    }
}

// Clears the exposed part of the pane below the last Block.
void clear_below(const PaneDrawing& d, long long top) {
    if (top >= d.height) return;
    const Rect rest = clip_box(d.exposed, d.scratch, Rect{0, top, d.width, d.height - top});
    if (!rest.has_no_area())
        XClearArea(d.display, d.window, static_cast<int>(rest.x), static_cast<int>(rest.y),
                   static_cast<unsigned>(rest.width), static_cast<unsigned>(rest.height), False);
}

void draw_area(Widget pane, const XRectangle& area) {
    if (!XtIsRealized(pane) || area.width == 0 || area.height == 0) return;
    // The contexts normally exist already (the overview's layout makes them),
    // but drawing must not depend on that having happened first.
    make_kind_gcs();
    if (!copy_gc) measure_font(pane);

    PaneDrawing d{};
    pane_size(pane, d.width, d.height);
    d.display = XtDisplay(pane);
    d.window = XtWindow(pane);
    d.exposed = XCreateRegion();
    d.scratch = XCreateRegion();
    XRectangle exposed_area = area;
    XUnionRectWithRegion(&exposed_area, d.exposed, d.exposed);
    d.side = pane_index(pane) == LEFT ? LEFT : RIGHT;
    d.ncols = d.width / char_width + 1;
    d.last_top = std::min(static_cast<long long>(d.height),
                          static_cast<long long>(area.y) + area.height);

    const long long end = walk_visible_bands(d.height, [&d](const RowBand& band) {
        const Chunk& mine = d.side == LEFT ? band.block->left : band.block->right;
        const int colour = band.block->selected == d.side ? SELECT : mine.kind;
        fill_band(d, band, colour);
        draw_band_rows(d, band, colour);
        return true;
    });
    clear_below(d, end);
    XDestroyRegion(d.scratch);
    XDestroyRegion(d.exposed);
}

}  // namespace

long long walk_visible_bands(long long pane_height,
                             const std::function<bool(const RowBand&)>& visit) {
    long long y = 0;
    int offset = view.block_offset;
    for (Block* b = view.first_block; b; b = b->next) {
        const long long h =
            std::min(static_cast<long long>(b->nrows - offset) * line_height, pane_height);
        if (!visit(RowBand{b, y, h, offset})) return pane_height;
        y += h;
        offset = 0;
        if (y > pane_height) return pane_height;
    }
    return y;
}

std::optional<RowBand> band_at(long long pane_height, long long y) {
    std::optional<RowBand> found;
    walk_visible_bands(pane_height, [&found, y](const RowBand& band) {
        if (band.top <= y && y < band.top + band.height) found = band;
        return !found;
    });
    return found;
}

void visibility_changed(Widget pane, XtPointer, XEvent* event, Boolean*) {
    int index = pane_index(pane);
    if (event->type == VisibilityNotify) pane_visibility[index] = event->xvisibility.state;
}

void redraw_pane(Widget pane) {
    int width, height;
    pane_size(pane, width, height);
    redraw_rows(pane, 0, height);
}

void redraw_rows(Widget pane, int y, int height) {
    int width, pane_height;
    pane_size(pane, width, pane_height);
    if (width <= 0 || height <= 0) return;
    draw_area(pane, {0, static_cast<short>(y), static_cast<unsigned short>(width),
                     static_cast<unsigned short>(height)});
}

void repaint_after_vertical_move() {
    repaint_after_move(copy_scroll_vertically);
}

void repaint_after_horizontal_move() {
    repaint_after_move(copy_scroll_horizontally);
}

void show_top_lines(int left, int right) {
    char text[64];
    std::snprintf(text, sizeof text, "%*d", linenum_width, left);
    XmTextFieldSetString(main_widgets().linenuml, text);
    std::snprintf(text, sizeof text, "%*d", linenum_width, right);
    XmTextFieldSetString(main_widgets().linenumr, text);
}

// --- Scrolling -----------------------------------------------------------------

void vertical_scrolled(Widget, XtPointer, XtPointer call_data) {
    auto* report = static_cast<XmScrollBarCallbackStruct*>(call_data);
    switch (report->reason) {
    case XmCR_INCREMENT:
    case XmCR_DECREMENT:
    case XmCR_PAGE_INCREMENT:
    case XmCR_PAGE_DECREMENT:
    case XmCR_TO_TOP:
    case XmCR_TO_BOTTOM:
        move_view(report->reason, report->value);
        sync_side_positions();
        show_top_lines(view.top_line[LEFT] + 1, view.top_line[RIGHT] + 1);
        repaint_after_vertical_move();
        break;
    case XmCR_VALUE_CHANGED:
        if (!move_top_to_row(report->value))
            show_top_lines(view.top_line[LEFT] + 1, view.top_line[RIGHT] + 1);
        break;
    case XmCR_DRAG:
        move_top_to_row(report->value);
        break;
    default:
        PARLOX_ASSERT(!"unexpected vertical scroll reason");
    }
}

void horizontal_scrolled(Widget, XtPointer, XtPointer call_data) {
    view_scroll_to_column(static_cast<XmScrollBarCallbackStruct*>(call_data)->value);
}

void view_scroll_to_row(int row) {
    XtVaSetValues(main_widgets().sb, XmNvalue, row, nullptr);
    if (!move_top_to_row(row))
        show_top_lines(view.top_line[LEFT] + 1, view.top_line[RIGHT] + 1);
}

void view_scroll_to_column(int offset) {
    if (offset == view.h_offset) return;
    prev_view = view;
    view.h_offset = offset;
    repaint_after_horizontal_move();
}

void move_view(int reason, int value) {
    prev_view = view;
    if (view.top_row == value || !view.first_block) return;
    Block* b = view.first_block;
    switch (reason) {
    case XmCR_INCREMENT:
        view.top_row = view.top_row + 1;
        if (view.block_offset >= b->nrows - 1 && b->next) {
            view.first_block = b->next;
            view.block_offset = 0;
        } else {
            view.block_offset = view.block_offset + 1;
        }
        return;
    case XmCR_DECREMENT:
        view.top_row = view.top_row - 1;
        if (view.block_offset == 0 && b->prev) {
            view.first_block = b->prev;
            view.block_offset = b->prev->nrows - 1;
        } else {
            view.block_offset = view.block_offset - 1;
        }
        return;
    case XmCR_PAGE_INCREMENT:
        view.top_row = value;
        view.first_block = search_forward(b, value);
        break;
    case XmCR_PAGE_DECREMENT:
        view.top_row = value;
        view.first_block = search_backward(b, value);
        break;
    case XmCR_TO_TOP:
        view.first_block = current_diff->first;
        view.top_row = 0;
        view.block_offset = 0;
        return;
    case XmCR_TO_BOTTOM:
        view.top_row = value;
        view.first_block = search_backward(current_diff->last, value);
        break;
    default:
        PARLOX_ASSERT(!"unexpected move reason");
    }
    view.block_offset = view.top_row - view.first_block->firstrow;
}

void sync_side_positions() {
    const Block* b = view.first_block;
    if (!b) {
        view.top_line[LEFT] = view.top_line[RIGHT] = 0;
        return;
    }
    const Chunk* chunks[2] = {&b->left, &b->right};
    const int counts[2] = {current_diff->llines, current_diff->rlines};
    const Widget bars[2] = {main_widgets().sbl, main_widgets().sbr};
    for (int side : {LEFT, RIGHT}) {
        const Chunk& c = *chunks[side];
        int line = c.firstline + std::min(view.block_offset, c.nlines);
        if (line < counts[side]) XtVaSetValues(bars[side], XmNvalue, line, nullptr);
        view.top_line[side] = line;
    }
}

void Scroll(Widget pane, XEvent* event, String* params, Cardinal* count) {
    if (*count != 1) {
        scroll_warning(pane, "Illegal number of arguments to action proc Scroll (\"" +
                                 std::to_string(*count) + "\")");
        return;
    }
    for (const ScrollCommand& command : scroll_commands) {
        if (std::strcmp(params[0], command.parameter) != 0) continue;
        String argument[1] = {xt_text(command.argument)};
        XtCallActionProc(command.vertical ? main_widgets().sb : main_widgets().sbh, command.action, event,
                         command.argument ? argument : nullptr, command.argument ? 1 : 0);
        return;
    }
    scroll_warning(pane, std::string("Illegal argument to action proc Scroll (\"") + params[0] +
                             "\")");
}

void view_show_comparison() {
    view = View{};
    view.first_block = current_diff ? current_diff->first : nullptr;
    prev_view = view;
    // Before the main window is built there is only the position to set.
    if (!main_widgets().left_text) return;
    const DiffInfo empty;
    const DiffInfo& diff = current_diff ? *current_diff : empty;

    XtVaSetValues(main_widgets().sbl, XmNmaximum, std::max(1, diff.llines), XmNpageIncrement, 1, XmNvalue, 0,
                  nullptr);
    XtVaSetValues(main_widgets().sbr, XmNmaximum, std::max(1, diff.rlines), XmNpageIncrement, 1, XmNvalue, 0,
                  nullptr);
    set_bar(main_widgets().sbh, std::max(1, diff.maxcols), 1, 0);
    set_bar(main_widgets().sb, std::max(1, diff.nrows), 1, 0);

    // Made here rather than by the toolkit's converter: each converted value
    // would stay registered with the label until it is destroyed, so every
    // reload would leave a little more behind.
    for (auto [label, name] : {std::pair{main_widgets().fnamel, &left_name}, std::pair{main_widgets().fnamer, &right_name}}) {
        XmString text = XmStringCreateLocalized(const_cast<char*>(name->c_str()));
        XtVaSetValues(label, XmNlabelString, text, nullptr);
        XmStringFree(text);
    }

    linenum_width = digit_count(std::max(diff.llines, diff.rlines));
    XtVaSetValues(main_widgets().linenuml, XmNcolumns, static_cast<short>(linenum_width), nullptr);
    XtVaSetValues(main_widgets().linenumr, XmNcolumns, static_cast<short>(linenum_width), nullptr);
    show_top_lines(1, 1);

    if (view_font) measure_longest_width();
    pane_resized(main_widgets().left_text, nullptr, nullptr);
    pane_resized(main_widgets().right_text, nullptr, nullptr);
    redraw_pane(main_widgets().left_text);
    redraw_pane(main_widgets().right_text);
    fit_file_label(main_widgets().fnamel);
    fit_file_label(main_widgets().fnamer);
}
