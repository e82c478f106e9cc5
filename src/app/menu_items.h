// The items of the menu bar and its menus by name, their widgets, and the
// Options they set.
#pragma once

#include "xheaders.h"

#include <string>

// The items of each menu, in their order (the toolkit names them
// button_0, button_1, ... in that order).
enum class FileItem { open_both, open_left, open_right, save, exit };
enum class ViewItem { previous_difference, next_difference, next_unchosen, find, next_file, previous_file };
// The last three act on a three-way comparison's current difference only.
enum class SelectItem {
    all_left, all_right, clear, left_here, right_here, clear_here, undo, redo,
    both_left_first, both_right_first, base_here
};
enum class OptionsItem { overview, horz_scrollbar, drag_scroll, inline_highlight };
enum class HelpItem { about, manual, legend };
// The cascades of the menu bar, in their order.
enum class MenuBarItem { file, view, select, options, help };

// The menu bar and its menus, as the menus module makes them.
struct MenuBarWidgets {
    Widget bar;
    Widget file_menu, view_menu, select_menu, options_menu, help_menu;
    // The bar's preferred width, measured before the pull-downs exist: the
    // shell's minimum size rests on it.
    Dimension preferred_width;
};

// Which parts of the main window show, whether dragging a bar scrolls and
// whether changes within lines are marked; the Options menu holds the live
// state.
struct Options {
    bool overview;
    bool horz_scrollbar;
    bool drag_scroll;
    bool inline_highlight;      // changes within lines marked in the panes
};

// The toolkit's name of a simple menu's item.
template <typename Item>
std::string item_name(Item item) {
    return "button_" + std::to_string(static_cast<int>(item));
}

// A simple menu's item, or null while the menu does not exist.
template <typename Item>
Widget item_widget(Widget menu, Item item) {
    return menu ? XtNameToWidget(menu, item_name(item).c_str()) : nullptr;
}
