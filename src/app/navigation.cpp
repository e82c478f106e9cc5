#include "navigation.h"

#include "blocks.h"
#include "current_difference.h"
#include "main_window.h"
#include "fatal.h"
#include "resources.h"
#include "session.h"
#include "view.h"

#include <algorithm>

namespace {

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
    const int lines = session().diff ? (side == LEFT ? session().diff->llines : session().diff->rlines)
                                   : 0;
    const int value = std::max(0, std::min(view.top_line[side], std::max(1, lines) - 1));
    XtVaSetValues(bar, XmNvalue, value, nullptr);
}

// The difference reached is made current before the panes move, so that
// its frame moves with them instead of being drawn twice.
void jump_forward(bool unchosen_only) {
    if (!view.first_block) return;
    const long long context = app_resources.lines_of_context;
    long long in_view = view.top_row + context;
    // Once the panes can go no further, the differences left in view are
    // reached one after the other from the current one.
    const Block* reached = reached_difference();
    if (reached && view.top_row >= last_top_row())
        in_view = std::max<long long>(in_view, reached->firstrow);
    for (Block* b = view.first_block->next; b; b = b->next) {
        if (!is_difference(b) || b->firstrow <= in_view) continue;
        if (unchosen_only && b->selected != NEITHER) continue;
        set_current_difference(b);
        bring_into_view(b);
        return;
    }
}

void jump_backward() {
    if (!view.first_block) return;
    const long long context = app_resources.lines_of_context;
    const long long in_view = view.top_row + context;
    // Stepping back through the differences that Next reached in view at
    // the end goes from the current one, as Next did.
    const Block* reached = reached_difference();
    Block* from = view.first_block->prev;
    if (reached && view.top_row >= last_top_row() && reached->firstrow > in_view) {
        for (Block* b = reached->prev; b; b = b->prev) {
            if (!is_difference(b)) continue;
            set_current_difference(b);
            bring_into_view(b);
            return;
        }
        from = nullptr;
    }
    for (Block* b = from; b; b = b->prev) {
        if (!is_difference(b) || b->firstrow > in_view) continue;
        set_current_difference(b);
        scroll_to_row(std::max(0LL, b->firstrow - context));
        return;
    }
}

// A side bar's own page step has already moved its slider by one line; after
// a jump, or when there was nowhere to go, it shows the top line again.
void after_page_step(Widget bar) {
    if (bar == main_widgets().sbl || bar == main_widgets().sbr) show_top_line_on(bar);
}

}  // namespace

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

void bring_into_view(const Block* difference) {
    const long long context = app_resources.lines_of_context;
    scroll_to_row(std::min(std::max(0LL, difference->firstrow - context), last_top_row()));
}

