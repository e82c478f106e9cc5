// Placeholder until this module is written.
#include "menus.h"
#include "externs.h"
#include <cstdlib>


Dimension menubar_preferred_width;
MainWidgets w;
// toplevel must already exist, since it becomes the parent; the new widget is managed at once and
// its handle is not kept in w.
void build_main_window() { XtVaCreateManagedWidget("mainw", xmMainWindowWidgetClass, toplevel, nullptr); }
void register_actions(XtAppContext) {}
void file_menu_cb(Widget, XtPointer, XtPointer) {}
void view_menu_cb(Widget, XtPointer, XtPointer) {}
void select_menu_cb(Widget, XtPointer, XtPointer) {}
void options_menu_cb(Widget, XtPointer, XtPointer) {}
void help_menu_cb(Widget, XtPointer, XtPointer) {}
void set_open_sensitive(bool) {}
void set_open_all_sensitive(bool) {}
void set_save_sensitive(bool) {}
void show_about_box(Widget) {}
// The argument is not looked at, so the answer is 300 for a null widget too.
Dimension preferred_width(Widget) { return 300; }
void add_view_event_handlers() {}
