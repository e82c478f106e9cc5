// What the process needs of its surroundings, apart from the toolkit: the
// standard descriptors, the child-signal action, the out-of-memory exit,
// the program's name, the cleanup however the program ends, and the copy of
// standard input.
#pragma once

#include <string>

// Before anything else runs: the standard descriptors, the default
// child-signal action, the out-of-memory exit and the program's name from
// `argv0`.
void prepare_process(const char* argv0);

// However the program ends, its temporary files and a running diff go with
// it: at exit, on a fatal signal and when the X connection is lost.
void arrange_cleanup();

// Copies standard input into a private file in $TMPDIR (else /tmp) and
// returns the path by which diff and the reader open it. A copy without a
// name stays open for the whole run: its descriptor is what keeps it. Ends
// the program, status 2, when the copy cannot be made.
std::string copy_standard_input();
