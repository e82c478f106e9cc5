// Where things are in the panes at the present position: which pane is
// which, their size, the pixel rows of rows and Blocks, and how far the
// view can go.
#include "view.h"

#include <algorithm>

ComparisonView* ComparisonView::of_pane(Widget pane) {
    XtPointer view = nullptr;
    if (pane && XmIsDrawingArea(pane)) XtVaGetValues(pane, XmNuserData, &view, nullptr);
    ComparisonView* found = static_cast<ComparisonView*>(view);
    return found && found->pane_index(pane) >= 0 ? found : nullptr;
}

int ComparisonView::pane_index(Widget widget) const {
    for (size_t i = 0; i < widgets_.panes.size(); ++i)
        if (widgets_.panes[i] == widget) return static_cast<int>(i);
    return -1;
}

ComparisonView::Size ComparisonView::pane_size(Widget pane) {
    Dimension width = 0, height = 0;
    XtVaGetValues(pane, XmNwidth, &width, XmNheight, &height, nullptr);
    return {width, height};
}

int ComparisonView::pane_height() const {
    if (widgets_.panes.empty()) return 0;
    return pane_size(widgets_.panes.front()).height;
}

long long ComparisonView::scrolled_pixels() const {
    return static_cast<long long>(position_.h_offset) * font_.column_pixels();
}

long long ComparisonView::sideways_move_pixels() const {
    return (static_cast<long long>(position_.h_offset) - previous_.h_offset) * font_.column_pixels();
}

int ComparisonView::last_top_row() const {
    int maximum = 0, slider = 0;
    XtVaGetValues(widgets_.rows_bar, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
    return std::max(0, maximum - slider);
}

int ComparisonView::top_showing(long long row, long long context) const {
    return static_cast<int>(std::min<long long>(std::max(0LL, row - context), last_top_row()));
}

long long ComparisonView::row_top(long long row) const {
    return (row - position_.top_row) * font_.line_height;
}

PixelRows ComparisonView::rows_of(const Block& block) const {
    const long long top = row_top(block.firstrow);
    return {top, top + static_cast<long long>(block.nrows) * font_.line_height};
}
