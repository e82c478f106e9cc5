// The colour legend window.
#pragma once

#include "xheaders.h"

void show_legend(Widget parent);
