// The toolkit's set-up: finding the defaults file, opening the display with
// the command line's options, the icon, the check of the defaults file's
// version and the X and Xt error handlers.
#pragma once

#include "xheaders.h"

// Opens the display and the toolkit, taking the toolkit's own options out
// of the arguments. The defaults file is searched beside the installed
// program first.
void open_toolkit(int& argc, char** argv);

// Gives the main window its icon.
void make_icon();

// Says in a dialog when the defaults file was not found or is of another
// version.
void check_app_defaults_version();

// In debug mode X and Xt errors abort the program; otherwise the toolkit's
// warnings go to standard error but for the quiet ones.
void install_handlers();
