// The mouse wheel over the panes and the overview strip's map.
#pragma once

#include "xheaders.h"

// The action the wheel's translations call: Wheel(Up), Wheel(Down) three
// rows; Wheel(Left), Wheel(Right) three columns; Wheel(PageUp),
// Wheel(PageDown) a page.
void Wheel(Widget widget, XEvent* event, String* params, Cardinal* count);
// Registers the action and gives the panes and the strip's map their wheel
// translations (after the main window is built).
void add_wheel_bindings();
