// The items of the menu bar and its menus by name, and their widgets.
#pragma once

#include "xheaders.h"

#include <string>

// The items of each menu, in their order (the toolkit names them
// button_0, button_1, ... in that order).
enum class FileItem { open_both, open_left, open_right, save, exit };
enum class ViewItem { previous_difference, next_difference, next_unchosen, find };
enum class SelectItem { all_left, all_right, clear, left_here, right_here, clear_here };
enum class OptionsItem { overview, horz_scrollbar, drag_scroll, inline_highlight };
enum class HelpItem { about, manual, legend };
// The cascades of the menu bar, in their order.
enum class MenuBarItem { file, view, select, options, help };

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
