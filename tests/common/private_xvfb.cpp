/*
 * Gives a test process its own X server and scratch directory, each made on first request and
 * undone by an exit handler. The file-scope variables remember both, so later calls return the
 * stored name.
 */
#include "private_xvfb.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t xvfb_pid = -1;
std::string display_name;
std::string temp_dir;

void stop_xvfb() {
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
        xvfb_pid = -1;
    }
}

void remove_temp_dir() {
    // The error_code overload reports failure without throwing, since an exception leaving an exit
    // handler would terminate the process.
    std::error_code ignored;
    if (!temp_dir.empty()) std::filesystem::remove_all(temp_dir, ignored);
}

}  // namespace

const std::string& private_temp_dir() {
    if (temp_dir.empty()) {
        // mkdtemp overwrites the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/parlox-test-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        temp_dir = pattern;
        std::atexit(remove_temp_dir);
    }
    return temp_dir;
}

std::string start_private_xvfb() {
    if (xvfb_pid > 0) return display_name;
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    xvfb_pid = fork();
    if (xvfb_pid == 0) {
        close(fds[0]);
        // Covers a death by signal, where exit handlers don't run; the setting survives the exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-noreset", "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent held this end open, the read below would never reach end of file if the
    // server failed. A failed fork also ends there, with number empty.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        std::exit(1);
    }
    std::atexit(stop_xvfb);
    // If the server wrote "99" and a newline, this becomes ":99".
    display_name = ":" + number;
    setenv("DISPLAY", display_name.c_str(), 1);
    return display_name;
}
