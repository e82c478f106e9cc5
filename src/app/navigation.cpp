#include "navigation.h"

#include "current_difference.h"
#include "fatal.h"
#include "resources.h"
#include "view.h"

#include <algorithm>

namespace {

// The view moved through, handed at installation.
ComparisonView* installed = nullptr;

const ViewPosition& view_position() { return installed->position(); }

// Moves the panes as the vertical scroll bar would if the user had put it there.
void scroll_to_row(long long row) {
    installed->scroll_to_row(static_cast<int>(row));
}

// The index of a line bar among the view's, which is the side of its file.
int bar_index(Widget bar) {
    const std::vector<Widget>& bars = installed->widgets().line_bars;
    for (size_t i = 0; i < bars.size(); ++i)
        if (bars[i] == bar) return static_cast<int>(i);
    return -1;
}

Side side_of_bar(Widget bar) {
    const int index = bar_index(bar);
    PARLOX_ASSERT(index >= 0);
    return installed->side_of_pane(index);
}

// Puts a side bar back on the line at the top of the panes, within its range
// (a top row in filler after a file's last line lies past that range).
void show_top_line_on(Widget bar) {
    const int index = bar_index(bar);
    const DiffInfo* diff = installed->comparison();
    const int lines = diff ? file_lines(*diff, side_of_bar(bar)) : 0;
    const int value = std::max(0, std::min(view_position().top_line[static_cast<size_t>(index)],
                                           std::max(1, lines) - 1));
    XtVaSetValues(bar, XmNvalue, value, nullptr);
}

// The difference reached is made current before the panes move, so that
// its frame moves with them instead of being drawn twice.
// `from_top`: the differences from the top row on count, not only those
// below the rows kept above a difference.
void jump_forward(bool unchosen_only, bool from_top = false) {
    const ViewPosition& view = view_position();
    if (!view.first_block) return;
    const long long context = app_resources.lines_of_context;
    long long in_view = from_top ? view.top_row - 1 : view.top_row + context;
    // Once the panes can go no further, the differences left in view are
    // reached one after the other from the current one.
    const Block* reached = reached_difference();
    if (reached && view.top_row >= installed->last_top_row())
        in_view = std::max<long long>(in_view, reached->firstrow);
    for (Block* b = from_top ? view.first_block : view.first_block->next; b; b = b->next) {
        if (!is_difference(*b) || b->firstrow <= in_view) continue;
        if (unchosen_only && b->selected != NEITHER) continue;
        set_current_difference(b);
        bring_into_view(b);
        return;
    }
}

void jump_backward() {
    const ViewPosition& view = view_position();
    if (!view.first_block) return;
    const long long context = app_resources.lines_of_context;
    const long long in_view = view.top_row + context;
    // Stepping back through the differences that Next reached in view at
    // the end goes from the current one, as Next did.
    const Block* reached = reached_difference();
    Block* from = view.first_block->prev;
    if (reached && view.top_row >= installed->last_top_row() && reached->firstrow > in_view) {
        for (Block* b = reached->prev; b; b = b->prev) {
            if (!is_difference(*b)) continue;
            set_current_difference(b);
            bring_into_view(b);
            return;
        }
        from = nullptr;
    }
    for (Block* b = from; b; b = b->prev) {
        if (!is_difference(*b) || b->firstrow > in_view) continue;
        set_current_difference(b);
        scroll_to_row(installed->top_showing(b->firstrow, context));
        return;
    }
}

// A side bar's own page step has already moved its slider by one line; after
// a jump, or when there was nowhere to go, it shows the top line again.
void after_page_step(Widget bar) {
    if (bar_index(bar) >= 0) show_top_line_on(bar);
}

}  // namespace

void side_bar_moved(Widget bar, XtPointer, XtPointer call_data) {
    const auto* report = static_cast<const XmScrollBarCallbackStruct*>(call_data);
    const Side side = side_of_bar(bar);
    const ViewPosition& view = view_position();
    if (!report || !view.first_block) return;
    const int line = report->value;

    const Block* found = nullptr;
    const bool forward = line >= view.top_line[static_cast<size_t>(bar_index(bar))];
    if (forward) {
        for (const Block* b = view.first_block; b && !found; b = b->next) {
            const Chunk& c = chunk_of(*b, side);
            if (line < static_cast<long long>(c.firstline) + c.nlines) found = b;
        }
    } else {
        for (const Block* b = view.first_block; b && !found; b = b->prev) {
            const Chunk& c = chunk_of(*b, side);
            if (c.firstline <= line && line < static_cast<long long>(c.firstline) + c.nlines)
                found = b;
        }
    }
    if (!found) return;

    const long long target =
        static_cast<long long>(line) - chunk_of(*found, side).firstline + found->firstrow;
    const long long limit = installed->last_top_row();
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

void next_difference_from_top(bool unchosen_only) {
    jump_forward(unchosen_only, true);
}

void bring_into_view(const Block* difference) {
    scroll_to_row(installed->top_showing(difference->firstrow, app_resources.lines_of_context));
}

void install_navigation(ComparisonView& view, bool drag_scroll) {
    installed = &view;
    for (Widget bar : view.widgets().line_bars) {
        XtAddCallback(bar, XmNpageIncrementCallback, next_difference, nullptr);
        XtAddCallback(bar, XmNpageDecrementCallback, previous_difference, nullptr);
        XtAddCallback(bar, XmNvalueChangedCallback, side_bar_moved, nullptr);
    }
    navigation_drag_scrolling(drag_scroll);
}

// The drag callbacks exist only while dragScroll is on.
void navigation_drag_scrolling(bool on) {
    auto apply = on ? XtAddCallback : XtRemoveCallback;
    for (Widget bar : installed->widgets().line_bars)
        apply(bar, XmNdragCallback, side_bar_moved, nullptr);
}

