// The dialogs that open a new pair of files or a new side.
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

