// The main window's frame: the menu bar's place, the strip beside the
// comparison, the file-name headers above the panes and the scroll bars.
// It knows no feature: start-up hands each part to the module that works it.
#pragma once

#include "menu_items.h"
#include "xheaders.h"

#include <functional>

struct MainWidgets {
    Widget mainw, menubar;
    Widget file_menu, view_menu, select_menu, options_menu, help_menu;
    Widget form1, frame1, form3, sbl, dam, sbr;
    Widget frame2, form4, form2, sbh, sb;
    Widget form21, frame3, fnamel, frame31, linenuml;
    Widget form22, frame4, fnamer, frame41, linenumr;
    Widget left_text, right_text;
    // A three-way comparison's window only: the base pane between the two
    // with its header, its line bar and the second map of the strip.
    Widget form23, frame5, fnameb, frame51, linenumb;
    Widget base_text, sbb, damb;
};
// The main window's widgets, once build_main_window has made them.
const MainWidgets& main_widgets();

// Builds the main window under the top-level shell, showing what `shown`
// says; `make_menu_bar` makes the menu bar inside `mainw` first. With
// `three_panes` the window shows a three-way comparison: local, base and
// remote side by side, and three line bars in the strip.
void build_main_window(const Options& shown,
                       const std::function<MenuBarWidgets(Widget mainw)>& make_menu_bar,
                       bool three_panes = false);
// The menu bar's preferred width, measured while the window was built.
Dimension menu_bar_preferred_width();
// Keeps the two panes equally wide whatever the window's width (after
// realising).
void add_frame_event_handlers();

// What the Options menu changes.
void show_overview_strip(bool shown);
void show_horizontal_bar(bool shown);
