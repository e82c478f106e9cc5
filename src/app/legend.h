// The colour legend window.
#pragma once

#include "xheaders.h"

void show_legend(Widget parent);
// Brings the legend window, if there is one, to list the change colours
// exactly while the panes mark changes within lines.
void legend_follow_change_colours();
