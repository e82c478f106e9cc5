// Running the diff program and shell commands as child processes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// A running diff: its merged standard output and standard error arrive on `fd`.
struct DiffProcess {
    pid_t pid = -1;
    int fd = -1;
};

// The words of a diff argument string: split at blanks and tabs, no quoting.
std::vector<std::string> split_diff_args(std::string_view args);

// The argument vector handed to diff: command, argument words, left, right.
// A file name that begins with "-" is passed as "./" followed by the name, so
// that diff never takes it for an option.
std::vector<std::string> diff_argv(const char* command, const char* args,
                                   const char* left, const char* right);

// Starts diff. Failures to make the pipe or to fork end the program with
// status 2 and a "<progname>: system call <name>: <error>" message; a failed
// exec shows up as the first line of the child's output and exit status 2.
DiffProcess spawn_diff(const char* command, const char* args,
                       const char* left, const char* right);

// Waits for the diff child: its exit code, or 2 when a signal ended it.
// A failed wait ends the program with status 2.
int wait_diff(pid_t pid);

// Runs `command` through the shell and returns all it wrote on standard
// output (up to the first NUL byte); nothing when it cannot be started.
std::optional<std::string> read_command_output(const char* command);
