// The comparison view as a whole: the scroll position, the panes' size and
// the file names above them, and showing a new comparison.
#include "view.h"

#include "main_window.h"
#include "numbers.h"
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

void set_bar(Widget bar, int maximum, int slider, int value) {
    XtVaSetValues(bar, XmNmaximum, maximum, XmNsliderSize, slider, XmNvalue, value, nullptr);
}

// Fits the horizontal bar's slider to a pane `width` pixels wide. Growing the
// pane can push the value back inside its range: the value is brought in
// here, with the new slider, and the view follows.
void fit_horizontal_bar(int width) {
    Widget bar = main_widgets().sbh;
    int h_value = scroll_bar_value(bar);
    if (fixed_width) {
        int maximum = 1, minimum = 0;
        XtVaGetValues(bar, XmNmaximum, &maximum, XmNminimum, &minimum, nullptr);
        int columns = std::max(1, std::min(width / char_width, maximum - minimum));
        h_value = std::max(minimum, std::min(h_value, maximum - columns));
        XtVaSetValues(bar, XmNvalue, h_value, XmNsliderSize, columns, XmNpageIncrement, columns, nullptr);
    } else {
        int maximum = std::max(1, longest_width);
        int slider = std::max(1, std::min(width, maximum));
        h_value = std::max(0, std::min(h_value, maximum - slider));
        XtVaSetValues(bar, XmNmaximum, maximum, XmNincrement, char_width, XmNvalue, h_value,
                      XmNsliderSize, slider, XmNpageIncrement, slider, nullptr);
    }
}

// Fits the vertical bar's slider to a pane of `rows` whole rows, keeping the
// value inside its range.
void fit_vertical_bar(int rows) {
    Widget bar = main_widgets().sb;
    int total = session().diff->nrows;
    if (total <= rows) {
        int all = std::max(1, total);
        XtVaSetValues(bar, XmNmaximum, all, XmNvalue, 0, XmNsliderSize, all, XmNpageIncrement, all, nullptr);
    } else {
        int maximum = 1, value = 0;
        XtVaGetValues(bar, XmNmaximum, &maximum, XmNvalue, &value, nullptr);
        int visible = std::max(1, rows);
        if (value > maximum - visible) value = maximum - visible;
        XtVaSetValues(bar, XmNvalue, value, XmNsliderSize, visible, XmNpageIncrement, visible, nullptr);
    }
}

}  // namespace

void pane_resized(Widget pane, XtPointer, XtPointer) {
    if (!copy_gc) measure_font(pane);
    if (!session().diff) return;
    int width, height;
    pane_size(pane, width, height);

    fit_horizontal_bar(width);
    const bool was_following = following_resize;
    following_resize = true;
    view_scroll_to_column(scroll_bar_value(main_widgets().sbh));
    fit_vertical_bar(height / line_height);
    move_top_to_row(scroll_bar_value(main_widgets().sb));
    following_resize = was_following;
}

void file_label_event(Widget label, XtPointer, XEvent* event, Boolean*) {
    if (event->type == Expose) {
        // Only the first exposure matters: from then on configure events tell.
        XtRemoveEventHandler(label, ExposureMask, False, file_label_event, nullptr);
        fit_file_label(label);
        return;
    }
    if (event->type != ConfigureNotify) return;

    XmRenderTable fonts = nullptr;
    Dimension margin = 0;
    unsigned char alignment = XmALIGNMENT_CENTER;
    XmString text = nullptr;
    XtVaGetValues(label, XmNrenderTable, &fonts, XmNmarginWidth, &margin, XmNalignment,
                  &alignment, XmNlabelString, &text, nullptr);
    int needed = (text ? XmStringWidth(fonts, text) : 0) + 2 * margin;
    if (text) XmStringFree(text);
    unsigned char wanted = event->xconfigure.width < needed ? XmALIGNMENT_END : XmALIGNMENT_CENTER;
    if (alignment != wanted) XtVaSetValues(label, XmNalignment, wanted, nullptr);
}

void fit_file_label(Widget label) {
    Dimension width = 0;
    XtVaGetValues(label, XmNwidth, &width, nullptr);
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.width = width;
    file_label_event(label, nullptr, &event, nullptr);
}

void view_show_comparison() {
    view = View{};
    view.first_block = session().diff ? session().diff->first : nullptr;
    prev_view = view;
    // Before the main window is built there is only the position to set.
    if (!main_widgets().left_text) return;
    const DiffInfo empty;
    const DiffInfo& diff = session().diff ? *session().diff : empty;

    XtVaSetValues(main_widgets().sbl, XmNmaximum, std::max(1, diff.llines), XmNpageIncrement, 1, XmNvalue, 0,
                  nullptr);
    XtVaSetValues(main_widgets().sbr, XmNmaximum, std::max(1, diff.rlines), XmNpageIncrement, 1, XmNvalue, 0,
                  nullptr);
    set_bar(main_widgets().sbh, std::max(1, diff.maxcols), 1, 0);
    set_bar(main_widgets().sb, std::max(1, diff.nrows), 1, 0);

    // Made here rather than by the toolkit's converter: each converted value
    // would stay registered with the label until it is destroyed, so every
    // reload would leave a little more behind.
    for (auto [label, name] : {std::pair{main_widgets().fnamel, &session().name[LEFT]}, std::pair{main_widgets().fnamer, &session().name[RIGHT]}}) {
        XmString text = XmStringCreateLocalized(const_cast<char*>(name->c_str()));
        XtVaSetValues(label, XmNlabelString, text, nullptr);
        XmStringFree(text);
    }

    linenum_width = digit_count(std::max(diff.llines, diff.rlines));
    XtVaSetValues(main_widgets().linenuml, XmNcolumns, static_cast<short>(linenum_width), nullptr);
    XtVaSetValues(main_widgets().linenumr, XmNcolumns, static_cast<short>(linenum_width), nullptr);
    show_top_lines(1, 1);

    if (view_font) measure_longest_width();
    pane_resized(main_widgets().left_text, nullptr, nullptr);
    pane_resized(main_widgets().right_text, nullptr, nullptr);
    redraw_pane(main_widgets().left_text);
    redraw_pane(main_widgets().right_text);
    fit_file_label(main_widgets().fnamel);
    fit_file_label(main_widgets().fnamer);
}
