// The mouse wheel. Every step goes through the moves the keys and the scroll
// bars use (the view's scroll_to_row and scroll_to_column, the navigation), so
// the panes copy-scroll and the bars and line numbers follow as they do.
#include "wheel.h"

#include "app_shell.h"
#include "view.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Rows or columns that one notch of the wheel moves.
constexpr int notch = 3;

// Button 4 turns the wheel up (away from the user), button 5 down.
const char* const pane_table =
    "Ctrl <Btn4Down>: Wheel(PageUp)\n"
    "Ctrl <Btn5Down>: Wheel(PageDown)\n"
    "Shift <Btn4Down>: Wheel(Left)\n"
    "Shift <Btn5Down>: Wheel(Right)\n"
    "<Btn4Down>: Wheel(Up)\n"
    "<Btn5Down>: Wheel(Down)";

// The side bars take the wheel themselves, three lines of their file a
// notch, and the panes follow; the map between them moves both files the
// same three rows.
const char* const strip_table =
    "Ctrl <Btn4Down>: Wheel(PageUp)\n"
    "Ctrl <Btn5Down>: Wheel(PageDown)\n"
    "<Btn4Down>: Wheel(Up)\n"
    "<Btn5Down>: Wheel(Down)";

XtActionsRec wheel_actions[] = {
    {xt_text("Wheel"), Wheel},
};

// The view the wheel moves, handed at installation.
ComparisonView* installed = nullptr;

int resource(Widget widget, const char* name) {
    int value = 0;
    XtVaGetValues(widget, name, &value, nullptr);
    return value;
}

// Moves the panes `rows` rows down (up when negative), within the rows the
// vertical bar allows.
void scroll_rows(int rows) {
    const int top = installed->position().top_row;
    const int target = std::clamp(top + rows, 0, installed->last_top_row());
    if (target != top) installed->scroll_to_row(target);
}

// Moves the text `steps` of the horizontal bar's increments to the right (one
// column; one character width with a proportional font), within its range.
void scroll_columns(int steps) {
    Widget bar = installed->widgets().columns_bar;
    const int first = resource(bar, XmNminimum);
    const int last = std::max(first, resource(bar, XmNmaximum) - resource(bar, XmNsliderSize));
    const int offset = installed->position().h_offset;
    const int target = std::clamp(offset + steps * resource(bar, XmNincrement), first, last);
    if (target == offset) return;
    XtVaSetValues(bar, XmNvalue, target, nullptr);
    installed->scroll_to_column(target);
}

// Many servers report a sideways wheel as buttons 6 (left) and 7 (right),
// which translation tables cannot name.
void sideways_wheel(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type != ButtonPress || !installed->position().first_block) return;
    if (event->xbutton.button == 6) scroll_columns(-notch);
    if (event->xbutton.button == 7) scroll_columns(notch);
}

void wheel_warning(Widget widget, const std::string& text) {
    XtAppWarning(XtWidgetToApplicationContext(widget), const_cast<String>(text.c_str()));
}

}  // namespace

void Wheel(Widget widget, XEvent*, String* params, Cardinal* count) {
    if (*count != 1) {
        wheel_warning(widget, "Illegal number of arguments to action proc Wheel (\"" +
                                  std::to_string(*count) + "\")");
        return;
    }
    if (!installed || !installed->position().first_block) return;
    const std::string step = params[0];
    if (step == "Up")
        scroll_rows(-notch);
    else if (step == "Down")
        scroll_rows(notch);
    else if (step == "Left")
        scroll_columns(-notch);
    else if (step == "Right")
        scroll_columns(notch);
    else if (step == "PageUp")
        scroll_rows(-resource(installed->widgets().rows_bar, XmNpageIncrement));
    else if (step == "PageDown")
        scroll_rows(resource(installed->widgets().rows_bar, XmNpageIncrement));
    else
        wheel_warning(widget, "Illegal argument to action proc Wheel (\"" + step + "\")");
}

void install_wheel(ComparisonView& view, Widget strip_map) {
    installed = &view;
    XtAppAddActions(XtWidgetToApplicationContext(strip_map), wheel_actions, XtNumber(wheel_actions));
    XtTranslations panes = XtParseTranslationTable(pane_table);
    for (Widget pane : view.widgets().panes) {
        XtOverrideTranslations(pane, panes);
        XtAddEventHandler(pane, ButtonPressMask, False, sideways_wheel, nullptr);
    }
    XtOverrideTranslations(strip_map, XtParseTranslationTable(strip_table));
}
