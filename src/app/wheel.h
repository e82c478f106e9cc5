// The mouse wheel over the panes and the overview strip's map.
#pragma once

#include "xheaders.h"

// The action the wheel's translations call: Wheel(Up), Wheel(Down) three
// rows; Wheel(Left), Wheel(Right) three columns; Wheel(PageUp),
// Wheel(PageDown) a page.
void Wheel(Widget widget, XEvent* event, String* params, Cardinal* count);
class ComparisonView;
// Registers the action and gives the view's panes and the strip's map
// `strip_map` their wheel translations.
void install_wheel(ComparisonView& view, Widget strip_map);
