// The menu bar and its five menus.
#pragma once

#include "menu_items.h"
#include "xheaders.h"

#include <functional>

// What the Options menu's toggles do besides keeping their state: each is
// told the new state.
struct OptionActions {
    std::function<void(bool)> overview;
    std::function<void(bool)> horz_scrollbar;
    std::function<void(bool)> drag_scroll;
    std::function<void(bool)> inline_highlight;
};

// The Options menu's live state.
const Options& current_options();
// What the window starts with: the three Options as the resources say.
Options options_from_resources();

// Makes the menu bar and its menus in the main window `mainw`, the Options
// menu starting from the resources and doing `actions`.
MenuBarWidgets build_menu_bar(Widget mainw, const OptionActions& actions);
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
