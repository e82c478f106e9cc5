// The menu bar and its five menus.
#pragma once

#include "main_window.h"
#include "menu_items.h"
#include "xheaders.h"

// The Options menu's live state.
const Options& current_options();
// What the window starts with: the three Options as the resources say.
Options options_from_resources();

// Makes the menu bar and its menus in the main window `mainw`, the Options
// menu starting from the resources.
void build_menu_bar(Widget mainw);
// Sets the File menu for the comparison the session has just put on display.
void menus_follow_comparison();
void file_menu_cb(Widget, XtPointer item, XtPointer);
void view_menu_cb(Widget, XtPointer item, XtPointer);
void select_menu_cb(Widget, XtPointer item, XtPointer);
void options_menu_cb(Widget, XtPointer item, XtPointer);
void help_menu_cb(Widget, XtPointer item, XtPointer);
void set_open_sensitive(bool sensitive);
void set_open_all_sensitive(bool sensitive);
void set_save_sensitive(bool sensitive);
// The menu bar's preferred width measured while the main window was built.
extern Dimension menubar_preferred_width;
