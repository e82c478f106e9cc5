// File checks, error dialogs, the open dialogs and the save dialog.
#pragma once

#include "comparison.h"
#include "xheaders.h"

#include <string>
#include <vector>

// Shows a "Parlox Error" dialog and returns false when the file cannot be compared.
bool check_input_file(Widget parent, const char* name);
// A one-line error dialog: "subject: reason".
void error_dialog(Widget parent, const char* title, const char* subject, const char* reason);
// An error dialog of several lines, one below the other.
void error_dialog_lines(Widget parent, const char* title, const std::vector<std::string>& lines);
// An error dialog named `name`, not modal, whose message breaks at each line feed.
void error_text_dialog(Widget parent, const char* name, const std::string& text);
// Error dialogs never leave the screen: a message too large for it is shown
// in a scrolled text (`errortext`) inside the dialog. Until the main window
// has been realised, reports wait; this shows them, above the main window.
void show_waiting_error_dialogs();

void popup_busy_off(Widget, XtPointer opener, XtPointer);
void open_both_dialog(Widget parent, const char* left_path, const char* right_path);
void open_left_dialog(Widget parent, const char* left_path);
void open_right_dialog(Widget parent, const char* right_path);

void save_dialog(Widget parent, Block* first, const char* left_path);
void save_ok(Widget w, XtPointer first_block, XtPointer call_data);
void save_cancel(Widget w, XtPointer, XtPointer);
