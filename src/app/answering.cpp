// Keeping the program answering while a comparison runs.
#include "answering.h"

#include "app_shell.h"
#include "menu_items.h"

#include <Xm/MenuShell.h>

namespace {

// The main window under the top-level shell, its menu bar and File menu,
// found from the shell itself; null parts while there is no window yet.
struct MainMenus {
    Widget main_window = nullptr;
    Widget menu_bar = nullptr;
    Widget file_menu = nullptr;
};

MainMenus main_menus() {
    MainMenus found;
    if (!toplevel) return found;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(toplevel, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count && !found.main_window; ++i)
        if (XmIsMainWindow(children[i])) found.main_window = children[i];
    if (!found.main_window) return found;
    XtVaGetValues(found.main_window, XmNmenuBar, &found.menu_bar, nullptr);
    if (Widget file = item_widget(found.menu_bar, MenuBarItem::file))
        XtVaGetValues(file, XmNsubMenuId, &found.file_menu, nullptr);
    return found;
}

bool is_key(const XEvent& event) { return event.type == KeyPress || event.type == KeyRelease; }

bool is_user_input(const XEvent& event) {
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
        return true;
    default:
        return false;
    }
}

// The menu bar and the pull-down menus are where Exit is reached.
bool in_menus(Widget widget, Widget menu_bar) {
    for (Widget node = widget; node; node = XtParent(node)) {
        if (node == menu_bar) return true;
        if (XmIsMenuShell(node)) return true;
        if (XtIsShell(node)) return false;
    }
    return false;
}

Widget shell_of(Widget widget) {
    while (widget && !XtIsShell(widget)) widget = XtParent(widget);
    return widget;
}

}  // namespace

void AnsweringDuringBuild::hold_back_menus(Widget file_menu) {
    holding_ = true;
    auto hold = [this](Widget item) {
        if (!item) return;
        Boolean sensitive = False;
        XtVaGetValues(item, XtNsensitive, &sensitive, nullptr);
        held_.push_back({item, sensitive});
        XtSetSensitive(item, False);
    };
    for (MenuBarItem cascade : {MenuBarItem::view, MenuBarItem::select, MenuBarItem::options, MenuBarItem::help})
        hold(item_widget(menu_bar_, cascade));
    for (FileItem item : {FileItem::open_both, FileItem::open_left, FileItem::open_right, FileItem::save})
        hold(item_widget(file_menu, item));
}

void AnsweringDuringBuild::answer() {
    if (!toplevel || !XtIsRealized(toplevel)) return;
    if (!holding_) {
        const MainMenus menus = main_menus();
        if (!menus.menu_bar) return;
        main_window_ = menus.main_window;
        menu_bar_ = menus.menu_bar;
        hold_back_menus(menus.file_menu);
    }
    Display* display = XtDisplay(toplevel);
    while (XtInputMask pending = XtAppPending(app_context)) {
        if (!(pending & XtIMXEvent)) {
            XtAppProcessEvent(app_context, pending);
            continue;
        }
        XEvent event;
        XtAppNextEvent(app_context, &event);
        Widget target = XtWindowToWidget(display, event.xany.window);
        if (event.type == ClientMessage && event.xclient.window != XtWindow(toplevel)) {
            deferred_.push_back(event);
            continue;
        }
        if (is_user_input(event) && !(target && in_menus(target, menu_bar_))) {
            // The menus' accelerators (Ctrl+Q for Exit) arrive as keys aimed
            // at the focus, usually a pane. Motif takes them up at the main
            // window, where it grabs them, and acts on the items that are
            // sensitive: only that widget sees the key, never its target.
            if (is_key(event) && target && shell_of(target) == toplevel)
                XtDispatchEventToWidget(main_window_, &event);
            continue;
        }
        XtDispatchEvent(&event);
    }
}

AnsweringDuringBuild::~AnsweringDuringBuild() {
    for (const Held& held : held_) XtSetSensitive(held.widget, held.sensitive);
    if (!deferred_.empty()) {
        Display* display = XtDisplay(toplevel);
        // Put back at the head of the queue, so the first goes last.
        for (auto it = deferred_.rbegin(); it != deferred_.rend(); ++it) XPutBackEvent(display, &*it);
    }
}

void WatchingConnection::answer() {
    // Reads from the connection only once Xlib's queue is empty: the queue
    // is emptied into held_ until nothing more arrives.
    while (XEventsQueued(display_, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        held_.push_back(event);
    }
}

WatchingConnection::~WatchingConnection() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) XPutBackEvent(display_, &*it);
}
