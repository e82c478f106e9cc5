// Scrolling: the position of both panes, the scroll bars' callbacks, the
// Scroll action, and the moves the strip and the navigation ask for.
#include "view.h"

#include "app_shell.h"
#include "main_window.h"
#include "fatal.h"
#include "session.h"
#include "view_parts.h"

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

namespace {

// Ranges are half-open: a block of 5 rows from row 10 holds rows 10 to 14, so row 15 moves on to
// the next. A block without rows is stepped over. A row past the end yields the last block, and a
// row before `from` yields `from` itself, so the caller must pick the direction.
Block* search_forward(Block* from, int row) {
    Block* b = from;
    while (b->next && row >= b->firstrow + b->nrows) b = b->next;
    return b;
}

// The mirror of search_forward: it stops at the nearest block that starts at or before the row, or
// at the first block when none does.
Block* search_backward(Block* from, int row) {
    Block* b = from;
    while (b->prev && row < b->firstrow) b = b->prev;
    return b;
}

}  // namespace

// Null without a diff or for a row outside it. The bounds are checked first because the searches
// would otherwise settle on an end block. Starting from the block at the view's top keeps lookups
// near the visible rows short.
Block* block_at_row(int row) {
    if (!session().diff || !session().diff->first || row < 0 || row >= session().diff->nrows)
        return nullptr;
    Block* from = view.first_block ? view.first_block : session().diff->first;
    return row >= from->firstrow ? search_forward(from, row) : search_backward(from, row);
}

namespace {

// One Scroll parameter and the scroll bar action that carries it out, with the bar that receives
// it.
struct ScrollCommand {
    const char* parameter;
    bool vertical;          // sb, else sbh
    const char* action;
    const char* argument;   // null: the action takes none
};

// The Begin and End entries name the same action without an argument, so the event that Scroll
// passes on is all that can tell the two ends apart.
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

}  // namespace

int scroll_bar_value(Widget bar) {
    int value = 0;
    XtVaGetValues(bar, XmNvalue, &value, nullptr);
    return value;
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
    // Must come before show_top_lines, which reads the top_line values computed here. Those count
    // from 0, the displayed numbers from 1.
    sync_side_positions();
    show_top_lines(view.top_line[LEFT] + 1, view.top_line[RIGHT] + 1);
    repaint_after_vertical_move();
    return true;
}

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
        // After a drag the view may already stand at this row; nothing moves then, but the line
        // numbers are still shown.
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
    // Setting the value this way does not run the bar's callbacks, so the view is moved explicitly
    // below.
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

// Keeps top_row equal to first_block->firstrow + block_offset. The old state goes to prev_view
// even when nothing moves, so the two are then equal. The single-step reasons move by one row
// whatever `value` is, provided it differs from top_row.
void move_view(int reason, int value) {
    prev_view = view;
    if (view.top_row == value || !view.first_block) return;
    Block* b = view.first_block;
    switch (reason) {
    case XmCR_INCREMENT:
        view.top_row = view.top_row + 1;
        // On the last row of a block the top passes into the next: with 5 rows and offset 4, the
        // offset becomes 0 there.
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
            // Stepping back enters the previous block at its last row, offset 4 if it has 5 rows.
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
        view.first_block = session().diff->first;
        view.top_row = 0;
        view.block_offset = 0;
        return;
    case XmCR_TO_BOTTOM:
        view.top_row = value;
        // Searched from the last block, since the bottom position lies nearer to that end.
        view.first_block = search_backward(session().diff->last, value);
        break;
    default:
        PARLOX_ASSERT(!"unexpected move reason");
    }
    // Only the reasons that searched for a block get here: top row 37 in a block starting at row
    // 30 gives offset 7.
    view.block_offset = view.top_row - view.first_block->firstrow;
}

// Derives each side's top line from the shared row position, so it has to run after move_view.
void sync_side_positions() {
    const Block* b = view.first_block;
    if (!b) {
        view.top_line[LEFT] = view.top_line[RIGHT] = 0;
        return;
    }
    const Chunk* chunks[2] = {&b->left, &b->right};
    const int counts[2] = {session().diff->llines, session().diff->rlines};
    const Widget bars[2] = {main_widgets().sbl, main_widgets().sbr};
    for (int side : {LEFT, RIGHT}) {
        const Chunk& c = *chunks[side];
        // A side may have fewer lines than its block has rows. With firstline 20, nlines 3 and
        // offset 5 the result stays at 23, the line after the chunk.
        int line = c.firstline + std::min(view.block_offset, c.nlines);
        // When the side's text has run out, `line` can equal its line count; the bar then keeps
        // its value, while top_line still records the position.
        if (line < counts[side]) XtVaSetValues(bars[side], XmNvalue, line, nullptr);
        view.top_line[side] = line;
    }
}

// Leaves the view alone and invokes the bar's own action, so the bar works out the new position.
// The count is checked before params[0] is read.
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

