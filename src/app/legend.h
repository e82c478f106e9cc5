// The colour legend window.
#pragma once

#include "xheaders.h"

void show_legend(Widget parent);
// Whether the legend lists the change colours, as it must exactly while the
// panes mark changes within lines; a legend window already built follows.
void legend_show_change_colours(bool shown);
