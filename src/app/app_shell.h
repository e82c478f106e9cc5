// The toolkit's application context and top-level shell, which every window
// of the program hangs from.
#pragma once

#include "xheaders.h"

extern XtAppContext app_context;
extern Widget toplevel;                 // parent of every window

// A string literal handed to Motif, which takes String (char*).
inline String xt_text(const char* text) { return const_cast<String>(text); }

// Lets the toolkit repaint what is pending while a long comparison runs.
void refresh_display();
