// The save dialog.
#pragma once

#include "xheaders.h"

// Saves the merged text of the comparison on display, as it is when OK is
// pressed, into the chosen file; starts in the directory of `left_path`.
void save_dialog(Widget parent, const char* left_path);
