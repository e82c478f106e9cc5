// The comparison view as a whole: taking the frame's widgets, showing a new
// comparison, following the panes' size, and the file names above them.
#include "view.h"

#include "app_shell.h"
#include "fatal.h"
#include "numbers.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The keys of the panes. The Ctrl productions come before the plain ones of
// the same key, since the first matching production wins.
const char* const scroll_table =
    "~Ctrl <Key>osfPageDown: Scroll(PageDown)\n"
    "~Ctrl <Key>osfPageUp: Scroll(PageUp)\n"
    "<Key>osfLeft: Scroll(Left)\n"
    "<Key>osfRight: Scroll(Right)\n"
    "<Key>osfDown: Scroll(Down)\n"
    "<Key>osfUp: Scroll(Up)\n"
    "Ctrl <Key>osfBeginLine: Scroll(BeginData)\n"
    "<Key>osfBeginLine: Scroll(BeginLine)\n"
    "Ctrl <Key>osfEndLine: Scroll(EndData)\n"
    "<Key>osfEndLine: Scroll(EndLine)\n"
    "Ctrl <Key>osfPageUp: Scroll(PageLeft)\n"
    "Ctrl <Key>osfPageDown: Scroll(PageRight)\n"
    "<Key>osfBeginData: Scroll(BeginData)\n"
    "<Key>osfEndData: Scroll(EndData)";

const char* const vertical_reasons[] = {
    XmNvalueChangedCallback, XmNincrementCallback,     XmNdecrementCallback, XmNpageIncrementCallback,
    XmNpageDecrementCallback, XmNtoTopCallback, XmNtoBottomCallback};

void set_bar(Widget bar, int maximum, int slider, int value) {
    XtVaSetValues(bar, XmNmaximum, maximum, XmNsliderSize, slider, XmNvalue, value, nullptr);
}

int bar_value(Widget bar) {
    int value = 0;
    XtVaGetValues(bar, XmNvalue, &value, nullptr);
    return value;
}

}  // namespace

void ComparisonView::attach(const ViewWidgets& widgets, bool drag_scroll) {
    PARLOX_ASSERT(!widgets.panes.empty() && widgets.panes.size() <= most_panes);
    widgets_ = widgets;
    visibility_.fill(VisibilityFullyObscured);
    Widget first = widgets_.panes.front();
    font_ = load_pane_font(toplevel);
    Pixel background = 0;
    XtVaGetValues(first, XmNbackground, &background, nullptr);
    XGCValues copy_values{};
    copy_values.foreground = 0;
    copy_values.background = background;
    copy_values.graphics_exposures = False;
    copy_gc_ = XtGetGC(first, GCForeground | GCBackground | GCGraphicsExposures, &copy_values);

    static XtActionsRec actions[] = {{xt_text("Scroll"), Scroll}};
    XtAppAddActions(XtWidgetToApplicationContext(first), actions, XtNumber(actions));
    XtTranslations keys = XtParseTranslationTable(scroll_table);
    for (Widget pane : widgets_.panes) {
        XtVaSetValues(pane, XmNuserData, static_cast<XtPointer>(this), nullptr);
        XtOverrideTranslations(pane, keys);
        XtAddCallback(pane, XmNexposeCallback, expose, this);
        // Selected before the window exists: without a window manager the
        // shell is mapped as soon as it is realised, and a handler added
        // after that would miss the first visibility report, leaving the
        // pane taken for hidden and never repainted after a scroll.
        XtAddEventHandler(pane, VisibilityChangeMask, False, visibility_changed, this);
    }
    // Every pane has the same size; the last one reports it.
    XtAddCallback(widgets_.panes.back(), XmNresizeCallback, resized, this);
    for (const char* reason : vertical_reasons)
        XtAddCallback(widgets_.rows_bar, reason, vertical_scrolled, this);
    XtAddCallback(widgets_.columns_bar, XmNvalueChangedCallback, horizontal_scrolled, this);
    if (drag_scroll) set_drag_scrolling(true);
    // Two registrations: the exposure one is dropped after the first exposure.
    for (Widget label : widgets_.file_labels) {
        XtAddEventHandler(label, StructureNotifyMask, False, file_label_event, nullptr);
        XtAddEventHandler(label, ExposureMask, False, file_label_event, nullptr);
    }
}

// The drag callbacks exist only while dragScroll is on.
void ComparisonView::set_drag_scrolling(bool on) {
    auto apply = on ? XtAddCallback : XtRemoveCallback;
    apply(widgets_.columns_bar, XmNdragCallback, horizontal_scrolled, this);
    apply(widgets_.rows_bar, XmNdragCallback, vertical_scrolled, this);
}

void ComparisonView::add_overlay(Overlay draw) {
    overlays_.push_back(std::move(draw));
}

void ComparisonView::set_row_marks(RowMarks marks) {
    row_marks_ = std::move(marks);
}

void ComparisonView::on_moved(Moved vertically, Moved sideways) {
    move_listeners_.emplace_back(std::move(vertically), std::move(sideways));
}

// Fits the horizontal bar's slider to a pane `width` pixels wide. Growing the
// pane can push the value back inside its range: the value is brought in
// here, with the new slider, and the view follows.
void ComparisonView::fit_horizontal_bar(int width) {
    Widget bar = widgets_.columns_bar;
    int h_value = bar_value(bar);
    if (font_.fixed_width) {
        int maximum = 1, minimum = 0;
        XtVaGetValues(bar, XmNmaximum, &maximum, XmNminimum, &minimum, nullptr);
        int columns = std::max(1, std::min(width / font_.char_width, maximum - minimum));
        h_value = std::max(minimum, std::min(h_value, maximum - columns));
        XtVaSetValues(bar, XmNvalue, h_value, XmNsliderSize, columns, XmNpageIncrement, columns, nullptr);
    } else {
        int maximum = std::max(1, longest_width_);
        int slider = std::max(1, std::min(width, maximum));
        h_value = std::max(0, std::min(h_value, maximum - slider));
        XtVaSetValues(bar, XmNmaximum, maximum, XmNincrement, font_.char_width, XmNvalue, h_value,
                      XmNsliderSize, slider, XmNpageIncrement, slider, nullptr);
    }
}

// Fits the vertical bar's slider to a pane of `rows` whole rows, keeping the
// value inside its range.
void ComparisonView::fit_vertical_bar(int rows) {
    Widget bar = widgets_.rows_bar;
    int total = diff_ ? diff_->nrows : 0;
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

void ComparisonView::resized(Widget pane, XtPointer view, XtPointer) {
    static_cast<ComparisonView*>(view)->follow_pane_size(pane);
}

void ComparisonView::follow_pane_size(Widget pane) {
    if (!diff_) return;
    const Size size = pane_size(pane);
    fit_horizontal_bar(size.width);
    const bool was_following = following_resize_;
    following_resize_ = true;
    scroll_to_column(bar_value(widgets_.columns_bar));
    fit_vertical_bar(size.height / font_.line_height);
    move_top_to_row(bar_value(widgets_.rows_bar));
    following_resize_ = was_following;
}

void ComparisonView::measure_longest_width() {
    const char* longest = diff_ && diff_->longline ? diff_->longline : "";
    const size_t length = std::strlen(longest);
    if (text_by_characters()) {
        longest_width_ = static_cast<int>(std::min<long long>(characters_width(font_, longest, length), INT_MAX));
        return;
    }
    // Without the overflow that an int sum would risk on very long lines.
    long long total = 0;
    for (size_t i = 0; i < length && total < INT_MAX; ++i)
        total += font_glyph(*font_.core, static_cast<unsigned char>(longest[i])).width;
    longest_width_ = static_cast<int>(std::min<long long>(total, INT_MAX));
}

void ComparisonView::show_comparison(const DiffInfo* diff, const std::vector<std::string>& names) {
    diff_ = diff;
    position_ = ViewPosition{};
    position_.first_block = diff_ ? diff_->first : nullptr;
    previous_ = position_;
    if (widgets_.panes.empty()) return;
    const DiffInfo empty;
    const DiffInfo& shown = diff_ ? *diff_ : empty;

    for (size_t i = 0; i < widgets_.line_bars.size(); ++i)
        XtVaSetValues(widgets_.line_bars[i], XmNmaximum,
                      std::max(1, file_lines(shown, side_of_pane(static_cast<int>(i)))),
                      XmNpageIncrement, 1, XmNvalue, 0, nullptr);
    set_bar(widgets_.columns_bar, std::max(1, shown.maxcols), 1, 0);
    set_bar(widgets_.rows_bar, std::max(1, shown.nrows), 1, 0);

    // Made here rather than by the toolkit's converter: each converted value
    // would stay registered with the label until it is destroyed, so every
    // reload would leave a little more behind.
    for (size_t i = 0; i < widgets_.file_labels.size() && i < names.size(); ++i) {
        XmString text = XmStringCreateLocalized(const_cast<char*>(names[i].c_str()));
        XtVaSetValues(widgets_.file_labels[i], XmNlabelString, text, nullptr);
        XmStringFree(text);
    }

    number_width_ = digit_count(std::max({shown.llines, shown.rlines, shown.blines}));
    for (Widget field : widgets_.line_fields)
        XtVaSetValues(field, XmNcolumns, static_cast<short>(number_width_), nullptr);
    show_top_lines();

    measure_longest_width();
    for (Widget pane : widgets_.panes) follow_pane_size(pane);
    redraw_panes();
    for (Widget label : widgets_.file_labels) fit_file_label(label);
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
