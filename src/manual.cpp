// Placeholder until this module is written.
#include "manual.h"
#include <cstdlib>

void show_manual(Widget) {}
