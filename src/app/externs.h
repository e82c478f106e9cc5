// Program-wide state of the application and the widgets the modules share.
#pragma once

#include "fatal.h"
#include "numbers.h"
#include "paths.h"
#include "temp_files.h"
#include "comparison.h"
#include "xheaders.h"

#include <memory>
#include <optional>
#include <string>

extern XtAppContext app_context;
extern Widget toplevel;                 // parent of every window
extern Pixmap icon_pixmap;

extern std::unique_ptr<DiffInfo> current_diff;   // the comparison on display
extern bool no_files;                   // true while no pair of files is loaded
extern std::optional<std::string> left_path, right_path;   // handed to diff
extern std::string left_name, right_name;                  // shown above the panes
extern std::optional<std::string> temp_file_name;          // copy of standard input

// Application resources, read once at start-up.
extern String diff_command;
extern String diff_args;
extern Boolean drag_scroll;
extern Boolean horz_scrollbar;
extern int lines_of_context;
extern Boolean overview;
extern int app_defaults_version;
extern Boolean quit_if_same;
extern Boolean debug_mode;
extern String filename_resource;
extern Boolean allow_empty;             // empty files and the null device are empty sides
extern String output_file;              // the merged file the caller named, or null

// The widgets of the main window, filled in by build_main_window.
struct MainWidgets {
    Widget mainw, menubar;
    Widget file_menu, view_menu, select_menu, options_menu, help_menu;
    Widget form1, frame1, form3, sbl, dam, sbr;
    Widget frame2, form4, form2, sbh, sb;
    Widget form21, frame3, fnamel, frame31, linenuml;
    Widget form22, frame4, fnamer, frame41, linenumr;
    Widget left_text, right_text;
};
extern MainWidgets w;

// A string literal handed to Motif, which takes String (char*).
inline String S(const char* s) { return const_cast<String>(s); }

inline const char* path_or_null(const std::optional<std::string>& p) {
    return p ? p->c_str() : nullptr;
}

// Start-up and quitting.
void quit_cb(Widget, XtPointer, XtPointer);
void remove_temp_file();
// True when a toolkit warning is one of those dropped outside debug mode.
bool warning_is_filtered(const char* message);
