// Scrolling: the position of the panes, the scroll bars' callbacks, the
// Scroll action, and the moves the other modules ask for.
#include "view.h"

#include "app_shell.h"
#include "fatal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

Block* search_forward(Block* from, int row) {
    Block* b = from;
    while (b->next && row >= b->firstrow + b->nrows) b = b->next;
    return b;
}

Block* search_backward(Block* from, int row) {
    Block* b = from;
    while (b->prev && row < b->firstrow) b = b->prev;
    return b;
}

struct ScrollCommand {
    const char* parameter;
    bool vertical;          // the rows bar, else the columns bar
    const char* action;
    const char* argument;   // null: the action takes none
};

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

Block* ComparisonView::block_at_row(int row) const {
    if (!diff_ || !diff_->first || row < 0 || row >= diff_->nrows) return nullptr;
    Block* from = position_.first_block ? position_.first_block : diff_->first;
    return row >= from->firstrow ? search_forward(from, row) : search_backward(from, row);
}

// After the position moved down or up: the line bars, the line numbers and
// every pane follow.
void ComparisonView::after_vertical_move() {
    sync_line_bars();
    show_top_lines();
    repaint_after_vertical_move();
}

// Moves the view's top to `row` from wherever it is; true when it moved.
bool ComparisonView::move_top_to_row(int row) {
    if (row < position_.top_row)
        move_view(XmCR_PAGE_DECREMENT, row);
    else if (row > position_.top_row)
        move_view(XmCR_PAGE_INCREMENT, row);
    else
        return false;
    after_vertical_move();
    return true;
}

void ComparisonView::vertical_scrolled(Widget, XtPointer client, XtPointer call_data) {
    ComparisonView& view = *static_cast<ComparisonView*>(client);
    auto* report = static_cast<XmScrollBarCallbackStruct*>(call_data);
    switch (report->reason) {
    case XmCR_INCREMENT:
    case XmCR_DECREMENT:
    case XmCR_PAGE_INCREMENT:
    case XmCR_PAGE_DECREMENT:
    case XmCR_TO_TOP:
    case XmCR_TO_BOTTOM:
        view.move_view(report->reason, report->value);
        view.after_vertical_move();
        break;
    case XmCR_VALUE_CHANGED:
        if (!view.move_top_to_row(report->value)) view.show_top_lines();
        break;
    case XmCR_DRAG:
        view.move_top_to_row(report->value);
        break;
    default:
        PARLOX_ASSERT(!"unexpected vertical scroll reason");
    }
}

void ComparisonView::horizontal_scrolled(Widget, XtPointer client, XtPointer call_data) {
    static_cast<ComparisonView*>(client)->scroll_to_column(
        static_cast<XmScrollBarCallbackStruct*>(call_data)->value);
}

void ComparisonView::scroll_to_row(int row) {
    XtVaSetValues(widgets_.rows_bar, XmNvalue, row, nullptr);
    if (!move_top_to_row(row)) show_top_lines();
}

void ComparisonView::scroll_to_column(int offset) {
    if (offset == position_.h_offset) return;
    previous_ = position_;
    position_.h_offset = offset;
    repaint_after_horizontal_move();
}

void ComparisonView::move_view(int reason, int value) {
    ViewPosition& view = position_;
    previous_ = view;
    if (view.top_row == value || !view.first_block) return;
    Block* b = view.first_block;
    switch (reason) {
    case XmCR_INCREMENT:
        view.top_row = view.top_row + 1;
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
        view.first_block = diff_->first;
        view.top_row = 0;
        view.block_offset = 0;
        return;
    case XmCR_TO_BOTTOM:
        view.top_row = value;
        view.first_block = search_backward(diff_->last, value);
        break;
    default:
        PARLOX_ASSERT(!"unexpected move reason");
    }
    view.block_offset = view.top_row - view.first_block->firstrow;
}

// Each pane's file line at the top row, and the line bars on it.
void ComparisonView::sync_line_bars() {
    const Block* b = position_.first_block;
    if (!b) {
        position_.top_line.fill(0);
        return;
    }
    for (int index = 0; index < pane_count(); ++index) {
        const Side side = side_of_pane(index);
        const Chunk& c = chunk_of(*b, side);
        const int line = c.firstline + std::min(position_.block_offset, c.nlines);
        if (static_cast<size_t>(index) < widgets_.line_bars.size() && line < file_lines(*diff_, side))
            XtVaSetValues(widgets_.line_bars[static_cast<size_t>(index)], XmNvalue, line, nullptr);
        position_.top_line[static_cast<size_t>(index)] = line;
    }
}

void ComparisonView::show_top_lines() {
    char text[64];
    for (size_t i = 0; i < widgets_.line_fields.size(); ++i) {
        std::snprintf(text, sizeof text, "%*d", number_width_, position_.top_line[i] + 1);
        XmTextFieldSetString(widgets_.line_fields[i], text);
    }
}

void ComparisonView::Scroll(Widget pane, XEvent* event, String* params, Cardinal* count) {
    if (*count != 1) {
        scroll_warning(pane, "Illegal number of arguments to action proc Scroll (\"" +
                                 std::to_string(*count) + "\")");
        return;
    }
    ComparisonView* view = of_pane(pane);
    for (const ScrollCommand& command : scroll_commands) {
        if (std::strcmp(params[0], command.parameter) != 0) continue;
        if (!view) return;
        String argument[1] = {xt_text(command.argument)};
        XtCallActionProc(command.vertical ? view->widgets_.rows_bar : view->widgets_.columns_bar,
                         command.action, event, command.argument ? argument : nullptr,
                         command.argument ? 1 : 0);
        return;
    }
    scroll_warning(pane, std::string("Illegal argument to action proc Scroll (\"") + params[0] +
                             "\")");
}
