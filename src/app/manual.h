// The manual page window.
#pragma once

#include "xheaders.h"

void show_manual(Widget parent);
