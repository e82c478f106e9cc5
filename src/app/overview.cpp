// The overview strip beside the panes: both whole files drawn to one scale,
// linked where they differ.
#include "overview.h"

#include "app_shell.h"
#include "main_window.h"
#include "session.h"
#include "blocks.h"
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
    const int llines = session().diff ? session().diff->llines : 0;
    const int rlines = session().diff ? session().diff->rlines : 0;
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

// The three pictures of the strip while they are drawn: the left bar, the
// map between the bars and the right bar, each with the pixmap it replaces.
struct StripPixmaps {
    Widget widgets[3];
    Geometry size[3];
    Pixmap fresh[3];
    Pixmap old[3];
};
enum { left_picture, map_picture, right_picture };

// New pixmaps of the children's sizes, cleared to the strip's background.
StripPixmaps blank_strip_pixmaps(const Strip& strip) {
    Display* display = XtDisplay(strip.map);
    StripPixmaps p{{strip.left_bar, strip.map, strip.right_bar}, {}, {}, {}};
    for (int i = 0; i < 3; ++i) {
        p.size[i] = geometry_of(p.widgets[i]);
        p.old[i] = XtUnspecifiedPixmap;
        XtVaGetValues(p.widgets[i], XmNbackgroundPixmap, &p.old[i], nullptr);
        p.fresh[i] = XCreatePixmap(display, RootWindowOfScreen(XtScreen(p.widgets[i])),
                                   p.size[i].width, p.size[i].height, p.size[i].depth);
        // Only an empty file leaves part of a bar without segments.
        XFillRectangle(display, p.fresh[i], strip_erase_gc, 0, 0, p.size[i].width, p.size[i].height);
    }
    return p;
}

// Each block's segment in the two bars, and the lines in the map that link
// a difference's segments.
void draw_blocks(Display* display, const StripPixmaps& p) {
    const Geometry& left = p.size[left_picture];
    const Geometry& right = p.size[right_picture];
    const int map_right = p.size[map_picture].width - 1;
    const long long left_lines = std::max(1, session().diff ? session().diff->llines : 0);
    const long long right_lines = std::max(1, session().diff ? session().diff->rlines : 0);
    long long left_first = 0, right_first = 0;
    // On a long comparison many differences share the same pixel rows; a
    // line identical to the one just drawn would add nothing to the picture.
    int last_left = -1, last_right = -1;
    auto link = [&](int left_y, int right_y) {
        if (left_y == last_left && right_y == last_right) return;
        XDrawLine(display, p.fresh[map_picture], strip_line_gc, 0, left_y, map_right, right_y);
        last_left = left_y;
        last_right = right_y;
    };
    for (const Block* b = session().diff ? session().diff->first : nullptr; b; b = b->next) {
        const Segment l = segment(left.height, left_first, b->left.nlines, left_lines);
        const Segment r = segment(right.height, right_first, b->right.nlines, right_lines);
        if (l.size > 0)
            XFillRectangle(display, p.fresh[left_picture],
                           fill_gc[b->selected == LEFT ? SELECT : b->left.kind], 0, l.top,
                           left.width, l.size);
        if (r.size > 0)
            XFillRectangle(display, p.fresh[right_picture],
                           fill_gc[b->selected == RIGHT ? SELECT : b->right.kind], 0, r.top,
                           right.width, r.size);
        if (b->left.kind != SAME) {
            link(l.top, r.top);
            link(l.bottom, r.bottom);
        }
    }
}

// The map's two edges, along the bars.
void draw_map_edges(Display* display, const StripPixmaps& p) {
    const Geometry& map = p.size[map_picture];
    XDrawLine(display, p.fresh[map_picture], strip_line_gc, 0, 0, 0, map.height);
    XDrawLine(display, p.fresh[map_picture], strip_line_gc, map.width - 1, 0, map.width - 1, map.height);
}

// The old pixmaps go only after the new ones are installed: a new pixmap
// can never share an old one's identifier, which would make the toolkit
// see no change and keep showing the previous picture.
void install_strip_pixmaps(const StripPixmaps& p) {
    for (int i = 0; i < 3; ++i) {
        XtVaSetValues(p.widgets[i], XmNbackgroundPixmap, p.fresh[i], nullptr);
        release_strip_pixmap(XtScreen(p.widgets[i]), p.old[i]);
    }
}

void draw_overview(const Strip& strip) {
    make_kind_gcs();
    make_strip_gcs(strip.map);
    Display* display = XtDisplay(strip.map);
    const StripPixmaps pixmaps = blank_strip_pixmaps(strip);
    draw_blocks(display, pixmaps);
    draw_map_edges(display, pixmaps);
    install_strip_pixmaps(pixmaps);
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


StripRows strip_rows(const Block* block, Side side) {
    Strip strip;
    if (!block || !strip_of(main_widgets().form3, strip)) return {0, 0};
    const Widget bar = side == LEFT ? strip.left_bar : strip.right_bar;
    const long long lines =
        std::max(1, session().diff ? (side == LEFT ? session().diff->llines : session().diff->rlines) : 0);
    const Chunk& chunk = chunk_of(block, side);
    long long first = chunk.firstline;
    const Segment s = segment(geometry_of(bar).height, first, chunk.nlines, lines);
    return {s.top, s.bottom};
}
