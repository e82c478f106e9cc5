// Running the diff program and shell commands as child processes.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// A running diff: its merged standard output and standard error arrive on `fd`.
// It leads a process group of its own (numbered `pid`), so that it can be
// ended together with anything it started.
struct DiffProcess {
    pid_t pid = -1;
    int fd = -1;
};

// How the diff child ended: its exit code, or the signal that ended it.
struct DiffEnd {
    int exit_code = 0;
    int signal = 0;     // 0 when it exited
};

// Starts diff. Failures to make the pipe or to fork end the program with
// status 2 and a "<progname>: system call <name>: <error>" message; a failed
// exec shows up as the first line of the child's output and exit status 2.
// Its process group is recorded as the running diff (see end_running_diff)
// until finish_diff.
DiffProcess spawn_diff(const char* command, const char* args,
                       const char* left, const char* right);

// True once the diff process has ended. It is not reaped yet, so its process
// group number cannot be taken by another process meanwhile.
bool diff_has_ended(pid_t pid);

// Waits for the diff child and reaps it. A failed wait ends the program with
// status 2.
DiffEnd wait_diff(pid_t pid);

// Called about every 100 ms while the engine waits for diff.
using WaitingFn = std::function<void()>;

// The application's descriptor that the engine watches while it waits for
// diff (-1: none): input on it calls the waiting function at once rather than
// at its next turn, at most every `wake_gap`. The waiting function reads that
// input.
constexpr std::chrono::milliseconds wake_gap{10};

// Closes the pipe, waits for diff itself to end (calling `waiting` meanwhile,
// and on input on `wake_fd`), then ends whatever is left of its process group
// (a background child that held the pipe open), reaps diff and forgets the
// group.
DiffEnd finish_diff(const DiffProcess& proc, const WaitingFn& waiting = {}, int wake_fd = -1);

// Ends every process of the running diff's process group, if one runs.
// Safe to call from a signal handler and at exit.
void end_running_diff();

// Runs `command` through the shell and returns all it wrote on standard
// output (up to the first NUL byte); nothing when it cannot be started.
std::optional<std::string> read_command_output(const char* command);
