// Placeholder until this module is written.
#include "misc_x.h"
#include <cstdlib>


void busy_cursor_on(Widget) {}
void busy_cursor_off(Widget) {}
Widget find_wm_shell(Widget) { return nullptr; }
void sashes_no_traversal(Widget) {}
