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
// A shell to be destroyed once the toolkit is done popping it down.
struct PendingDestroy {
    Widget shell;
    XtIntervalId timer;
};

void forget_pending_destroy(Widget, XtPointer pending, XtPointer) {
    auto* p = static_cast<PendingDestroy*>(pending);
    XtRemoveTimeOut(p->timer);
    delete p;
}

void destroy_pending(XtPointer pending, XtIntervalId*) {
    auto* p = static_cast<PendingDestroy*>(pending);
    Widget shell = p->shell;
    XtRemoveCallback(shell, XtNdestroyCallback, forget_pending_destroy, p);
    delete p;
    XtDestroyWidget(shell);
}

// Outside the dispatch of an event (a popdown from a timer or an input
// callback) the toolkit would destroy the shell at once, under XtPopdown,
// which still uses it: it goes from the event loop instead, unless its
// parent takes it first.
void destroy_popped_down(Widget shell, XtPointer, XtPointer) {
    auto* pending = new PendingDestroy{shell, 0};
    pending->timer = XtAppAddTimeOut(XtWidgetToApplicationContext(shell), 0, destroy_pending, pending);
    XtAddCallback(shell, XtNdestroyCallback, forget_pending_destroy, pending);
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


Dimension preferred_width(Widget widget) {
    XtWidgetGeometry intended{};
    intended.request_mode = CWWidth;
    XtWidgetGeometry preferred{};
    XtQueryGeometry(widget, &intended, &preferred);
    return preferred.width;
}
