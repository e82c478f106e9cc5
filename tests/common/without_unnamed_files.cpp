// Runs a program as on a file system that has no unnamed temporary files
// (O_TMPFILE): "without_unnamed_files PROGRAM ARGUMENT...".
#include "refuse_open.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: without_unnamed_files PROGRAM ARGUMENT...\n");
        return 127;
    }
    if (!refuse_open::install(O_TMPFILE, EOPNOTSUPP)) {
        std::perror("without_unnamed_files: system call filter");
        return 126;
    }
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
