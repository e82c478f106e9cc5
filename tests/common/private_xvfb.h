// A private Xvfb for one test process, on a free display number.
#pragma once

#include <string>

// Starts the server once per process (later calls return the same display),
// sets DISPLAY to it and stops it when the process exits. The server also
// ends when the test program dies.
std::string start_private_xvfb();

// A private temporary directory for this process, removed at exit.
const std::string& private_temp_dir();
