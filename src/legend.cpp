// Placeholder until this module is written.
#include "legend.h"
#include <cstdlib>

void show_legend(Widget) {}
