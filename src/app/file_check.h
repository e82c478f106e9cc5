// The check every file to compare passes, with its refusal shown in a dialog.
#pragma once

#include "xheaders.h"

// Shows a "Parlox Error" dialog and returns false when the file cannot be compared.
bool check_input_file(Widget parent, const char* name);
