// The application's start-up, shared by the program and the in-process tests.
#pragma once

#include "xheaders.h"

// Runs the whole start-up: toolkit, resources, handlers, file arguments and
// the first comparison, the main window, realised and ready for the main
// loop. May end the process (usage, standard input copy, -quit).
void start_up(int argc, char** argv);

class ComparisonView;
// The view of the main window, which start-up makes and wires; the tests
// and benchmarks look at it, no module of the program reaches for it.
ComparisonView& main_view();
