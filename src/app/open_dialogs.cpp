// The open dialogs: both files at once, or one side.
//
// Every dialog here is made anew for each use and destroyed when it goes, so
// no widget of an earlier use can be reached by a later one. Dialogs are
// closed by popping them down; they are destroyed once the event that closed
// them has been handled, as the toolkit code that called us may still use
// their widgets until then.
#include "open_dialogs.h"

#include "app_shell.h"
#include "error_dialog.h"
#include "file_check.h"
#include "file_dialog.h"
#include "session.h"
#include "x_util.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// What the opener of a dialog wants done when it closes.
void (*closed_hook)() = nullptr;

void open_dialog_closed() {
    if (closed_hook) closed_hook();
}

// ---- The two-box dialog ----

// The names chosen so far; both empty whenever no two-box dialog is open.
std::optional<std::string> pending_left, pending_right;

void clear_pending() {
    pending_left.reset();
    pending_right.reset();
}

void both_close(Widget shell) {
    XtPopdown(shell);
    open_dialog_closed();
    // The dialog leaves the screen before the comparison starts.
    XFlush(XtDisplay(toplevel));
}

void both_cancel(Widget, XtPointer shell_ptr, XtPointer) {
    Widget shell = static_cast<Widget>(shell_ptr);
    open_dialog_closed();
    XFlush(XtDisplay(toplevel));
    XtPopdown(shell);
    clear_pending();
}

void both_choice(Side side, Widget box, Widget shell, XtPointer call_data) {
    auto* cbs = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    std::optional<std::string> name = text_of(cbs ? cbs->value : nullptr);
    if (!name) return;
    // A refused choice leaves the dialog and every earlier choice as they were.
    if (!check_input_file(box, name->c_str())) return;
    (side == LEFT ? pending_left : pending_right) = std::move(*name);
    if (!pending_left || !pending_right) return;

    std::string left = std::move(*pending_left);
    std::string right = std::move(*pending_right);
    clear_pending();
    both_close(shell);
    XmUpdateDisplay(toplevel);
    load_both_files(left.c_str(), left.c_str(), right.c_str(), right.c_str());
}

void both_left_ok(Widget box, XtPointer shell, XtPointer call_data) {
    both_choice(LEFT, box, static_cast<Widget>(shell), call_data);
}

void both_right_ok(Widget box, XtPointer shell, XtPointer call_data) {
    both_choice(RIGHT, box, static_cast<Widget>(shell), call_data);
}

Widget make_box(Widget frame, const char* name, const char* path, XtCallbackProc ok,
                Widget shell, const char* label) {
    CompoundString dir(starting_directory(path));
    Arg args[1];
    Cardinal n = 0;
    if (dir) {
        XtSetArg(args[n], XmNdirectory, dir.xm());
        ++n;
    }
    Widget box = XmCreateFileSelectionBox(frame, const_cast<char*>(name), args, n);
    XtAddCallback(box, XmNokCallback, ok, shell);
    XtAddCallback(box, XmNcancelCallback, both_cancel, shell);
    help_insensitive(box);
    set_selection_label(box, label);
    return box;
}

// ---- The one-box dialogs ----

void one_cancel(Widget, XtPointer target, XtPointer) {
    // The shell goes with the dialog, whichever of the two was handed in.
    XtPopdown(find_wm_shell(static_cast<Widget>(target)));
    open_dialog_closed();
}

void one_choice(void (*load)(const char*, const char*), Widget box, XtPointer dialog,
                XtPointer call_data) {
    auto* cbs = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    std::optional<std::string> name = text_of(cbs ? cbs->value : nullptr);
    if (!name) return;
    if (!check_input_file(box, name->c_str())) return;
    // The dialog stays up while the comparison runs and goes afterwards.
    load(name->c_str(), name->c_str());
    one_cancel(box, dialog, nullptr);
}

void one_left_ok(Widget box, XtPointer dialog, XtPointer call_data) {
    one_choice(load_left_file, box, dialog, call_data);
}

void one_right_ok(Widget box, XtPointer dialog, XtPointer call_data) {
    one_choice(load_right_file, box, dialog, call_data);
}

void open_one_dialog(Widget parent, const char* path, const char* label, XtCallbackProc ok) {
    Widget dialog = make_file_dialog(parent, "openfile", path, false);
    Widget shell = XtParent(dialog);
    XtAddCallback(dialog, XmNokCallback, ok, dialog);
    XtAddCallback(dialog, XmNcancelCallback, one_cancel, dialog);
    set_selection_label(dialog, label);
    on_window_close(shell, one_cancel, shell);
    XtManageChild(dialog);
}

}  // namespace

// ---- Open dialogs ----

void when_open_dialog_closes(void (*closed)()) {
    closed_hook = closed;
}

void open_both_dialog(Widget parent, const char* left, const char* right) {
    Widget shell = XtVaCreatePopupShell("openfiles", xmDialogShellWidgetClass, parent,
                                        XtNallowShellResize, True, XmNdeleteResponse,
                                        XmDO_NOTHING, nullptr);
    busy_off_when_shown(shell, parent);
    destroy_when_dismissed(shell);

    Widget form = XtVaCreateWidget("form2b", xmFormWidgetClass, shell, nullptr);
    Widget frame1 = XtVaCreateManagedWidget(
        "frame1a", xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_WIDGET,
        nullptr);
    Widget frame2 = XtVaCreateManagedWidget(
        "frame2a", xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_POSITION,
        XmNleftPosition, 50, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, nullptr);

    Widget files1 = make_box(frame1, "files1", left, both_left_ok, shell, "Left Selection");
    Widget files2 = make_box(frame2, "files2", right, both_right_ok, shell, "Right Selection");
    XtVaSetValues(frame1, XmNrightWidget, frame2, nullptr);

    XtManageChild(files1);
    XtManageChild(files2);
    XtManageChild(form);
    on_window_close(shell, both_cancel, shell);

    XtVaSetValues(shell, XtNallowShellResize, False, nullptr);
    XtPopup(shell, XtGrabNone);
}

void open_left_dialog(Widget parent, const char* left) {
    open_one_dialog(parent, left, "Left Selection", one_left_ok);
}

void open_right_dialog(Widget parent, const char* right) {
    open_one_dialog(parent, right, "Right Selection", one_right_ok);
}

