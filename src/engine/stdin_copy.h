// The private copy of standard input, which diff and the reader open by a
// name like any file.
#pragma once

#include <cstdio>
#include <string>

struct StdinCopy {
    // The name diff and the reader open: "/dev/fd/N" for a copy that has no
    // name of its own, else the copy's name.
    std::string path;
    // The descriptor that keeps a copy without a name alive for the whole
    // run; -1 for a named copy.
    int fd = -1;
};

// Copies everything readable from `in` into a new private file (mode 0600)
// in `folder`. Where the system allows (Linux: O_TMPFILE, and /dev/fd/N
// opening the file anew), the file never has a name, so nothing is left
// behind however the program ends, SIGKILL included. Elsewhere it is a file
// created exclusively under "parlo" and six random characters, registered
// with temp_files for removal. False when the copy could not be made or
// written; `name` then says which file (the name pattern for one without a
// name).
bool copy_stdin(std::FILE* in, const std::string& folder, StdinCopy& copy, std::string& name);
