// Drawing the panes: one function draws any rectangle of a pane from the
// Blocks on display; the expose callback and the view's own repaints and
// copy-scrolls all call it.
#include "view.h"

#include "main_window.h"
#include "fatal.h"
#include "pane_text.h"
#include "view_parts.h"

#include <algorithm>
#include <bitset>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// The row a core font's text is clipped to while it is drawn, for a font
// whose ink can leave its rows: set on a colour's context when that colour
// first draws in the row, lifted when the area is done.
struct CoreRowClip {
    bool on = false;
    XRectangle row{};
    std::bitset<NUM_VIEW_COLOURS> applied, used;
};
CoreRowClip core_clip;

std::vector<PaneOverlay> overlays;
RowMarks row_marks = nullptr;
struct MoveListeners {
    ViewMoved vertically;
    ViewMoved sideways;
};
std::vector<MoveListeners> move_listeners;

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

// Draws bytes [begin, end) of a row's display text at their place in the
// pane, skipping characters whose ink lies wholly left of the pane and
// stopping where no further glyph can reach into it.
void draw_proportional(Display* display, Window window, GC gc, const char* text, int begin,
                       int end, long long x, int width, int baseline) {
    int start = begin;
    while (start < end) {
        const XCharStruct& g = font_glyph(static_cast<unsigned char>(text[start]));
        if (x + g.rbearing > 0) break;
        x += g.width;
        ++start;
    }
    int stop = start;
    long long next_x = x;
    while (stop < end && next_x + view_font->min_bounds.lbearing < width) {
        next_x += font_glyph(static_cast<unsigned char>(text[stop])).width;
        ++stop;
    }
    if (stop > start)
        XDrawString(display, window, gc, static_cast<int>(x), baseline, text + start,
                    stop - start);
}

void draw_row_text(Display* display, Window window, int colour, const Chunk& chunk, int i,
                   int width, int baseline) {
    PARLOX_ASSERT(static_cast<size_t>(i) < chunk.dtext.size() &&
                  static_cast<size_t>(i) < chunk.tlen.size());
    draw_text_span(display, window, colour, chunk.dtext[i], chunk.tlen[i], 0, chunk.tlen[i],
                   width, baseline);
}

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

}  // namespace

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

// A row with changes within it: their backgrounds first, where they meet the
// exposed area, then the text, the marked bytes in the change colours and
// the rest in the row's own.
void draw_marked_row(const PaneDrawing& d, int colour, const Chunk& chunk, int i, long long top,
                     int baseline, const LineRanges& marks) {
    const char* text = chunk.dtext[i];
    const int length = chunk.tlen[i];
    for (const CharRange& mark : marks) {
        const long long left = std::max(0LL, text_x(text, length, mark.begin));
        const long long right = std::min<long long>(d.width, text_x(text, length, mark.end));
        const Rect box = clip_box(d.exposed, d.scratch, Rect{left, top, right - left, line_height});
        if (!box.has_no_area())
            XFillRectangle(d.display, d.window, fill_gc[CHANGE], static_cast<int>(box.x),
                           static_cast<int>(box.y), static_cast<unsigned>(box.width),
                           static_cast<unsigned>(box.height));
    }
    int plain_from = 0;
    for (const CharRange& mark : marks) {
        draw_text_span(d.display, d.window, colour, text, length, plain_from, mark.begin, d.width,
                       baseline);
        draw_text_span(d.display, d.window, CHANGE, text, length, mark.begin, mark.end, d.width,
                       baseline);
        plain_from = mark.end;
    }
    draw_text_span(d.display, d.window, colour, text, length, plain_from, length, d.width, baseline);
}

// Limits the text drawn next to one row's part of the exposed area, so that
// ink reaching out of the row is cut at its edge whichever rows are drawn.
void clip_row(Display* display, Window window, const XRectangle& row) {
    clip_characters_to_row(display, window, row);
    if (!core_glyphs_leave_rows()) return;
    core_clip.on = true;
    core_clip.row = row;
    core_clip.applied.reset();
}

void lift_row_clip(Display* display) {
    for (int colour = 0; colour < NUM_VIEW_COLOURS; ++colour)
        if (core_clip.used[colour]) XSetClipMask(display, text_gc[colour], None);
    core_clip = CoreRowClip{};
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
        const Rect row =
            clip_box(d.exposed, d.scratch, Rect{0, bottom - line_height, d.width, line_height});
        clip_row(d.display, d.window,
                 {static_cast<short>(row.x), static_cast<short>(row.y),
                  static_cast<unsigned short>(row.width), static_cast<unsigned short>(row.height)});
        const int baseline = static_cast<int>(bottom - descent);
        if (const LineRanges* marks = row_marks ? row_marks(*b, d.side, i, d.width) : nullptr)
            draw_marked_row(d, colour, text, i, bottom - line_height, baseline, *marks);
        else
            draw_row_text(d.display, d.window, colour, text, i, d.width, baseline);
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

}  // namespace

long long pane_pixels_drawn = 0;

void add_pane_overlay(PaneOverlay draw) {
    overlays.push_back(draw);
}

void set_row_marks(RowMarks marks) {
    row_marks = marks;
}

void on_view_moved(ViewMoved vertically, ViewMoved sideways) {
    move_listeners.push_back({vertically, sideways});
}

void draw_area(Widget pane, const XRectangle& area) {
    if (!XtIsRealized(pane) || area.width == 0 || area.height == 0) return;
    pane_pixels_drawn += static_cast<long long>(area.width) * area.height;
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
    d.last_top = std::min(static_cast<long long>(d.height),
                          static_cast<long long>(area.y) + area.height);
    clip_characters(d.display, d.window, d.exposed);

    const long long end = walk_visible_bands(d.height, [&d](const RowBand& band) {
        const Chunk& mine = d.side == LEFT ? band.block->left : band.block->right;
        const int colour = band.block->selected == d.side ? SELECT : mine.kind;
        fill_band(d, band, colour);
        draw_band_rows(d, band, colour);
        return true;
    });
    clear_below(d, end);
    lift_row_clip(d.display);
    for (PaneOverlay draw : overlays) draw(pane, area);
    clip_characters(d.display, d.window, nullptr);
    XDestroyRegion(d.scratch);
    XDestroyRegion(d.exposed);
}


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
    for (const MoveListeners& told : move_listeners) told.vertically();
}

void repaint_after_horizontal_move() {
    repaint_after_move(copy_scroll_horizontally);
    for (const MoveListeners& told : move_listeners) told.sideways();
}

long long text_x(const char* text, int length, int offset) {
    if (text_by_characters()) return characters_x(text, length, offset);
    offset = std::clamp(offset, 0, length);
    if (fixed_width)
        return (static_cast<long long>(offset) - view.h_offset) * char_width;
    long long x = -static_cast<long long>(view.h_offset);
    for (int k = 0; k < offset; ++k) x += font_glyph(static_cast<unsigned char>(text[k])).width;
    return x;
}

InkBox text_ink(const char* text, int length, int begin, int end) {
    if (text_by_characters()) return characters_ink(text, length, begin, end);
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, begin, length);
    InkBox box{text_x(text, length, begin), text_x(text, length, end), 0, 0};
    const long long advance_left = box.left, advance_right = box.right;
    long long x = advance_left;
    bool inked = false;
    for (int k = begin; k < end; ++k) {
        const XCharStruct& g = font_glyph(static_cast<unsigned char>(text[k]));
        if (g.rbearing > g.lbearing && g.ascent + g.descent > 0) {
            box.left = inked ? std::min(box.left, x + g.lbearing) : x + g.lbearing;
            box.right = inked ? std::max(box.right, x + g.rbearing) : x + g.rbearing;
            box.ascent = std::max<int>(box.ascent, g.ascent);
            box.descent = std::max<int>(box.descent, g.descent);
            inked = true;
        }
        x += fixed_width ? char_width : g.width;
    }
    if (!inked) return {advance_left, advance_right, 0, 0};
    return box;
}

int text_shown_end(const char* text, int length, int width) {
    if (!text_by_characters() && fixed_width)
        return static_cast<int>(std::min<long long>(length, static_cast<long long>(view.h_offset) + width / char_width + 2));
    // Doubling: the walks text_x makes add up to about twice the part shown,
    // and the end found lies past the pane's right edge.
    long long end = 256;
    while (end < length && text_x(text, length, static_cast<int>(end)) < width) end *= 2;
    return static_cast<int>(std::min<long long>(length, end));
}

void draw_text_span(Display* display, Window window, int colour, const char* text, int length,
                    int begin, int end, int width, int baseline) {
    if (core_clip.on && !core_clip.applied[colour]) {
        XSetClipRectangles(display, text_gc[colour], 0, 0, &core_clip.row, 1, YXBanded);
        core_clip.applied[colour] = core_clip.used[colour] = true;
    }
    if (text_by_characters()) {
        draw_characters(display, window, colour, text, length, begin, end, width, baseline);
        return;
    }
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, begin, length);
    if (begin == end) return;
    GC gc = text_gc[colour];
    if (fixed_width) {
        const int ncols = width / char_width + 1;
        const long long first = std::max<long long>(begin, view.h_offset);
        const long long last = std::min<long long>(end, static_cast<long long>(view.h_offset) + ncols);
        if (last > first)
            XDrawString(display, window, gc,
                        static_cast<int>((first - view.h_offset) * char_width), baseline,
                        text + first, static_cast<int>(last - first));
    } else {
        draw_proportional(display, window, gc, text, begin, end, text_x(text, length, begin),
                          width, baseline);
    }
}

void show_top_lines(int left, int right) {
    char text[64];
    std::snprintf(text, sizeof text, "%*d", linenum_width, left);
    XmTextFieldSetString(main_widgets().linenuml, text);
    std::snprintf(text, sizeof text, "%*d", linenum_width, right);
    XmTextFieldSetString(main_widgets().linenumr, text);
}

void redraw_block_rows(const Block* block) {
    if (!block || !main_widgets().left_text) return;
    int width, height;
    pane_size(main_widgets().left_text, width, height);
    const long long top = (static_cast<long long>(block->firstrow) - view.top_row) * line_height;
    const long long bottom = top + static_cast<long long>(block->nrows) * line_height;
    const long long from = std::max(0LL, top);
    const long long to = std::min<long long>(height, bottom);
    if (to <= from) return;
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text})
        redraw_rows(pane, static_cast<int>(from), static_cast<int>(to - from));
}
