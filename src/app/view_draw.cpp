// Drawing the panes: one function draws any rectangle of a pane from the
// Blocks on display; the expose callback and the view's own repaints and
// copy-scrolls all call it.
#include "view.h"

#include "fatal.h"
#include "pane_text.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Coordinates stay in long long so that a row or mark far outside the pane can be computed and
// tested before anything is narrowed to the 16 bits of an XRectangle.
struct Rect {
    long long x, y, width, height;
    bool has_no_area() const { return width <= 0 || height <= 0; }
};

// XRectInRegion tells apart fully inside, partly inside and outside; a partial overlap counts as
// meeting. This cheap test lets the drawing skip rows and bands before clip_box does its region
// arithmetic.
bool meets(Region region, const Rect& r) {
    if (r.has_no_area()) return false;
    return XRectInRegion(region, static_cast<int>(r.x), static_cast<int>(r.y),
                         static_cast<unsigned>(r.width), static_cast<unsigned>(r.height)) !=
           RectangleOut;
}

// The bounding box of a rectangle's part inside the region.
Rect clip_box(Region region, Region scratch, const Rect& r) {
    // This test has to precede the casts. A mark starting at 500 in a pane 400 wide arrives with
    // width 400 - 500 = -100, which as an unsigned short would become 65436.
    if (r.has_no_area()) return {0, 0, 0, 0};
    XRectangle band = {static_cast<short>(r.x), static_cast<short>(r.y),
                       static_cast<unsigned short>(r.width),
                       static_cast<unsigned short>(r.height)};
    // scratch must be empty here, so that it holds just this rectangle after the union and its
    // visible part after the intersection.
    XUnionRectWithRegion(&band, scratch, scratch);
    XIntersectRegion(scratch, region, scratch);
    XRectangle box;
    XClipBox(scratch, &box);
    // Subtracting the region from itself empties it for the next call; otherwise earlier
    // rectangles would pile up and widen later boxes.
    XSubtractRegion(scratch, scratch, scratch);
    return {box.x, box.y, box.width, box.height};
}

// The row rectangle passed in has been cut by clip_box, so its values already fit the 16-bit
// fields.
XRectangle x_rectangle(const Rect& r) {
    return {static_cast<short>(r.x), static_cast<short>(r.y), static_cast<unsigned short>(r.width),
            static_cast<unsigned short>(r.height)};
}

}  // namespace

// What drawing one exposed area of a pane needs.
struct ComparisonView::PaneDrawing {
    Display* display;
    Window window;
    // Holds the single rectangle given to draw_area, so the bounding box that clip_box returns is
    // the exact intersection. draw_area creates and destroys both regions.
    Region exposed;
    Region scratch;     // working space of clip_box
    int width, height;
    Side side;
    long long last_top; // no row starting at or below this is drawn
};

// Draws bytes [begin, end) of a row's display text at their place in the
// pane, skipping characters whose ink lies wholly left of the pane and
// stopping where no further glyph can reach into it.
void ComparisonView::draw_proportional(Display* display, Window window, GC gc, const char* text,
                                       int begin, int end, long long x, int width,
                                       int baseline) const {
    const XFontStruct& core = *font_.core;
    int start = begin;
    while (start < end) {
        const XCharStruct& g = font_glyph(core, static_cast<unsigned char>(text[start]));
        // Tests the ink's right edge, not the advance, so a glyph leaning into the pane is kept.
        // With x = -10, advance 8 and right bearing 9, the first glyph ends at -1 and is skipped;
        // the next starts at -2, reaches 7 and is drawn.
        if (x + g.rbearing > 0) break;
        x += g.width;
        ++start;
    }
    int stop = start;
    long long next_x = x;
    // The font's smallest left bearing stands for whatever glyph comes next, since ink may start
    // left of its origin. With a bearing of -2 and a width of 400, a glyph at 401 is still taken
    // and one at 402 ends the walk.
    while (stop < end && next_x + core.min_bounds.lbearing < width) {
        next_x += font_glyph(core, static_cast<unsigned char>(text[stop])).width;
        ++stop;
    }
    // By now x is the origin of the first glyph that can show, so a long hidden beginning of the
    // line never pushes the coordinate beyond the 16 bits the X protocol carries.
    if (stop > start)
        XDrawString(display, window, gc, static_cast<int>(x), baseline, text + start,
                    stop - start);
}

// Moves the picture of a pane by `moved_by` pixels along one axis (positive:
// the view went down or right) and draws the band that the move uncovered.
// A move of a whole pane or more draws all of it.
void ComparisonView::copy_scroll(Widget pane, bool vertical, long long moved_by) {
    const Size size = pane_size(pane);
    const int width = size.width, height = size.height;
    const long long distance = std::llabs(moved_by);
    if (distance == 0) return;
    // Compared in long long before the distance is narrowed to int, so a jump across a huge
    // comparison cannot overflow. Nothing on the screen could be reused for such a move anyway.
    if (distance >= (vertical ? height : width)) {
        redraw_pane(pane);
        return;
    }
    // copy_gc_ has graphics exposures off, so the server does not report source pixels it could
    // not copy. The caller must therefore make sure that the pane is wholly visible.
    Display* display = XtDisplay(pane);
    Window window = XtWindow(pane);
    const int d = static_cast<int>(distance);
    const auto u = [](int value) { return static_cast<unsigned short>(value); };
    const auto at = [](int value) { return static_cast<short>(value); };
    XRectangle uncovered;
    // The view went up, so the picture moves down. Going from row 10 to row 8 with 16-pixel rows
    // gives moved_by = -32: the copy lands at y = 32 and rows of pixels 0 to 31 are drawn anew.
    // What would land past the bottom edge is cut by the server.
    if (vertical && moved_by < 0) {
        XCopyArea(display, window, window, copy_gc_, 0, 0, width, height, 0, d);
        uncovered = {0, 0, u(width), u(d)};
    } else if (vertical) {
        // The source is shortened by d so that it stays inside the window. With a height of 400
        // and d = 32, 368 pixel rows move to the top and the band from 368 to 399 is drawn.
        XCopyArea(display, window, window, copy_gc_, 0, d, width, height - d, 0, 0);
        uncovered = {0, at(height - d), u(width), u(d)};
    } else if (moved_by < 0) {
        XCopyArea(display, window, window, copy_gc_, 0, 0, width, height, d, 0);
        uncovered = {0, 0, u(d), u(height)};
    } else {
        XCopyArea(display, window, window, copy_gc_, d, 0, width - d, height, 0, 0);
        uncovered = {at(width - d), 0, u(d), u(height)};
    }
    // draw_area reads the present position, so position_ must already hold the new one. Overlays
    // in the copied part moved along with the picture; here they are drawn for the uncovered band.
    draw_area(pane, uncovered);
}

// Chooses for each pane between copying, full redrawing and doing nothing, by its last reported
// visibility. The parameter hides the member copy_scroll; the two callers pass lambdas that bind
// the axis and the distance.
template <typename CopyScroll>
void ComparisonView::repaint_after_move(CopyScroll copy_scroll) {
    for (size_t index = 0; index < widgets_.panes.size(); ++index) {
        Widget pane = widgets_.panes[index];
        if (!XtIsRealized(pane)) continue;
        switch (visibility_[index]) {
        case VisibilityUnobscured:
            if (following_resize_)
                redraw_pane(pane);
            else
                copy_scroll(pane);
            break;
        // Covered parts of the window hold no pixels to copy, so the pane is drawn again as a
        // whole.
        case VisibilityPartiallyObscured: redraw_pane(pane); break;
        default: break;   // the server exposes it when it shows again
        }
    }
}

// previous_ must still hold the position from before the move. The difference is taken in long
// long, so multiplying it by the line height cannot overflow an int.
void ComparisonView::repaint_after_vertical_move() {
    const long long moved =
        (static_cast<long long>(position_.top_row) - previous_.top_row) * font_.line_height;
    repaint_after_move([this, moved](Widget pane) { copy_scroll(pane, true, moved); });
    // Listeners run after the panes are repainted, even if no pane needed it. Both functions of a
    // pair must be set, because calling an empty std::function throws.
    for (const auto& told : move_listeners_) told.first();
}

void ComparisonView::repaint_after_horizontal_move() {
    const long long moved = sideways_move_pixels();
    repaint_after_move([this, moved](Widget pane) { copy_scroll(pane, false, moved); });
    for (const auto& told : move_listeners_) told.second();
}

// Each exposure is drawn at once as its own rectangle, without waiting for the last one of a
// series. The narrowing loses nothing, since the protocol sends these values in 16 bits.
void ComparisonView::expose(Widget pane, XtPointer view, XtPointer call_data) {
    auto* data = static_cast<XmDrawingAreaCallbackStruct*>(call_data);
    if (!data || !data->event) return;
    const XEvent& event = *data->event;
    ComparisonView& self = *static_cast<ComparisonView*>(view);
    if (event.type == Expose)
        self.draw_area(pane, {static_cast<short>(event.xexpose.x), static_cast<short>(event.xexpose.y),
                              static_cast<unsigned short>(event.xexpose.width),
                              static_cast<unsigned short>(event.xexpose.height)});
    else if (event.type == GraphicsExpose)
        self.draw_area(pane, {static_cast<short>(event.xgraphicsexpose.x),
                              static_cast<short>(event.xgraphicsexpose.y),
                              static_cast<unsigned short>(event.xgraphicsexpose.width),
                              static_cast<unsigned short>(event.xgraphicsexpose.height)});
}

// Records the state that repaint_after_move switches on. attach starts every pane as fully
// obscured, so until the first report arrives a move repaints nothing there.
void ComparisonView::visibility_changed(Widget pane, XtPointer view, XEvent* event, Boolean*) {
    ComparisonView& self = *static_cast<ComparisonView*>(view);
    const int index = self.pane_index(pane);
    if (index >= 0 && event->type == VisibilityNotify)
        self.visibility_[static_cast<size_t>(index)] = event->xvisibility.state;
}

namespace {

// The background of one Block's band, where it meets the exposed area.
template <typename Drawing>
void fill_band(const Drawing& d, GC gc, const RowBand& band) {
    // Drawing is deduced because PaneDrawing is private to ComparisonView and a free function
    // cannot name it. The same holds for clear_below.
    const Rect area{0, band.top, d.width, band.height};
    if (!meets(d.exposed, area)) return;
    const Rect box = clip_box(d.exposed, d.scratch, area);
    if (!box.has_no_area())
        XFillRectangle(d.display, d.window, gc, static_cast<int>(box.x), static_cast<int>(box.y),
                       static_cast<unsigned>(box.width), static_cast<unsigned>(box.height));
}

// Clears the exposed part of the pane below the last Block.
template <typename Drawing>
void clear_below(const Drawing& d, long long top) {
    // The walk returns the pane's height when the Blocks fill the pane, which leaves nothing to
    // clear.
    if (top >= d.height) return;
    const Rect rest = clip_box(d.exposed, d.scratch, Rect{0, top, d.width, d.height - top});
    // The test matters beyond saving a request: XClearArea takes a zero width or height to mean as
    // far as the window's edge. The final False keeps the clearing from producing another
    // exposure.
    if (!rest.has_no_area())
        XClearArea(d.display, d.window, static_cast<int>(rest.x), static_cast<int>(rest.y),
                   static_cast<unsigned>(rest.width), static_cast<unsigned>(rest.height), False);
}

}  // namespace

// A row with changes within it: their backgrounds first, where they meet the
// exposed area, then the text, the marked bytes in the change colours and
// the rest in the row's own.
void ComparisonView::draw_marked_row(const PaneDrawing& d, int colour, const Chunk& chunk, int i,
                                     long long top, int baseline, const LineRanges& marks) {
    const char* text = chunk.dtext[i];
    const int length = chunk.tlen[i];
    // All backgrounds are filled before any text is drawn, so that a later fill cannot cover ink
    // leaning over from a neighbouring span.
    for (const CharRange& mark : marks) {
        // Cuts the mark at the pane's edges. Bytes 3 to 8 with 8-pixel characters and 40 pixels
        // scrolled span -16 to 24, so 0 to 24 is filled.
        const long long left = std::max(0LL, text_x(text, length, mark.begin));
        const long long right = std::min<long long>(d.width, text_x(text, length, mark.end));
        const Rect box =
            clip_box(d.exposed, d.scratch, Rect{left, top, right - left, font_.line_height});
        if (!box.has_no_area())
            XFillRectangle(d.display, d.window, font_.fill_gc[CHANGE], static_cast<int>(box.x),
                           static_cast<int>(box.y), static_cast<unsigned>(box.width),
                           static_cast<unsigned>(box.height));
    }
    // The marks must be in ascending order and must not overlap. For 12 bytes with marks 3-5 and
    // 8-10, the spans are 0-3 plain, 3-5 changed, 5-8 plain, 8-10 changed, and 10-12 plain after
    // the loop. A mark at byte 0 just makes the first plain span empty.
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
void ComparisonView::clip_row(Display* display, Window window, const XRectangle& row) {
    clip_characters_to_row(display, window, row);
    if (!core_glyphs_leave_rows(font_)) return;
    // The rectangle is only noted here; draw_text_span sets it on a colour's context when that
    // colour first draws. Clearing applied makes each colour take the new row's rectangle, while
    // used keeps growing so that lift_row_clip knows which contexts to restore.
    core_clip_.on = true;
    core_clip_.row = row;
    core_clip_.applied = 0;
}

void ComparisonView::lift_row_clip(Display* display) {
    // The colour contexts are reused for later areas, whose text would otherwise stay cut to the
    // last row drawn here.
    for (int colour = 0; colour < NUM_VIEW_COLOURS; ++colour)
        if (core_clip_.used & (1u << colour)) XSetClipMask(display, font_.text_gc[colour], None);
    core_clip_ = CoreClip{};
}

// The text rows of one Block's band. Rows below the pane or below the
// exposed area are never drawn, so a Block of any length costs only its
// visible rows.
void ComparisonView::draw_band_rows(const PaneDrawing& d, const RowBand& band, int colour) {
    const Block* b = band.block;
    // The side's own chunk decides how many rows carry text, and the shown chunk supplies the
    // strings. The band is sized by the Block's nrows, so rows beyond mine.nlines show just the
    // background that fill_band drew.
    const Chunk& mine = chunk_of(*b, d.side);
    const Chunk& text = shown_chunk(*b, d.side);
    const int line_height = font_.line_height;
    for (int i = band.first_index; i < mine.nlines; ++i) {
        // Rows count from the first one on display. In a band at 48 with first_index 0 and
        // 16-pixel rows, row 2 ends at 48 + 3 * 16 = 96 and covers 80 to 95.
        const long long bottom =
            band.top + static_cast<long long>(i - band.first_index + 1) * line_height;
        PARLOX_ASSERT(bottom >= 0);
        // Later rows start lower still, so the loop can end here. A row above the exposed area is
        // merely passed over below, since a following one may meet it.
        if (bottom - line_height >= d.last_top) break;
        const Rect whole_row{0, bottom - line_height, d.width, line_height};
        if (!meets(d.exposed, whole_row)) continue;
        PARLOX_ASSERT(text.has_text());
        // Has to come before the row's text, including the spans that draw_marked_row draws.
        clip_row(d.display, d.window, x_rectangle(clip_box(d.exposed, d.scratch, whole_row)));
        const int baseline = static_cast<int>(bottom - font_.descent);
        // The marks are asked for just for rows about to be drawn, so working them out costs
        // nothing for hidden rows. The returned pointer is used before the next request.
        if (const LineRanges* marks = row_marks_ ? row_marks_(*b, d.side, i, d.width) : nullptr) {
            draw_marked_row(d, colour, text, i, bottom - line_height, baseline, *marks);
        } else {
            PARLOX_ASSERT(static_cast<size_t>(i) < text.dtext.size() &&
                          static_cast<size_t>(i) < text.tlen.size());
            draw_text_span(d.display, d.window, colour, text.dtext[i], text.tlen[i], 0,
                           text.tlen[i], d.width, baseline);
        }
    }
}

// Backgrounds, text, the empty part below and then the overlays are painted in that order from
// position_. The pane must belong to this view; an unrealised pane has no window yet and is left
// alone.
void ComparisonView::draw_area(Widget pane, const XRectangle& area) {
    if (!XtIsRealized(pane) || area.width == 0 || area.height == 0) return;
    const int index = pane_index(pane);
    PARLOX_ASSERT(index >= 0);
    pixels_drawn_ += static_cast<long long>(area.width) * area.height;

    PaneDrawing d{};
    const Size size = pane_size(pane);
    d.width = size.width;
    d.height = size.height;
    d.display = XtDisplay(pane);
    d.window = XtWindow(pane);
    d.exposed = XCreateRegion();
    d.scratch = XCreateRegion();
    // XUnionRectWithRegion takes a pointer to a non-const rectangle, hence the copy.
    XRectangle exposed_area = area;
    XUnionRectWithRegion(&exposed_area, d.exposed, d.exposed);
    d.side = side_of_pane(index);
    // For an area at y = 100 of height 50 in a pane 400 high this is 150, so rows starting at 150
    // or lower are left out.
    d.last_top = std::min(static_cast<long long>(d.height),
                          static_cast<long long>(area.y) + area.height);
    clip_characters(d.display, d.window, d.exposed);

    const long long end = walk_visible_bands(d.height, [this, &d](const RowBand& band) {
        // The colour is chosen per side, so one Block can look different in each pane. Its
        // background must go down before its rows.
        const int colour = chunk_colour(*band.block, d.side);
        fill_band(d, font_.fill_gc[colour], band);
        draw_band_rows(d, band, colour);
        return true;
    });
    clear_below(d, end);
    lift_row_clip(d.display);
    // Overlays come after every fill and clear, which would otherwise erase them. They run while
    // the character clip for this area is still set.
    for (const Overlay& draw : overlays_) draw(pane, area);
    // Ends the clip set at the start, before the region it was given is destroyed.
    clip_characters(d.display, d.window, nullptr);
    XDestroyRegion(d.scratch);
    XDestroyRegion(d.exposed);
}

long long ComparisonView::walk_visible_bands(long long pane_height,
                                             const std::function<bool(const RowBand&)>& visit) const {
    long long y = 0;
    int offset = position_.block_offset;
    for (Block* b = position_.first_block; b; b = b->next) {
        // The product is made in long long and capped, so a Block of a million rows stays small
        // enough for X. The cap is on the height alone: a band at 300 in a pane 400 high may still
        // run to 700.
        const long long h =
            std::min(static_cast<long long>(b->nrows - offset) * font_.line_height, pane_height);
        if (!visit(RowBand{b, y, h, offset})) return pane_height;
        y += h;
        // Only the first Block can begin partway through.
        offset = 0;
        // A band ending exactly at the pane's height does not stop the walk, so a visitor must
        // accept one that starts at the bottom edge.
        if (y > pane_height) return pane_height;
    }
    return y;
}

std::optional<RowBand> ComparisonView::band_at(long long pane_height, long long y) const {
    std::optional<RowBand> found;
    walk_visible_bands(pane_height, [&found, y](const RowBand& band) {
        // The lower edge is excluded: with bands 0 to 48 and 48 to 80, pixel 48 belongs to the
        // second. Returning false once found ends the walk; a pixel below the last band yields
        // nullopt.
        if (band.top <= y && y < band.top + band.height) found = band;
        return !found;
    });
    return found;
}

void ComparisonView::redraw_pane(Widget pane) {
    redraw_rows(pane, 0, pane_size(pane).height);
}

void ComparisonView::redraw_panes() {
    for (Widget pane : widgets_.panes) redraw_pane(pane);
}

void ComparisonView::redraw_rows(Widget pane, int y, int height) {
    const int width = pane_size(pane).width;
    // Must come before the casts below, where a negative size would turn into a large unsigned
    // one.
    if (width <= 0 || height <= 0) return;
    draw_area(pane, {0, static_cast<short>(y), static_cast<unsigned short>(width),
                     static_cast<unsigned short>(height)});
}

void ComparisonView::redraw_block_rows(const Block* block) {
    if (!block || widgets_.panes.empty()) return;
    // One range serves all panes, because they are aligned row for row and equally high. A Block
    // at -32 to 64 is cut to 0 to 64; one wholly off the screen leaves to <= from.
    const PixelRows rows = rows_of(*block);
    const long long from = std::max(0LL, rows.top);
    const long long to = std::min<long long>(pane_height(), rows.bottom);
    if (to <= from) return;
    for (Widget pane : widgets_.panes)
        redraw_rows(pane, static_cast<int>(from), static_cast<int>(to - from));
}

long long ComparisonView::text_x(const char* text, int length, int offset) const {
    if (text_by_characters()) return characters_x(font_, scrolled_pixels(), text, length, offset);
    // An offset outside the text is brought to its nearest end, so the sum below never reads past
    // length.
    offset = std::clamp(offset, 0, length);
    // Each byte is one column here: offset 10 with 8-pixel characters and 24 pixels scrolled gives
    // 56. With a proportional font the widths before the offset are summed instead, so the cost
    // grows with it.
    if (font_.fixed_width) return static_cast<long long>(offset) * font_.char_width - scrolled_pixels();
    long long x = -scrolled_pixels();
    for (int k = 0; k < offset; ++k)
        x += font_glyph(*font_.core, static_cast<unsigned char>(text[k])).width;
    return x;
}

InkBox ComparisonView::text_ink(const char* text, int length, int begin, int end) const {
    if (text_by_characters())
        return characters_ink(font_, scrolled_pixels(), text, length, begin, end);
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, begin, length);
    InkBox box{text_x(text, length, begin), text_x(text, length, end), 0, 0};
    // The loop overwrites the box's sides, so the advance edges are kept for a span that turns out
    // to have no ink.
    const long long advance_left = box.left, advance_right = box.right;
    long long x = advance_left;
    bool inked = false;
    for (int k = begin; k < end; ++k) {
        const XCharStruct& g = font_glyph(*font_.core, static_cast<unsigned char>(text[k]));
        if (g.rbearing > g.lbearing && g.ascent + g.descent > 0) {
            // The first inked glyph replaces the advance edges and later ones widen the box. With
            // bearings 1 and 7 at x = 20, then -1 and 9 at x = 28, the box runs from 21 to 37.
            box.left = inked ? std::min(box.left, x + g.lbearing) : x + g.lbearing;
            box.right = inked ? std::max(box.right, x + g.rbearing) : x + g.rbearing;
            box.ascent = std::max<int>(box.ascent, g.ascent);
            box.descent = std::max<int>(box.descent, g.descent);
            inked = true;
        }
        x += font_.fixed_width ? font_.char_width : g.width;
    }
    // A span of blanks, or an empty one, gets its advance edges and no height.
    if (!inked) return {advance_left, advance_right, 0, 0};
    return box;
}

int ComparisonView::text_shown_end(const char* text, int length, int width) const {
    // Computed without walking the text: at column 10, a pane 405 wide with 8-pixel characters
    // gives 10 + 50 + 2 = 62. The added 2 covers the partly shown column and one more.
    if (!text_by_characters() && font_.fixed_width)
        return static_cast<int>(std::min<long long>(
            length, static_cast<long long>(position_.h_offset) + width / font_.char_width + 2));
    // Doubling: the walks text_x makes add up to about twice the part shown,
    // and the end found lies past the pane's right edge.
    long long end = 256;
    while (end < length && text_x(text, length, static_cast<int>(end)) < width) end *= 2;
    // The doubling can overshoot the text: for 1000 bytes it may go 256, 512, 1024, and the result
    // is then 1000.
    return static_cast<int>(std::min<long long>(length, end));
}

void ComparisonView::draw_text_span(Display* display, Window window, int colour, const char* text,
                                    int length, int begin, int end, int width, int baseline) {
    const unsigned bit = 1u << colour;
    // The clip is sent once per colour and row, however many spans of that colour the row has.
    if (core_clip_.on && !(core_clip_.applied & bit)) {
        XSetClipRectangles(display, font_.text_gc[colour], 0, 0, &core_clip_.row, 1, YXBanded);
        core_clip_.applied |= bit;
        core_clip_.used |= bit;
    }
    if (text_by_characters()) {
        draw_characters(font_, scrolled_pixels(), display, window, colour, text, length, begin, end,
                        width, baseline);
        return;
    }
    begin = std::clamp(begin, 0, length);
    // Clamped against the adjusted begin, so a reversed span becomes empty and is not drawn.
    end = std::clamp(end, begin, length);
    if (begin == end) return;
    GC gc = font_.text_gc[colour];
    if (font_.fixed_width) {
        // The extra column is the one cut by the right edge: 405 pixels at 8 per character give 50
        // + 1 = 51.
        const int ncols = width / font_.char_width + 1;
        const long long first = std::max<long long>(begin, position_.h_offset);
        // Byte offsets and columns coincide with this font, so the span is simply intersected with
        // the columns on display. From column 10, a span starting at byte 12 is drawn at x = 16.
        const long long last =
            std::min<long long>(end, static_cast<long long>(position_.h_offset) + ncols);
        if (last > first)
            XDrawString(display, window, gc,
                        static_cast<int>((first - position_.h_offset) * font_.char_width), baseline,
                        text + first, static_cast<int>(last - first));
    } else {
        // The starting x may lie far left of the pane; draw_proportional walks forward from it to
        // the first glyph that shows.
        draw_proportional(display, window, gc, text, begin, end, text_x(text, length, begin),
                          width, baseline);
    }
}
