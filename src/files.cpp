// Placeholder until this module is written.
#include "files.h"
#include <cstdlib>


// Does not return: std::abort ends the process, so a caller gets neither true nor false. The two
// error dialogs below end it the same way.
bool check_input_file(Widget, const char*) { std::abort(); }
void error_dialog(Widget, const char*, const char*, const char*) { std::abort(); }
void error_dialog_lines(Widget, const char*, const std::vector<std::string>&) { std::abort(); }
// From here down each call returns at once without any effect.
void popup_busy_off(Widget, XtPointer, XtPointer) {}
void open_both_dialog(Widget, const char*, const char*) {}
void open_left_dialog(Widget, const char*) {}
void open_right_dialog(Widget, const char*) {}
void save_dialog(Widget, Block*, const char*) {}
void save_ok(Widget, XtPointer, XtPointer) {}
void save_cancel(Widget, XtPointer, XtPointer) {}
