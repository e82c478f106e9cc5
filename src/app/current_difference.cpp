// The current difference: which one it is, its frame in the panes and its
// mark in the overview strip.
//
// The frame is part of the panes' picture: draw_area draws it last, over the
// rows it has just painted, at the difference's own rows (not at the band
// that happens to be on screen), so a copy-scroll moves it like the text.
// Only a sideways copy needs help: the frame's left and right sides stay at
// the pane's edges while the picture moves, see
// current_difference_after_horizontal_move.
#include "current_difference.h"

#include "app_shell.h"
#include "overview.h"
#include "resources.h"
#include "view.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace {

// The view and the strip's map the difference is shown in, handed at installation.
ComparisonView* installed = nullptr;
Widget strip_map = nullptr;

// The difference reached last, null while the view decides. Forgotten
// before the comparison it belongs to is released.
Block* reached = nullptr;
// The difference whose frame and mark are on display.
Block* shown = nullptr;

// Made on first use and kept for the whole run; the clip changes per drawing.
GC frame_gc = nullptr;
GC mark_gc = nullptr;

// The mark's two triangles as last drawn in the strip's map, to clear them.
XRectangle mark_boxes[2];
bool mark_drawn = false;

constexpr int mark_half_height = 5;
constexpr int mark_width = 6;

// With currentFrame: auto the frame and the mark wait for the first move or
// choice made from the keyboard or by Find: a run by mouse alone looks as
// it always has. Kept for the whole run, across loads.
bool keys_used = false;

// Whether the frame and the mark are drawn now.
bool marked() {
    switch (current_frame_setting()) {
    case Setting::on: return true;
    case Setting::off: return false;
    case Setting::automatic: return keys_used;
    }
    return false;
}

GC make_gc(Widget widget) {
    XGCValues values{};
    values.foreground = app_resources.current_foreground;
    values.line_width = 0;
    return XCreateGC(XtDisplay(widget), XtWindow(widget), GCForeground | GCLineWidth, &values);
}

int pane_height() {
    return installed ? installed->pane_height() : 0;
}

// The first difference with a row in the top `height` pixels of the panes;
// in a three-way comparison the first conflict there, if any, since the
// other changes have their choice already.
Block* first_difference_on_screen(long long height) {
    Block* found = nullptr;
    Block* conflict = nullptr;
    if (!installed) return found;
    const bool three_way = installed->comparison() && installed->comparison()->three_way;
    installed->walk_visible_bands(height, [&found, &conflict, three_way, height](const RowBand& band) {
        if (band.top >= height) return false;
        if (is_difference(*band.block) && !found) found = band.block;
        if (band.block->stretch == StretchKind::conflict) conflict = band.block;
        return three_way ? !conflict : !found;
    });
    return conflict ? conflict : found;
}

// The mark: a small triangle at each edge of the map pointing at the
// difference's stretch of that side's bar.
void draw_mark() {
    Widget map = strip_map;
    mark_drawn = false;
    const Block* b = current_difference();
    if (!b || !map || !XtIsRealized(map) || !marked()) return;
    if (!mark_gc) mark_gc = make_gc(map);
    Dimension width = 0;
    XtVaGetValues(map, XmNwidth, &width, nullptr);
    // The map links the first two panes' bars: left and right, or local and base.
    for (int edge = 0; edge < 2; ++edge) {
        const StripRows rows = strip_rows(b, installed->side_of_pane(edge));
        const int y = (rows.top + rows.bottom) / 2;
        const int apex = edge == 0 ? 0 : width - 1;
        const int base = edge == 0 ? mark_width - 1 : width - mark_width;
        XPoint points[3] = {{static_cast<short>(apex), static_cast<short>(y)},
                            {static_cast<short>(base), static_cast<short>(y - mark_half_height)},
                            {static_cast<short>(base), static_cast<short>(y + mark_half_height)}};
        XFillPolygon(XtDisplay(map), XtWindow(map), mark_gc, points, 3, Convex, CoordModeOrigin);
        // The outline is drawn too, so that the box holds every pixel the
        // fill and the edges may touch.
        XDrawLines(XtDisplay(map), XtWindow(map), mark_gc, points, 3, CoordModeOrigin);
        mark_boxes[edge] = {static_cast<short>(std::min(apex, base)),
                            static_cast<short>(y - mark_half_height), mark_width,
                            2 * mark_half_height + 1};
    }
    mark_drawn = true;
}

void move_mark() {
    Widget map = strip_map;
    if (!map || !XtIsRealized(map)) return;
    if (mark_drawn)
        for (const XRectangle& box : mark_boxes)
            XClearArea(XtDisplay(map), XtWindow(map), box.x, box.y, box.width, box.height, False);
    draw_mark();
}

// The map's picture is its background, which the server restores on every
// exposure; the mark goes back on top.
void map_exposed(Widget, XtPointer, XtPointer) {
    draw_mark();
}

void show(Block* now) {
    if (now == shown) return;
    Block* old = shown;
    shown = now;
    if (!marked()) return;
    installed->redraw_block_rows(old);
    installed->redraw_block_rows(now);
    move_mark();
}

// The frame's right side follows the pane's right edge: after a change of
// width the rows of the frame are drawn again, the old side with them. A
// change of height may bring the first difference on screen, or take it off.
void follow_pane_size(Widget, XtPointer, XtPointer) {
    if (!marked()) return;
    installed->redraw_block_rows(current_difference());
    show(current_difference());
}

void after_vertical_move() {
    show(current_difference());
}

// A sideways copy has moved the frame's sides with the picture.
void after_horizontal_move() {
    const Block* b = current_difference();
    if (!b || !marked()) return;
    const long long moved = installed->sideways_move_pixels();
    if (moved == 0) return;
    const PixelRows rows = installed->rows_of(*b);
    for (Widget pane : installed->widgets().panes) {
        if (!XtIsRealized(pane)) continue;
        const ComparisonView::Size size = ComparisonView::pane_size(pane);
        const long long width = size.width;
        const long long distance = std::llabs(moved);
        const long long top = std::max(0LL, rows.top);
        const long long bottom = std::min<long long>(size.height, rows.bottom);
        if (distance >= width || bottom <= top) continue;
        // Where the copy took the old sides, and the edge it left without one.
        const long long columns[2] = {moved > 0 ? 0 : distance,
                                      moved > 0 ? width - 1 - distance : width - 1};
        for (long long x : columns)
            installed->draw_area(pane, {static_cast<short>(x), static_cast<short>(top), 1,
                                        static_cast<unsigned short>(bottom - top)});
    }
}

// Draws the frame of the current difference where it meets the rows that
// drawing `area` of `pane` painted.
void draw_current_frame(Widget pane, const XRectangle& area) {
    const Block* b = current_difference();
    if (!b || !marked()) return;
    const ComparisonView::Size size = ComparisonView::pane_size(pane);
    const int width = size.width, height = size.height;
    const int line_height = installed->line_height();
    const PixelRows rows = installed->rows_of(*b);
    if (rows.bottom <= 0 || rows.top >= height || width <= 0) return;
    // The rows whose text was drawn again: text is drawn whole rows at a
    // time, and may have covered the frame outside the area itself.
    const long long first = area.y / line_height * line_height;
    const long long last = std::min<long long>(
        height, (static_cast<long long>(area.y) + area.height + line_height - 1) / line_height *
                    line_height);
    const long long clip_top = std::max(first, rows.top);
    const long long clip_bottom = std::min(last, rows.bottom);
    if (clip_bottom <= clip_top) return;
    if (!frame_gc) frame_gc = make_gc(pane);
    XRectangle clip = {0, static_cast<short>(clip_top), static_cast<unsigned short>(width),
                       static_cast<unsigned short>(clip_bottom - clip_top)};
    XSetClipRectangles(XtDisplay(pane), frame_gc, 0, 0, &clip, 1, Unsorted);
    // Sides past the pane's top or bottom stay off it.
    const long long top = std::max(-1LL, rows.top);
    const long long bottom = std::min<long long>(height + 1, rows.bottom);
    XDrawRectangle(XtDisplay(pane), XtWindow(pane), frame_gc, 0, static_cast<int>(top),
                   static_cast<unsigned>(width - 1), static_cast<unsigned>(bottom - 1 - top));
}

}  // namespace

Block* current_difference() {
    return reached ? reached : first_difference_on_screen(pane_height());
}

const Block* reached_difference() {
    return reached;
}

void set_current_difference(Block* block) {
    if (!block || !is_difference(*block)) return;
    reached = block;
    show(block);
}

void set_current_difference_at_row(int row) {
    if (installed) set_current_difference(installed->block_at_row(row));
}

bool on_screen(const Block* block) {
    const PixelRows rows = installed->rows_of(*block);
    return rows.bottom > 0 && rows.top < pane_height();
}

bool current_frame_awaits_keys() {
    return current_frame_setting() == Setting::automatic && !keys_used;
}

void current_difference_comes_into_sight() {
    if (!current_frame_awaits_keys()) return;
    keys_used = true;
    if (!installed) return;
    shown = current_difference();
    installed->redraw_block_rows(shown);
    move_mark();
}

void forget_current_difference() {
    reached = nullptr;
    shown = nullptr;
    mark_drawn = false;
}

void current_difference_follow_comparison() {
    // The panes are drawn with it; the strip draws its mark when its
    // picture is exposed.
    shown = current_difference();
}

void install_current_difference(ComparisonView& view, Widget map) {
    installed = &view;
    strip_map = map;
    view.add_overlay(draw_current_frame);
    view.on_moved(after_vertical_move, after_horizontal_move);
    XtAddCallback(map, XmNexposeCallback, map_exposed, nullptr);
    for (Widget pane : view.widgets().panes)
        XtAddCallback(pane, XmNresizeCallback, follow_pane_size, nullptr);
}
