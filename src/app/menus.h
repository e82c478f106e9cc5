// The menu bar and its five menus.
#pragma once

#include "main_window.h"
#include "xheaders.h"

// The items of each menu, in their order (the toolkit names them
// button_0, button_1, ... in that order).
enum class FileItem { open_both, open_left, open_right, save, exit };
enum class ViewItem { previous_difference, next_difference, next_unchosen };
enum class SelectItem { all_left, all_right, clear };
enum class OptionsItem { overview, horz_scrollbar, drag_scroll };
enum class HelpItem { about, manual, legend };

// The Options menu's live state.
const Options& current_options();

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
