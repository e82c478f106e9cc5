// The comparison view: text panes side by side that show one comparison row
// for row, with their shared scroll position, the font and colours they draw
// with, and the scroll bars and header fields that follow them. The frame
// makes the widgets and hands them over; every pane is drawn by the same
// code, pane i showing side i of each Block, so a view of three panes is the
// same object as a view of two.
#pragma once

#include "comparison.h"
#include "inline_changes.h"
#include "pane_font.h"
#include "pane_text.h"
#include "xheaders.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr int most_panes = 3;

// The scroll position shared by every pane.
struct ViewPosition {
    Block* first_block = nullptr;   // the Block holding the top row
    int top_row = 0;
    int h_offset = 0;               // columns with a fixed-width font, else pixels
    int block_offset = 0;           // index of the top row inside first_block
    std::array<int, most_panes> top_line{};   // per pane: its file's line at the top row (0-based)
};

// The widgets a view works with, made by the frame.
struct ViewWidgets {
    std::vector<Widget> panes;          // left to right
    std::vector<Widget> line_fields;    // above each pane: the line number at its top
    std::vector<Widget> file_labels;    // above each pane: its file's name
    std::vector<Widget> line_bars;      // one per pane's file, over its lines (the strip's bars)
    Widget rows_bar = nullptr;          // the vertical bar
    Widget columns_bar = nullptr;       // the horizontal bar
};

// The band of rows that one Block fills on the panes: `height` pixels from
// `top` (cut at the pane's height), starting at the Block's row `first_index`.
struct RowBand {
    Block* block;
    long long top;
    long long height;
    int first_index;
};

// Pixel rows from the top of the panes; they may lie above or below them.
struct PixelRows {
    long long top, bottom;
};

// Adapts a file-name label's alignment to its width: the end of a name too
// long for it stays in sight. The label's structure and first exposure.
void file_label_event(Widget label, XtPointer, XEvent* event, Boolean*);
void fit_file_label(Widget label);

class ComparisonView {
public:
    // What other modules draw in the panes, so that the view needs to know
    // none of them.
    // Marks over the text (a found match, the current difference's frame):
    // every drawing of an area of a pane ends with them, in the order they
    // were added, so they survive each repaint and copy-scroll like the text.
    using Overlay = std::function<void(Widget pane, const XRectangle& area)>;
    // The byte ranges of a drawn row to show in the change colours (line
    // `line` of `side` of a Block, in a pane `pane_width` pixels wide), or
    // null for a plain row. They must be complete as far as the pane shows it.
    using RowMarks = std::function<const LineRanges*(const Block& b, Side side, int line, int pane_width)>;
    // Told after each move of the panes, once they are repainted.
    using Moved = std::function<void()>;

    ComparisonView() = default;
    ComparisonView(const ComparisonView&) = delete;
    ComparisonView& operator=(const ComparisonView&) = delete;

    // Takes the frame's widgets: loads the font, and installs the panes'
    // drawing, the bars' callbacks (their drag callbacks while `drag_scroll`
    // is on) and the Scroll action with the keys that call it. Before the
    // frame is realised.
    void attach(const ViewWidgets& widgets, bool drag_scroll);
    // The view that a pane belongs to, or null.
    static ComparisonView* of_pane(Widget pane);

    // Shows `diff` from its first row, with `names` above the panes: the
    // position, the bars, the names and line numbers, and every pane.
    void show_comparison(const DiffInfo* diff, const std::vector<std::string>& names);
    void set_drag_scrolling(bool on);
    void add_overlay(Overlay draw);
    void set_row_marks(RowMarks marks);
    void on_moved(Moved vertically, Moved sideways);

    const DiffInfo* comparison() const { return diff_; }
    const ViewWidgets& widgets() const { return widgets_; }
    int pane_count() const { return static_cast<int>(widgets_.panes.size()); }
    Widget pane(int index) const { return widgets_.panes[static_cast<size_t>(index)]; }
    // The index of a pane of this view, or -1.
    int pane_index(Widget widget) const;
    // The side of each Block a pane shows: left and right in two panes;
    // local (LEFT), base and remote (RIGHT) in three.
    Side side_of_pane(int index) const {
        if (pane_count() == most_panes) return index == 0 ? LEFT : index == 1 ? BASE : RIGHT;
        return static_cast<Side>(index);
    }
    // The index of the pane that shows a side, or -1.
    int pane_showing(Side side) const {
        for (int i = 0; i < pane_count(); ++i)
            if (side_of_pane(i) == side) return i;
        return -1;
    }
    // The panes' height (every pane has it), 0 before they are realised.
    int pane_height() const;
    struct Size {
        int width, height;
    };
    static Size pane_size(Widget pane);

    const ViewPosition& position() const { return position_; }
    // The position before the latest move.
    const ViewPosition& previous_position() const { return previous_; }
    const PaneFont& font() const { return font_; }
    int line_height() const { return font_.line_height; }
    // Pixels of the widest line with a proportional font; digits of the
    // line number fields.
    int longest_width() const { return longest_width_; }
    int number_width() const { return number_width_; }
    // Pixels the text has moved left by the sideways position, now and in
    // the latest sideways move (positive: the view went right).
    long long scrolled_pixels() const;
    long long sideways_move_pixels() const;
    // Pixels of the panes drawn so far, from exposures and from the view's
    // own repaints alike: what the benchmarks count to see what a move redraws.
    long long pixels_drawn() const { return pixels_drawn_; }

    // The last row that can be at the top of the panes.
    int last_top_row() const;
    // The top row that shows display row `row` with `context` rows above it,
    // as far as the panes can go.
    int top_showing(long long row, long long context) const;
    // The pixel row where display row `row` starts at the present position.
    long long row_top(long long row) const;
    // The pixel rows of a Block at the present position.
    PixelRows rows_of(const Block& block) const;
    // The Block holding display row `row`, walked to from the top of the
    // view so that rows near it cost little; null outside the comparison.
    Block* block_at_row(int row) const;
    // Visits the Blocks on display from the top down, one band each, until a
    // pane of `pane_height` pixels is full or `visit` returns false. Returns
    // where the bands end when the Blocks ran out inside the pane, else
    // pane_height.
    long long walk_visible_bands(long long pane_height,
                                 const std::function<bool(const RowBand&)>& visit) const;
    // The band holding pixel row `y` of a pane, if any.
    std::optional<RowBand> band_at(long long pane_height, long long y) const;

    // Puts `row` at the top of every pane, with the vertical bar, the line
    // bars and the line numbers following.
    void scroll_to_row(int row);
    // Shows the text from `offset` (columns with a fixed-width font, else pixels).
    void scroll_to_column(int offset);

    // Draws a rectangle of a pane from the Blocks on display: the one
    // drawing function of the panes, for exposures and repaints alike.
    void draw_area(Widget pane, const XRectangle& area);
    void redraw_pane(Widget pane);
    void redraw_panes();
    void redraw_rows(Widget pane, int y, int height);
    // Redraws a Block's rows that are on screen, in every pane.
    void redraw_block_rows(const Block* block);

    // Where byte `offset` of a row's display text begins: the pixel x from
    // the pane's left edge at the present sideways position (negative when
    // it lies left of the pane). Everything that marks part of a row
    // places itself with this.
    long long text_x(const char* text, int length, int offset) const;
    // The box the glyphs of bytes [begin, end) of a row's display text ink.
    InkBox text_ink(const char* text, int length, int begin, int end) const;
    // How much of a row's display text a pane `width` pixels wide shows at
    // the present sideways position: a byte offset at or after the end of
    // the last character that reaches into the pane. Costs about as much as
    // drawing the row.
    int text_shown_end(const char* text, int length, int width) const;

private:
    struct PaneDrawing;

    static void expose(Widget pane, XtPointer view, XtPointer call_data);
    static void visibility_changed(Widget pane, XtPointer view, XEvent* event, Boolean*);
    static void resized(Widget pane, XtPointer view, XtPointer);
    static void vertical_scrolled(Widget bar, XtPointer view, XtPointer call_data);
    static void horizontal_scrolled(Widget bar, XtPointer view, XtPointer call_data);
    static void Scroll(Widget pane, XEvent* event, String* params, Cardinal* count);

    void follow_pane_size(Widget pane);
    void fit_horizontal_bar(int width);
    void fit_vertical_bar(int rows);
    void measure_longest_width();
    void move_view(int reason, int value);
    bool move_top_to_row(int row);
    void after_vertical_move();
    void sync_line_bars();
    void show_top_lines();
    void repaint_after_vertical_move();
    void repaint_after_horizontal_move();
    template <typename CopyScroll>
    void repaint_after_move(CopyScroll copy_scroll);
    void copy_scroll(Widget pane, bool vertical, long long moved_by);

    void draw_text_span(Display* display, Window window, int colour, const char* text, int length,
                        int begin, int end, int width, int baseline);
    void draw_proportional(Display* display, Window window, GC gc, const char* text, int begin,
                           int end, long long x, int width, int baseline) const;
    void draw_band_rows(const PaneDrawing& d, const RowBand& band, int colour);
    void draw_marked_row(const PaneDrawing& d, int colour, const Chunk& chunk, int i,
                         long long top, int baseline, const LineRanges& marks);
    void clip_row(Display* display, Window window, const XRectangle& row);
    void lift_row_clip(Display* display);

    ViewWidgets widgets_;
    const DiffInfo* diff_ = nullptr;
    ViewPosition position_;
    ViewPosition previous_;
    PaneFont font_;
    GC copy_gc_ = nullptr;
    int longest_width_ = 0;     // pixels of the widest line, with a proportional font
    int number_width_ = 1;      // digits of the line number fields
    // The latest visibility the server reported per pane; copying a picture
    // is safe only while the whole pane is visible.
    std::array<int, most_panes> visibility_{};
    // True while the view follows a new pane size. The picture on the screen
    // is then no base for a copy: the server may have uncovered and cleared
    // parts of it whose exposures are still to come, and a copy would carry
    // those blank parts into places that no exposure repaints.
    bool following_resize_ = false;
    std::vector<Overlay> overlays_;
    RowMarks row_marks_;
    std::vector<std::pair<Moved, Moved>> move_listeners_;
    long long pixels_drawn_ = 0;
    // The row a core font's text is clipped to while it is drawn, for a font
    // whose ink can leave its rows: set on a colour's context when that
    // colour first draws in the row, lifted when the area is done.
    struct CoreClip {
        bool on = false;
        XRectangle row{};
        unsigned applied = 0, used = 0;   // bit per colour index
    } core_clip_;
};
