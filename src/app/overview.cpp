// The overview strip beside the panes: both whole files drawn to one scale,
// linked where they differ.
#include "overview.h"

#include "app_shell.h"
#include "view.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The view whose comparison the strip draws, and the strip's form, handed
// at installation.
ComparisonView* installed = nullptr;
Widget strip_form = nullptr;

// The line bars follow the panes and the navigation only: the bar's own
// dragging and keys are off.
const char* const side_bar_table =
    "~Shift Ctrl ~Meta ~Alt <Btn1Down>: DoNothing()\n"
    "~Shift Ctrl ~Meta ~Alt <Btn1Up>: DoNothing()\n"
    "~Shift ~Ctrl ~Meta ~Alt <Btn1Down>: DoNothing()\n"
    "~Shift ~Ctrl ~Meta ~Alt <Btn1Up>: DoNothing()\n"
    "~Shift ~Ctrl ~Meta ~Alt Button1<PtrMoved>: DoNothing()\n"
    "<Key>osfBeginLine: DoNothing()\n"
    "<Key>osfEndLine: DoNothing()\n"
    "<Key>osfPageUp: DoNothing()\n"
    "<Key>osfPageDown: DoNothing()\n"
    "~Shift ~Ctrl <Key>osfUp: DoNothing()\n"
    "~Shift ~Ctrl <Key>osfDown: DoNothing()\n"
    "~Shift ~Ctrl <Key>osfLeft: DoNothing()\n"
    "~Shift ~Ctrl <Key>osfRight: DoNothing()";

const char* const strip_table =
    "<Configure>: configure_rowcol()\n"
    "<Map>: configure_rowcol()";

const DiffInfo* comparison() {
    return installed ? installed->comparison() : nullptr;
}

// Made on the first repaint of the strip and kept for the whole run.
GC strip_line_gc;
GC strip_erase_gc;

// The children of the strip's form, left to right: a line bar for each
// file, with a map between each two neighbours.
struct Strip {
    std::vector<Widget> bars;
    std::vector<Widget> maps;
};

struct Geometry {
    int width;
    int height;
    unsigned depth;
};

// Reads the form's children (created left to right: bar, map, bar, and in
// a three-way comparison's strip map, bar again).
bool strip_of(Widget form, Strip& strip) {
    if (!form) return false;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(form, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    if (count != 3 && count != 5) {
        XtAppWarning(XtWidgetToApplicationContext(form),
                     xt_text("configure_rowcol used on a widget that is not the overview form"));
        return false;
    }
    strip = Strip{};
    for (Cardinal i = 0; i < count; ++i) (i % 2 == 0 ? strip.bars : strip.maps).push_back(children[i]);
    return true;
}

// The side of each Block a bar of the strip shows, as the panes do.
Side side_of_bar(int index) {
    return installed ? installed->side_of_pane(index) : static_cast<Side>(index);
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
    const int strip_height = geometry_of(strip.maps.front()).height;
    const DiffInfo* diff = comparison();
    std::vector<int> lines;
    for (size_t i = 0; i < strip.bars.size(); ++i)
        lines.push_back(diff ? file_lines(*diff, side_of_bar(static_cast<int>(i))) : 0);
    const int longest = *std::max_element(lines.begin(), lines.end());
    for (size_t i = 0; i < strip.bars.size(); ++i)
        set_height(strip.bars[i], bar_height(strip_height, lines[i], longest));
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

// The pictures of the strip while they are drawn, left to right: bar, map,
// bar ..., each with the pixmap it replaces. Bar i is picture 2i, the map
// right of it picture 2i + 1.
struct StripPixmaps {
    std::vector<Widget> widgets;
    std::vector<Geometry> size;
    std::vector<Pixmap> fresh;
    std::vector<Pixmap> old;
};

// New pixmaps of the children's sizes, cleared to the strip's background.
StripPixmaps blank_strip_pixmaps(const Strip& strip) {
    Display* display = XtDisplay(strip.maps.front());
    StripPixmaps p;
    for (size_t i = 0; i < strip.bars.size(); ++i) {
        p.widgets.push_back(strip.bars[i]);
        if (i < strip.maps.size()) p.widgets.push_back(strip.maps[i]);
    }
    const size_t n = p.widgets.size();
    p.size.resize(n);
    p.fresh.resize(n);
    p.old.resize(n);
    for (size_t i = 0; i < n; ++i) {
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

// One bar of the strip while the Blocks are drawn into it: the side it
// shows, its lines, and the running count of lines above the next Block.
struct BarWalk {
    Side side;
    long long lines;
    long long first;
    Segment now;
};

// Each block's segment in every bar, and the lines in each map that link a
// difference's segments in the bars beside it.
void draw_blocks(Display* display, const StripPixmaps& p) {
    const DiffInfo* diff = comparison();
    const size_t bars = (p.widgets.size() + 1) / 2;
    std::vector<BarWalk> walk;
    for (size_t i = 0; i < bars; ++i) {
        const Side side = side_of_bar(static_cast<int>(i));
        walk.push_back({side, std::max(1, diff ? file_lines(*diff, side) : 0), 0, {}});
    }
    // On a long comparison many differences share the same pixel rows; a
    // line identical to the one just drawn would add nothing to the picture.
    std::vector<std::pair<int, int>> last(bars, {-1, -1});
    auto link = [&](size_t map, int left_y, int right_y) {
        if (last[map] == std::make_pair(left_y, right_y)) return;
        XDrawLine(display, p.fresh[2 * map + 1], strip_line_gc, 0, left_y, p.size[2 * map + 1].width - 1, right_y);
        last[map] = {left_y, right_y};
    };
    const PaneFont& font = installed->font();
    for (const Block* b = diff ? diff->first : nullptr; b; b = b->next) {
        for (size_t i = 0; i < bars; ++i) {
            BarWalk& w = walk[i];
            const Geometry& bar = p.size[2 * i];
            w.now = segment(bar.height, w.first, chunk_of(*b, w.side).nlines, w.lines);
            if (w.now.size > 0)
                XFillRectangle(display, p.fresh[2 * i], font.fill_gc[chunk_colour(*b, w.side)], 0, w.now.top,
                               bar.width, w.now.size);
        }
        if (is_difference(*b)) {
            for (size_t map = 0; map + 1 < bars; ++map) {
                link(map, walk[map].now.top, walk[map + 1].now.top);
                link(map, walk[map].now.bottom, walk[map + 1].now.bottom);
            }
        }
    }
}

// Each map's two edges, along the bars.
void draw_map_edges(Display* display, const StripPixmaps& p) {
    for (size_t i = 1; i < p.widgets.size(); i += 2) {
        const Geometry& map = p.size[i];
        XDrawLine(display, p.fresh[i], strip_line_gc, 0, 0, 0, map.height);
        XDrawLine(display, p.fresh[i], strip_line_gc, map.width - 1, 0, map.width - 1, map.height);
    }
}

// The old pixmaps go only after the new ones are installed: a new pixmap
// can never share an old one's identifier, which would make the toolkit
// see no change and keep showing the previous picture.
void install_strip_pixmaps(const StripPixmaps& p) {
    for (size_t i = 0; i < p.widgets.size(); ++i) {
        XtVaSetValues(p.widgets[i], XmNbackgroundPixmap, p.fresh[i], nullptr);
        release_strip_pixmap(XtScreen(p.widgets[i]), p.old[i]);
    }
}

void draw_overview(const Strip& strip) {
    if (!installed) return;
    make_strip_gcs(strip.maps.front());
    Display* display = XtDisplay(strip.maps.front());
    const StripPixmaps pixmaps = blank_strip_pixmaps(strip);
    draw_blocks(display, pixmaps);
    draw_map_edges(display, pixmaps);
    install_strip_pixmaps(pixmaps);
}

// Fits the side bars to the strip's height and draws the map.
void lay_out_strip(Widget form) {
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
    lay_out_strip(strip_form);
}

void DoNothing(Widget, XEvent*, String*, Cardinal*) {}

void redraw_overview() {
    Strip strip;
    if (strip_of(strip_form, strip)) draw_overview(strip);
}


StripRows strip_rows(const Block* block, Side side) {
    Strip strip;
    if (!block || !strip_of(strip_form, strip)) return {0, 0};
    Widget bar = nullptr;
    for (size_t i = 0; i < strip.bars.size(); ++i)
        if (side_of_bar(static_cast<int>(i)) == side) bar = strip.bars[i];
    if (!bar) return {0, 0};
    const DiffInfo* diff = comparison();
    const long long lines = std::max(1, diff ? file_lines(*diff, side) : 0);
    const Chunk& chunk = chunk_of(*block, side);
    long long first = chunk.firstline;
    const Segment s = segment(geometry_of(bar).height, first, chunk.nlines, lines);
    return {s.top, s.bottom};
}

void install_overview(ComparisonView& view, const StripWidgets& strip) {
    installed = &view;
    strip_form = strip.form;
    static XtActionsRec actions[] = {
        {xt_text("DoNothing"), DoNothing},
        {xt_text("configure_rowcol"), configure_rowcol},
    };
    XtAppAddActions(XtWidgetToApplicationContext(strip.form), actions, XtNumber(actions));
    XtOverrideTranslations(strip.form, XtParseTranslationTable(strip_table));
    XtTranslations bars = XtParseTranslationTable(side_bar_table);
    for (Widget bar : strip.bars) XtOverrideTranslations(bar, bars);
}
