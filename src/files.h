// File checks, error dialogs, the open dialogs and the save dialog.
#pragma once

#include "parlox.h"
#include "xheaders.h"

#include <string>
#include <vector>

// Shows a "Parlox Error" dialog and returns false when the file cannot be compared.
bool check_input_file(Widget parent, const char* name);
// A one-line error dialog: "subject: reason".
void error_dialog(Widget parent, const char* title, const char* subject, const char* reason);
// An error dialog of several lines, one below the other.
void error_dialog_lines(Widget parent, const char* title, const std::vector<std::string>& lines);

void popup_busy_off(Widget, XtPointer opener, XtPointer);
void open_both_dialog(Widget parent, const char* left_path, const char* right_path);
void open_left_dialog(Widget parent, const char* left_path);
void open_right_dialog(Widget parent, const char* right_path);

void save_dialog(Widget parent, Block* first, const char* left_path);
void save_ok(Widget w, XtPointer first_block, XtPointer call_data);
void save_cancel(Widget w, XtPointer, XtPointer);
