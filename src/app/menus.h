// The main window: widget tree, menus, actions and the about box.
#pragma once

#include "xheaders.h"

// The items of each menu, in their order (the toolkit names them
// button_0, button_1, ... in that order).
enum class FileItem { open_both, open_left, open_right, save, exit };
enum class ViewItem { previous_difference, next_difference, next_unchosen };
enum class SelectItem { all_left, all_right, clear };
enum class OptionsItem { overview, horz_scrollbar, drag_scroll };
enum class HelpItem { about, manual, legend };

// The Options menu's state: which parts show and whether dragging scrolls.
struct Options {
    bool overview;
    bool horz_scrollbar;
    bool drag_scroll;
};
const Options& current_options();

void build_main_window();
// Sets the File menu for the comparison the session has just put on display.
void menus_follow_comparison();
void register_actions(XtAppContext context);
void file_menu_cb(Widget, XtPointer item, XtPointer);
void view_menu_cb(Widget, XtPointer item, XtPointer);
void select_menu_cb(Widget, XtPointer item, XtPointer);
void options_menu_cb(Widget, XtPointer item, XtPointer);
void help_menu_cb(Widget, XtPointer item, XtPointer);
void set_open_sensitive(bool sensitive);
void set_open_all_sensitive(bool sensitive);
void set_save_sensitive(bool sensitive);
void show_about_box(Widget parent);
Dimension preferred_width(Widget widget);
// The menu bar's preferred width measured while the main window was built.
extern Dimension menubar_preferred_width;
// Adds the event handlers of the file-name labels and panes (after realising).
void add_view_event_handlers();
