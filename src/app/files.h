// File checks, error dialogs, the open dialogs and the save dialog.
#pragma once

#include "xheaders.h"

#include <string>
#include <vector>

// The open dialogs call `closed` when they leave the screen (after their
// comparison, if one was chosen).
void when_open_dialog_closes(void (*closed)());
void open_both_dialog(Widget parent, const char* left_path, const char* right_path);
void open_left_dialog(Widget parent, const char* left_path);
void open_right_dialog(Widget parent, const char* right_path);

// Saves the merged text of the comparison on display, as it is when OK is
// pressed, into the chosen file.
void save_dialog(Widget parent, const char* left_path);
