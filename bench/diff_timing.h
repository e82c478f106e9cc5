// Timing what the build waits for: diff (or a replay script) alone, run as
// the build runs it, for the benchmarks that hold the build against it.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace diff_timing {

// Ends the benchmark `program` with what failed and why (errno).
[[noreturn]] inline void die(const char* program, const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", program, what, std::strerror(errno));
    std::exit(2);
}

inline double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds that `command` [`arg`] left right takes with its output and errors
// on one pipe, drained to the end, then waited for. A failure to start it,
// or a status above 1, ends the benchmark (`program` names it).
inline double time_diff_alone(const char* program, const std::string& left, const std::string& right,
                              const std::string& command = "diff", const std::string& arg = "") {
    const auto die = [program](const char* what) { diff_timing::die(program, what); };
    const double start = now();
    int fds[2];
    if (pipe(fds) != 0) die("pipe");
    const pid_t pid = fork();
    if (pid < 0) die("fork");
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        if (arg.empty())
            execlp(command.c_str(), command.c_str(), left.c_str(), right.c_str(), static_cast<char*>(nullptr));
        else
            execlp(command.c_str(), command.c_str(), arg.c_str(), left.c_str(), right.c_str(),
                   static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    static char block[65536];
    while (read(fds[0], block, sizeof block) > 0) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        std::fprintf(stderr, "%s: diff failed on %s %s\n", program, left.c_str(), right.c_str());
        std::exit(2);
    }
    return now() - start;
}

}  // namespace diff_timing
