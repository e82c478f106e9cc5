// The find dialog and the FindAgain action. The search and the mark belong to
// find_in_view; this module reads what to find, says what became of it, and
// never raises an error window: everything it has to say goes in its status
// line.
#include "find_dialog.h"

#include "app_shell.h"
#include "find_in_view.h"
#include "typed_text.h"
#include "x_util.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

struct FindDialog {
    Widget form = nullptr;
    Widget text = nullptr;
    Widget ignore_case = nullptr;
    Widget status = nullptr;
};
// Made on first use and kept, with what was typed, for the whole run.
FindDialog dialog;

// F3 and Shift+F3: inside the dialog they do what its two buttons do, in
// the panes they repeat the latest search.
const char* const find_keys =
    "Shift <Key>F3: FindAgain(Previous)\n"
    "~Shift <Key>F3: FindAgain(Next)";

void set_status(const std::string& text) {
    // A blank keeps the line its height while there is nothing to say.
    CompoundString shown(plain_compound(text.empty() ? " " : text));
    XtVaSetValues(dialog.status, XmNlabelString, shown.xm(), nullptr);
}

std::string typed_text() {
    char* typed = XmTextFieldGetString(dialog.text);
    std::string text = typed_text_for_panes(typed);
    XtFree(typed);
    return text;
}

std::string outcome_text(const FindOutcome& outcome, const FindRequest& request,
                         FindDirection direction) {
    if (!outcome.match) return "Not found: \"" + request.needle + "\"";
    std::string place = "line " + std::to_string(outcome.line) + " of the " +
                        (outcome.match->side == LEFT ? "left" : outcome.match->side == BASE ? "base" : "right") +
                        " file";
    if (!outcome.match->wrapped) return "Found on " + place;
    return std::string(direction == FindDirection::next ? "Wrapped past the end: "
                                                          : "Wrapped past the start: ") +
           "found on " + place;
}

bool dialog_shown() {
    return dialog.form && XtIsManaged(dialog.form);
}

// The outer rectangle of a shell on the screen: that of the window manager's
// frame round it where there is one, else its own window's with the border.
std::optional<XRectangle> outer_rectangle(Widget shell) {
    if (!XtIsRealized(shell)) return std::nullopt;
    Display* display = XtDisplay(shell);
    Window root = DefaultRootWindow(display), top = XtWindow(shell);
    for (;;) {
        Window parent = 0, found_root = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, top, &found_root, &parent, &children, &count)) return std::nullopt;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        top = parent;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, top, &attributes)) return std::nullopt;
    const int border = 2 * attributes.border_width;
    return XRectangle{static_cast<short>(attributes.x), static_cast<short>(attributes.y),
                      static_cast<unsigned short>(attributes.width + border),
                      static_cast<unsigned short>(attributes.height + border)};
}

bool overlap(const XRectangle& a, const XRectangle& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Where a dialog of `outer` size goes so that it leaves `keep` uncovered and
// stays on a screen of `width` x `height`: just below or just above it,
// whichever is the shorter move, else beside it; none when no place fits.
std::optional<XPoint> place_clear_of(const XRectangle& outer, const XRectangle& keep,
                                     int width, int height) {
    constexpr int gap = 8;
    const int x = std::clamp<int>(outer.x, 0, std::max(0, width - outer.width));
    const int y = std::clamp<int>(outer.y, 0, std::max(0, height - outer.height));
    const XPoint candidates[] = {
        {static_cast<short>(x), static_cast<short>(keep.y + keep.height + gap)},
        {static_cast<short>(x), static_cast<short>(keep.y - gap - outer.height)},
        {static_cast<short>(keep.x + keep.width + gap), static_cast<short>(y)},
        {static_cast<short>(keep.x - gap - outer.width), static_cast<short>(y)},
    };
    std::optional<XPoint> best;
    long long best_distance = 0;
    for (const XPoint& p : candidates) {
        if (p.x < 0 || p.y < 0 || p.x + outer.width > width || p.y + outer.height > height)
            continue;
        const long long distance = std::llabs(p.x - outer.x) + std::llabs(p.y - outer.y);
        if (!best || distance < best_distance) best = p, best_distance = distance;
    }
    return best;
}

// Moves the dialog off the row of the match it reported, so that the user
// sees the match and its line: on the last page the match need not be near
// the top of the panes, and the dialog comes up over the middle of the main
// window.
void uncover_match() {
    const std::optional<XRectangle> area = match_row_on_screen();
    Widget shell = XtParent(dialog.form);
    const std::optional<XRectangle> outer = outer_rectangle(shell);
    if (!area || !outer || !overlap(*area, *outer)) return;
    Screen* screen = XtScreen(shell);
    const std::optional<XPoint> place =
        place_clear_of(*outer, *area, WidthOfScreen(screen), HeightOfScreen(screen));
    if (place)
        XtVaSetValues(shell, XmNx, static_cast<XtArgVal>(place->x), XmNy,
                      static_cast<XtArgVal>(place->y), nullptr);
}

void search(const FindRequest& request, FindDirection direction) {
    if (request.needle.empty()) {
        if (dialog.form) set_status("Type the text to find");
        return;
    }
    const FindOutcome outcome = find_in_view(request, direction);
    if (dialog.form) set_status(outcome_text(outcome, request, direction));
    if (outcome.match && dialog_shown()) uncover_match();
    // With the dialog away, the status line cannot be seen.
    if (!outcome.match && !dialog_shown()) XBell(XtDisplay(toplevel), 0);
}

// What the dialog asks for now.
FindRequest dialog_request() {
    return FindRequest{typed_text(), XmToggleButtonGetState(dialog.ignore_case) == True};
}

void find_next_cb(Widget, XtPointer, XtPointer) {
    search(dialog_request(), FindDirection::next);
}

void find_previous_cb(Widget, XtPointer, XtPointer) {
    search(dialog_request(), FindDirection::previous);
}

void close_cb(Widget, XtPointer, XtPointer) {
    XtUnmanageChild(dialog.form);
}

// Gives the dialog the keyboard, which goes to its text field: the text
// typed right after Ctrl+F belongs there wherever the pointer is, and the
// keyboard would otherwise stay with the main window (or follow the
// pointer). Only a window on the screen can take it.
void take_keyboard(Widget shell) {
    Display* display = XtDisplay(shell);
    XWindowAttributes attributes;
    if (!XtIsRealized(shell) || !XGetWindowAttributes(display, XtWindow(shell), &attributes) ||
        attributes.map_state != IsViewable)
        return;
    XSetInputFocus(display, XtWindow(shell), RevertToParent, XtLastTimestampProcessed(display));
}

void shell_mapped(Widget shell, XtPointer, XEvent* event, Boolean*) {
    if (event->type == MapNotify) take_keyboard(shell);
}

bool in_dialog(Widget widget) {
    for (; widget; widget = XtParent(widget))
        if (widget == dialog.form) return true;
    return false;
}

Widget make_button(const char* name, Widget below, Widget left_of, XtCallbackProc activate) {
    Widget button = XtVaCreateManagedWidget(
        name, xmPushButtonWidgetClass, dialog.form, XmNtopAttachment, XmATTACH_WIDGET,
        XmNtopWidget, below, XmNtopOffset, 10, XmNbottomAttachment, XmATTACH_FORM,
        XmNbottomOffset, 6, XmNleftAttachment, left_of ? XmATTACH_WIDGET : XmATTACH_FORM,
        XmNleftWidget, left_of, XmNleftOffset, 6, nullptr);
    XtAddCallback(button, XmNactivateCallback, activate, nullptr);
    return button;
}

void build_dialog(Widget parent) {
    dialog.form = XmCreateFormDialog(parent, xt_text("find"), nullptr, 0);
    XtVaSetValues(dialog.form, XmNautoUnmanage, False, XmNdialogStyle, XmDIALOG_MODELESS,
                  nullptr);
    Widget label = XtVaCreateManagedWidget(
        "find_label", xmLabelWidgetClass, dialog.form, XmNtopAttachment, XmATTACH_FORM,
        XmNtopOffset, 10, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 6, nullptr);
    dialog.text = XtVaCreateManagedWidget(
        "find_text", xmTextFieldWidgetClass, dialog.form, XmNtopAttachment, XmATTACH_FORM,
        XmNtopOffset, 6, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, label,
        XmNleftOffset, 6, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 6, XmNcolumns, 30,
        nullptr);
    dialog.ignore_case = XtVaCreateManagedWidget(
        "ignore_case", xmToggleButtonWidgetClass, dialog.form, XmNtopAttachment,
        XmATTACH_WIDGET, XmNtopWidget, dialog.text, XmNtopOffset, 6, XmNleftAttachment,
        XmATTACH_FORM, XmNleftOffset, 6, nullptr);
    dialog.status = XtVaCreateManagedWidget(
        "find_status", xmLabelWidgetClass, dialog.form, XmNtopAttachment, XmATTACH_WIDGET,
        XmNtopWidget, dialog.ignore_case, XmNtopOffset, 6, XmNleftAttachment, XmATTACH_FORM,
        XmNleftOffset, 6, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 6, XmNalignment,
        XmALIGNMENT_BEGINNING, nullptr);
    draw_typed_text_as_characters(dialog.text);
    draw_typed_text_as_characters(dialog.status);
    // The line takes the width of its longest report once, so that the dialog
    // is wide enough for every report and does not change size as they come.
    set_status("Wrapped past the start: found on line 10000000 of the right file");
    XtVaSetValues(dialog.status, XmNrecomputeSize, False, nullptr);
    set_status("");
    Widget next = make_button("find_next", dialog.status, nullptr, find_next_cb);
    Widget previous = make_button("find_previous", dialog.status, next, find_previous_cb);
    Widget close = make_button("close", dialog.status, previous, close_cb);
    // Return in the field presses the default button, Find Next; Escape
    // anywhere in the dialog presses Close.
    XtVaSetValues(dialog.form, XmNdefaultButton, next, XmNcancelButton, close, XmNinitialFocus,
                  dialog.text, nullptr);
    XtAddEventHandler(XtParent(dialog.form), StructureNotifyMask, False, shell_mapped, nullptr);

    XtTranslations keys = XtParseTranslationTable(find_keys);
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(dialog.form, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) XtOverrideTranslations(children[i], keys);
}

}  // namespace

void show_find_dialog(Widget parent) {
    if (!dialog.form) build_dialog(parent);
    XtManageChild(dialog.form);
    Widget shell = XtParent(dialog.form);
    if (XtIsRealized(shell)) XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    // Up already: it takes the keyboard now; else once it is mapped.
    take_keyboard(shell);
    XmProcessTraversal(dialog.text, XmTRAVERSE_CURRENT);
    // What was typed last is selected, so typing replaces it.
    XmTextFieldSetSelection(dialog.text, 0, XmTextFieldGetLastPosition(dialog.text),
                            XtLastTimestampProcessed(XtDisplay(dialog.text)));
}

void FindAgain(Widget widget, XEvent*, String* params, Cardinal* count) {
    const FindDirection direction =
        *count >= 1 && std::strcmp(params[0], "Previous") == 0 ? FindDirection::previous
                                                                : FindDirection::next;
    if (dialog.form && in_dialog(widget)) {
        search(dialog_request(), direction);
    } else if (const std::optional<FindRequest>& latest = latest_find_request()) {
        search(*latest, direction);
    } else {
        show_find_dialog(toplevel);
    }
}

void install_find_keys(const std::vector<Widget>& panes) {
    static XtActionsRec actions[] = {{xt_text("FindAgain"), FindAgain}};
    XtAppAddActions(app_context, actions, XtNumber(actions));
    XtTranslations keys = XtParseTranslationTable(find_keys);
    for (Widget pane : panes) XtOverrideTranslations(pane, keys);
}
