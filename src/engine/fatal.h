// Ending the program on what it cannot go on from: no memory, a broken invariant.
#pragma once

#include <string>

// Base name of the program as started; names the program in every message.
extern std::string progname;

// Ends the program after a failed allocation: "<progname>: out of memory", status 2.
[[noreturn]] void out_of_memory();

// Installs out_of_memory as the handler of failed `new` allocations.
void install_out_of_memory_handler();

// Stops the program on a state that valid data cannot reach, naming the
// source file and line. Unlike assert it stays active in release builds.
[[noreturn]] void internal_error(const char* file, int line, const char* condition);
#define PARLOX_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : internal_error(__FILE__, __LINE__, #condition))
