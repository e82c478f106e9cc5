// Window helpers shared by the dialogs and the main window.
#include "x_util.h"

#include "app_shell.h"

namespace {

// Made on first use and kept for the whole run: every busy period shows the
// same cursor, and the server holds only one.
Cursor watch_cursor = None;

// The window a busy cursor goes on: gadgets and other objects have none of
// their own, so their parent's is used.
Widget windowed(Widget widget) {
    return XtIsWidget(widget) ? widget : XtParent(widget);
}

// Inside an event dispatch the toolkit destroys only once the event has been
// handled, so the dialog code that popped the shell down (its OK button, its
// unmanaging) still finds its widgets when it goes on.
void destroy_popped_down(Widget shell, XtPointer, XtPointer) {
    XtDestroyWidget(shell);
}

void popup_busy_off(Widget, XtPointer opener, XtPointer) {
    busy_cursor_off(static_cast<Widget>(opener));
}

}  // namespace

void busy_off_when_shown(Widget shell, Widget opener) {
    XtAddCallback(shell, XtNpopupCallback, popup_busy_off, opener);
}

XmString plain_compound(const std::string& text) {
    return XmStringCreate(const_cast<char*>(text.c_str()), xt_text(XmFONTLIST_DEFAULT_TAG));
}

void busy_cursor_on(Widget widget) {
    Widget holder = windowed(widget);
    Display* display = XtDisplay(holder);
    if (watch_cursor == None) watch_cursor = XCreateFontCursor(display, XC_watch);
    XDefineCursor(display, XtWindow(holder), watch_cursor);
    XmUpdateDisplay(holder);
}

void busy_cursor_off(Widget widget) {
    Widget holder = windowed(widget);
    XUndefineCursor(XtDisplay(holder), XtWindow(holder));
    XmUpdateDisplay(holder);
}

Widget find_wm_shell(Widget widget) {
    for (; widget; widget = XtParent(widget))
        if (XtIsWMShell(widget)) return widget;
    return nullptr;
}

void sashes_no_traversal(Widget paned) {
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(paned, XtNchildren, &children, XtNnumChildren, &count, nullptr);
    for (Cardinal i = count; i-- > 0;)
        if (XmIsSash(children[i])) XtVaSetValues(children[i], XmNtraversalOn, False, nullptr);
}

void on_window_close(Widget shell, XtCallbackProc proc, XtPointer data) {
    Display* display = XtDisplay(shell);
    Atom protocols = XmInternAtom(display, xt_text("WM_PROTOCOLS"), False);
    Atom delete_window = XmInternAtom(display, xt_text("WM_DELETE_WINDOW"), False);
    XmAddProtocolCallback(shell, protocols, delete_window, proc, data);
}

void destroy_when_dismissed(Widget shell) {
    XtAddCallback(shell, XtNpopdownCallback, destroy_popped_down, nullptr);
}

Widget make_help_window(Widget parent, const char* name, unsigned char delete_response,
                        bool pane_managed) {
    Widget form = XmCreateFormDialog(parent, const_cast<char*>(name), nullptr, 0);
    Widget shell = XtParent(form);
    XtVaSetValues(shell, XmNdeleteResponse, delete_response, nullptr);
    busy_off_when_shown(shell, parent);
    Widget pane = XtVaCreateWidget(
        "pane", xmPanedWindowWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_FORM, XmNsashWidth, 1, XmNsashHeight, 1, nullptr);
    if (pane_managed) XtManageChild(pane);
    return pane;
}

Widget add_ok_row(Widget pane, int cells, XtCallbackProc activate) {
    Widget row =
        XtVaCreateManagedWidget("form2a", xmFormWidgetClass, pane, XmNfractionBase, cells, nullptr);
    sashes_no_traversal(pane);
    Widget ok = XtVaCreateManagedWidget(
        "OK", xmPushButtonWidgetClass, row, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, cells / 2,
        XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, cells / 2 + 1, XmNshowAsDefault, 1,
        XmNdefaultButtonShadowThickness, 1, nullptr);
    XtAddCallback(ok, XmNactivateCallback, activate, nullptr);
    Dimension height = 0;
    XtVaGetValues(ok, XtNheight, &height, nullptr);
    XtVaSetValues(row, XmNpaneMaximum, height, XmNpaneMinimum, height, nullptr);
    return row;
}
