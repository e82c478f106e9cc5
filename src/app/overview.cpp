// The overview strip beside the panes (both whole files drawn to one scale,
// linked where they differ), jumping from difference to difference, and
// choosing which side of each difference goes into the merged file.
#include "overview.h"

#include "app_shell.h"
#include "misc.h"
#include "main_window.h"
#include "resources.h"
#include "session.h"
#include "view.h"

#include <algorithm>

namespace {

// Made on the first repaint of the strip and kept for the whole run.
GC strip_line_gc;
GC strip_erase_gc;

// The three children of the strip's form, left to right.
struct Strip {
    Widget left_bar;
    Widget map;
    Widget right_bar;
};

struct Geometry {
    int width;
    int height;
    unsigned depth;
};

// Reads the form's children (created in the order left bar, map, right bar).
bool strip_of(Widget form, Strip& strip) {
    if (!form) return false;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(form, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    if (count != 3) {
        XtAppWarning(XtWidgetToApplicationContext(form),
                     xt_text("configure_rowcol used on a widget that is not the overview form"));
        return false;
    }
    strip = {children[0], children[1], children[2]};
    return true;
}

// A window or pixmap of zero size is an X protocol error, and a widget that
// has never been laid out can report one; everything here is at least 1.
Geometry geometry_of(Widget widget) {
    Dimension width = 0, height = 0;
    Cardinal depth = 0;
    XtVaGetValues(widget, XmNwidth, &width, XmNheight, &height, XmNdepth, &depth, nullptr);
    return {std::max<int>(1, width), std::max<int>(1, height), depth};
}

// Both bars share one scale, pixels per line, so that the longer file fills
// the strip. Two empty files are equally long and both fill it.
int bar_height(int strip_height, int lines, int longest) {
    if (longest <= 0) return std::max(1, strip_height);
    long long height = static_cast<long long>(strip_height) * lines / longest;
    return static_cast<int>(std::max(1LL, height));
}

void set_height(Widget widget, int height) {
    Dimension present = 0;
    XtVaGetValues(widget, XmNheight, &present, nullptr);
    if (present != height)
        XtVaSetValues(widget, XmNheight, static_cast<Dimension>(height), nullptr);
}

void set_side_bar_heights(const Strip& strip) {
    const int strip_height = geometry_of(strip.map).height;
    const int llines = current_diff ? current_diff->llines : 0;
    const int rlines = current_diff ? current_diff->rlines : 0;
    const int longest = std::max(llines, rlines);
    set_height(strip.left_bar, bar_height(strip_height, llines, longest));
    set_height(strip.right_bar, bar_height(strip_height, rlines, longest));
}

void make_strip_gcs(Widget map) {
    if (strip_line_gc) return;
    Pixel foreground = 0, background = 0;
    XtVaGetValues(map, XmNforeground, &foreground, XmNbackground, &background, nullptr);
    XGCValues values{};
    values.foreground = foreground;
    values.background = background;
    strip_line_gc = XtGetGC(map, GCForeground | GCBackground, &values);
    values.foreground = background;
    strip_erase_gc = XtGetGC(map, GCForeground | GCBackground, &values);
}

// One Block's stretch of a side bar: rows top .. bottom, `size` rows filled.
struct Segment {
    int top;
    int size;
    int bottom;
};

// `first` is the running count of lines above the chunk; it moves past it.
Segment segment(long long bar_height, long long& first, int nlines, long long lines) {
    const long long top = bar_height * first / lines;
    first += nlines;
    const long long size = bar_height * first / lines - top;
    return {static_cast<int>(top), static_cast<int>(size),
            static_cast<int>(size != 0 ? top + size - 1 : top)};
}

bool owned_pixmap(Pixmap pixmap) {
    return pixmap != XtUnspecifiedPixmap && pixmap != None && pixmap != ParentRelative;
}

bool pixmap_missing;
int note_missing_pixmap(Display*, XErrorEvent*) {
    pixmap_missing = true;
    return 0;
}

// Whether the server still has the pixmap (one round trip).
bool pixmap_exists(Display* display, Pixmap pixmap) {
    XSync(display, False);
    pixmap_missing = false;
    XErrorHandler previous = XSetErrorHandler(note_missing_pixmap);
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(display, pixmap, &root, &x, &y, &width, &height, &border, &depth);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !pixmap_missing;
}

// Frees a strip pixmap that is no longer installed. Motif keeps every
// background pixmap it has seen in its pixmap cache, and would keep it
// forever; taking it out of the cache keeps the cache from growing with
// every repaint. The cache frees some of its pixmaps itself when their last
// reference goes, so what it left is freed here.
void release_strip_pixmap(Screen* screen, Pixmap pixmap) {
    if (!owned_pixmap(pixmap)) return;
    bool cached = false;
    while (XmDestroyPixmap(screen, pixmap)) cached = true;
    if (!cached || pixmap_exists(DisplayOfScreen(screen), pixmap))
        XFreePixmap(DisplayOfScreen(screen), pixmap);
}

void draw_overview(const Strip& strip) {
    make_kind_gcs();
    make_strip_gcs(strip.map);
    Display* display = XtDisplay(strip.map);
    const Widget children[3] = {strip.left_bar, strip.map, strip.right_bar};
    Geometry size[3];
    Pixmap fresh[3];
    Pixmap old[3];
    for (int i = 0; i < 3; ++i) {
        size[i] = geometry_of(children[i]);
        old[i] = XtUnspecifiedPixmap;
        XtVaGetValues(children[i], XmNbackgroundPixmap, &old[i], nullptr);
        fresh[i] = XCreatePixmap(display, RootWindowOfScreen(XtScreen(children[i])),
                                 size[i].width, size[i].height, size[i].depth);
        // Only an empty file leaves part of a bar without segments.
        XFillRectangle(display, fresh[i], strip_erase_gc, 0, 0, size[i].width, size[i].height);
    }

    const int map_right = size[1].width - 1;
    const long long left_lines = std::max(1, current_diff ? current_diff->llines : 0);
    const long long right_lines = std::max(1, current_diff ? current_diff->rlines : 0);
    long long a = 0, c = 0;
    // On a long comparison many differences share the same pixel rows; a
    // line identical to the one just drawn would add nothing to the picture.
    int last_left = -1, last_right = -1;
    auto link = [&](int left_y, int right_y) {
        if (left_y == last_left && right_y == last_right) return;
        XDrawLine(display, fresh[1], strip_line_gc, 0, left_y, map_right, right_y);
        last_left = left_y;
        last_right = right_y;
    };
    for (const Block* b = current_diff ? current_diff->first : nullptr; b; b = b->next) {
        const Segment l = segment(size[0].height, a, b->left.nlines, left_lines);
        const Segment r = segment(size[2].height, c, b->right.nlines, right_lines);
        if (l.size > 0)
            XFillRectangle(display, fresh[0], fill_gc[b->selected == LEFT ? SELECT : b->left.kind],
                           0, l.top, size[0].width, l.size);
        if (r.size > 0)
            XFillRectangle(display, fresh[2],
                           fill_gc[b->selected == RIGHT ? SELECT : b->right.kind], 0, r.top,
                           size[2].width, r.size);
        if (b->left.kind != SAME) {
            link(l.top, r.top);
            link(l.bottom, r.bottom);
        }
    }
    XDrawLine(display, fresh[1], strip_line_gc, 0, 0, 0, size[1].height);
    XDrawLine(display, fresh[1], strip_line_gc, map_right, 0, map_right, size[1].height);

    // The old pixmaps go only after the new ones are installed: a new pixmap
    // can never share an old one's identifier, which would make the toolkit
    // see no change and keep showing the previous picture.
    for (int i = 0; i < 3; ++i) {
        XtVaSetValues(children[i], XmNbackgroundPixmap, fresh[i], nullptr);
        release_strip_pixmap(XtScreen(children[i]), old[i]);
    }
}

// --- Navigation --------------------------------------------------------------

const Chunk& chunk_of(const Block* b, Side side) { return side == LEFT ? b->left : b->right; }

bool is_difference(const Block* b) { return b->left.kind != SAME; }

// The last row that can be at the top of the panes.
long long last_top_row() {
    int maximum = 0, slider = 0;
    XtVaGetValues(main_widgets().sb, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
    return std::max(0, maximum - slider);
}

// Moves the panes as the vertical scroll bar would if the user had put it there.
void scroll_to_row(long long row) {
    view_scroll_to_row(static_cast<int>(row));
}

Side side_of_bar(Widget bar) {
    PARLOX_ASSERT(bar == main_widgets().sbl || bar == main_widgets().sbr);
    return bar == main_widgets().sbl ? LEFT : RIGHT;
}

// Puts a side bar back on the line at the top of the panes, within its range
// (a top row in filler after a file's last line lies past that range).
void show_top_line_on(Widget bar) {
    const Side side = side_of_bar(bar);
    const int lines = current_diff ? (side == LEFT ? current_diff->llines : current_diff->rlines)
                                   : 0;
    const int value = std::max(0, std::min(view.top_line[side], std::max(1, lines) - 1));
    XtVaSetValues(bar, XmNvalue, value, nullptr);
}

void jump_forward(bool unchosen_only) {
    if (!view.first_block) return;
    const long long context = app_resources.lines_of_context;
    const long long in_view = view.top_row + context;
    for (const Block* b = view.first_block->next; b; b = b->next) {
        if (!is_difference(b) || b->firstrow <= in_view) continue;
        if (unchosen_only && b->selected != NEITHER) continue;
        scroll_to_row(std::min(std::max(0LL, b->firstrow - context), last_top_row()));
        return;
    }
}

void jump_backward() {
    if (!view.first_block) return;
    const long long context = app_resources.lines_of_context;
    const long long in_view = view.top_row + context;
    for (const Block* b = view.first_block->prev; b; b = b->prev) {
        if (!is_difference(b) || b->firstrow > in_view) continue;
        scroll_to_row(std::max(0LL, b->firstrow - context));
        return;
    }
}

// A side bar's own page step has already moved its slider by one line; after
// a jump, or when there was nowhere to go, it shows the top line again.
void after_page_step(Widget bar) {
    if (bar == main_widgets().sbl || bar == main_widgets().sbr) show_top_line_on(bar);
}

// --- Choosing ------------------------------------------------------------------

// Clicking a side chooses it, clicking the chosen side again clears the
// choice, clicking the other side moves the choice there.
Side choice_after_click(Side present, Side clicked) {
    switch (present) {
    case NEITHER: return clicked;
    case LEFT: return clicked == LEFT ? NEITHER : RIGHT;
    case RIGHT: return clicked == RIGHT ? NEITHER : LEFT;
    }
    internal_error(__FILE__, __LINE__, "a Block's choice is LEFT, RIGHT or NEITHER");
}

void set_every_choice(Side side) {
    for (Block* b = current_diff ? current_diff->first : nullptr; b; b = b->next)
        if (is_difference(b)) b->selected = side;
    redraw_pane(main_widgets().left_text);
    redraw_pane(main_widgets().right_text);
    redraw_overview();
}

// Fits the side bars to the strip's height and draws the map.
void lay_out_strip(Widget form) {
    make_kind_gcs();
    Strip strip;
    if (!strip_of(form, strip)) return;
    set_side_bar_heights(strip);
    draw_overview(strip);
}

}  // namespace

// --- The strip -------------------------------------------------------------------

void configure_rowcol(Widget form, XEvent*, String*, Cardinal*) {
    lay_out_strip(form);
}

void overview_follow_comparison() {
    lay_out_strip(main_widgets().form3);
}

void DoNothing(Widget, XEvent*, String*, Cardinal*) {}

void redraw_overview() {
    Strip strip;
    if (strip_of(main_widgets().form3, strip)) draw_overview(strip);
}

void side_bar_moved(Widget bar, XtPointer, XtPointer call_data) {
    const auto* report = static_cast<const XmScrollBarCallbackStruct*>(call_data);
    const Side side = side_of_bar(bar);
    if (!report || !view.first_block) return;
    const int line = report->value;

    const Block* found = nullptr;
    const bool forward = line >= view.top_line[side];
    if (forward) {
        for (const Block* b = view.first_block; b && !found; b = b->next) {
            const Chunk& c = chunk_of(b, side);
            if (line < static_cast<long long>(c.firstline) + c.nlines) found = b;
        }
    } else {
        for (const Block* b = view.first_block; b && !found; b = b->prev) {
            const Chunk& c = chunk_of(b, side);
            if (c.firstline <= line && line < static_cast<long long>(c.firstline) + c.nlines)
                found = b;
        }
    }
    if (!found) return;

    const long long target =
        static_cast<long long>(line) - chunk_of(found, side).firstline + found->firstrow;
    const long long limit = last_top_row();
    if (forward && target > limit) {
        // The line cannot come to the top: the view goes as far as it can and
        // the bar shows the line that is then at the top.
        scroll_to_row(limit);
        show_top_line_on(bar);
        return;
    }
    scroll_to_row(target);
}

void next_difference(Widget bar, XtPointer, XtPointer) {
    jump_forward(false);
    after_page_step(bar);
}

void previous_difference(Widget bar, XtPointer, XtPointer) {
    jump_backward();
    after_page_step(bar);
}

void next_unchosen_difference() {
    jump_forward(true);
}

// --- Choosing sides ----------------------------------------------------------------

void Select(Widget pane, XEvent* event, String*, Cardinal*) {
    if (!event || event->type != ButtonPress) return;
    if (pane != main_widgets().left_text && pane != main_widgets().right_text) {
        XtAppWarning(XtWidgetToApplicationContext(pane),
                     xt_text("Select used on a widget that is not a text pane"));
        return;
    }
    const Side clicked = pane == main_widgets().left_text ? LEFT : RIGHT;
    Dimension pane_height = 0;
    XtVaGetValues(pane, XmNheight, &pane_height, nullptr);
    const long long height = pane_height;
    const long long pointer_y = event->xbutton.y;

    const std::optional<RowBand> band = band_at(height, pointer_y);
    if (!band || !is_difference(band->block)) return;
    band->block->selected = choice_after_click(band->block->selected, clicked);
    const int top = static_cast<int>(band->top);
    const int rows_height = static_cast<int>(band->height);
    redraw_rows(main_widgets().left_text, top, rows_height);
    redraw_rows(main_widgets().right_text, top, rows_height);
    redraw_overview();
}

void choose_all(Side side) {
    set_every_choice(side);
}

void clear_choices() {
    set_every_choice(NEITHER);
}

bool all_chosen() {
    for (const Block* b = current_diff ? current_diff->first : nullptr; b; b = b->next)
        if (is_difference(b) && b->selected == NEITHER) return false;
    return true;
}
