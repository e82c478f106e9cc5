// The widgets of the main window, shared by the modules that show its parts.
#pragma once

#include "xheaders.h"

struct MainWidgets {
    Widget mainw, menubar;
    Widget file_menu, view_menu, select_menu, options_menu, help_menu;
    Widget form1, frame1, form3, sbl, dam, sbr;
    Widget frame2, form4, form2, sbh, sb;
    Widget form21, frame3, fnamel, frame31, linenuml;
    Widget form22, frame4, fnamer, frame41, linenumr;
    Widget left_text, right_text;
};
// The main window's widgets, once build_main_window has made them.
const MainWidgets& main_widgets();
// The record that build_main_window fills in; nothing else writes to it.
MainWidgets& main_widgets_to_build();

// Which parts of the main window show and whether dragging a bar scrolls;
// the Options menu holds the live state.
struct Options {
    bool overview;
    bool horz_scrollbar;
    bool drag_scroll;
    bool inline_highlight;      // changes within lines marked in the panes
};

// Builds the main window under the top-level shell, showing what `shown`
// says; `make_menu_bar` makes the menu bar inside `mainw` first.
void build_main_window(const Options& shown, void (*make_menu_bar)(Widget mainw));
void register_actions(XtAppContext context);
// Adds the event handlers of the file-name labels and panes (after realising).
void add_view_event_handlers();

// What the Options menu changes.
void show_overview_strip(bool shown);
void show_horizontal_bar(bool shown);
void set_drag_scrolling(bool on);

Dimension preferred_width(Widget widget);
