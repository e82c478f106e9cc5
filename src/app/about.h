// The about box: the program's name, its version and its icon.
#pragma once

#include "xheaders.h"

void show_about_box(Widget parent);
