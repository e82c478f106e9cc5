// Ending the program on what it cannot go on from: no memory, a broken invariant.
#include "fatal.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

std::string progname = "parlox";

void out_of_memory() {
    // Nothing here may allocate: build the message from what already exists.
    static const char tail[] = ": out of memory\n";
    ssize_t ignored = write(STDERR_FILENO, progname.data(), progname.size());
    ignored = write(STDERR_FILENO, tail, sizeof tail - 1);
    (void)ignored;
    std::exit(2);
}

void install_out_of_memory_handler() { std::set_new_handler(out_of_memory); }

void internal_error(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s: %s:%d: internal error: %s\n", progname.c_str(), file, line, condition);
    std::abort();
}
