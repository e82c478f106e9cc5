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
