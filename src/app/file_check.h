// The check every file to compare passes, with its refusal shown in a dialog.
#pragma once

#include "xheaders.h"

// Shows a "Parlox Error" dialog and returns false when the file cannot be
// compared. An empty file may be compared where -empty allows it, and always
// with `empty_allowed` (a file of a folder comparison, or the nothing that a
// file on one side only is compared with).
bool check_input_file(Widget parent, const char* name, bool empty_allowed = false);
