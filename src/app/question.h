// A blocking yes-or-no question.
#pragma once

#include "xheaders.h"

// True when the user pressed OK; false for Cancel or a window-manager close.
bool ask_question(Widget parent, const char* title, const char* message);
