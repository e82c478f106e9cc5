// Running the diff program and shell commands as child processes.
#include "diff_process.h"

#include "diff_args.h"
#include "fatal.h"
#include "paths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The process groups of the diffs that run now, 0 in a free slot: a
// three-way build runs two at once, each from a thread of its own. A signal
// handler reads them, hence lock-free atomics.
std::atomic<pid_t> running_groups[2];
static_assert(std::atomic<pid_t>::is_always_lock_free, "a signal handler reads the running groups");

void note_running(pid_t group) {
    for (std::atomic<pid_t>& slot : running_groups) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, group)) return;
    }
}

void forget_running(pid_t group) {
    for (std::atomic<pid_t>& slot : running_groups) {
        pid_t mine = group;
        slot.compare_exchange_strong(mine, 0);
    }
}

// "<progname>: system call <call>: <error>", then exit status 2.
[[noreturn]] void system_call_failed(const char* call) {
    int err = errno;
    std::fprintf(stderr, "%s: system call %s: %s\n", progname.c_str(), call, std::strerror(err));
    std::exit(2);
}

// Writes all of `text` to `fd`; used in the child, where stdio must not be.
void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// Makes `target` the pipe's write end and leaves it open across exec.
bool redirect(int write_end, int target) {
    if (write_end != target && dup2(write_end, target) < 0) return false;
    return fcntl(target, F_SETFD, 0) == 0;
}

// In the child, before exec: every signal the program catches goes back to
// its default action (as exec would do), so that a signal arriving before the
// exec cannot run the program's own handlers in the child. Ignored signals
// stay ignored, as exec keeps them.
void default_caught_signals() {
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction current;
        if (sigaction(sig, nullptr, &current) != 0) continue;
        if (current.sa_handler == SIG_IGN || current.sa_handler == SIG_DFL) continue;
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        sigaction(sig, &default_action, nullptr);
    }
}

// The child's side of the fork: diff's output and errors into the pipe's
// `write_end`, then diff itself. Only system calls: the prefixes of its
// messages were made before the fork.
[[noreturn]] void run_diff_child(int write_end, std::vector<char*>& argv, const sigset_t& previous,
                                 const std::string& exec_prefix, const std::string& dup_prefix,
                                 const int (&named)[2]) {
    // A group of its own: ending it ends whatever diff starts, too.
    setpgid(0, 0);
    default_caught_signals();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    // A file named "/dev/fd/N" is the one the program holds as descriptor N
    // (the copy of standard input): diff must find it there too.
    for (int fd : named)
        if (fd > STDERR_FILENO) fcntl(fd, F_SETFD, 0);
    if (!redirect(write_end, STDOUT_FILENO) || !redirect(write_end, STDERR_FILENO)) {
        int err = errno;
        write_all(STDERR_FILENO, dup_prefix);
        write_all(STDERR_FILENO, std::strerror(err));
        write_all(STDERR_FILENO, "\n");
        _exit(2);
    }
    execvp(argv[0], argv.data());
    int err = errno;
    write_all(STDERR_FILENO, exec_prefix);
    write_all(STDERR_FILENO, std::strerror(err));
    write_all(STDERR_FILENO, "\n");
    _exit(2);
}

} // namespace

DiffProcess spawn_diff(const char* command, const char* args,
                       const char* left, const char* right) {
    // Everything the child needs is made before the fork, so the child only
    // makes system calls.
    std::vector<std::string> words = diff_argv(command, args, left, right);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string exec_prefix = progname + ": exec: " + words[0] + ": ";
    const std::string dup_prefix = progname + ": system call dup: ";
    const int named[2] = {descriptor_named(left), descriptor_named(right)};

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) system_call_failed("pipe");
    // No signal may come between the fork and the recording of the new
    // group: its handler would not know of the diff it has to end.
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    pid_t pid = fork();
    if (pid < 0) {
        int err = errno;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        close(fds[0]);
        close(fds[1]);
        errno = err;
        system_call_failed("fork");
    }
    if (pid == 0) run_diff_child(fds[1], argv, previous, exec_prefix, dup_prefix, named);
    // Both sides set the group, so that it exists whichever runs first.
    setpgid(pid, pid);
    note_running(pid);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    close(fds[1]);
    return DiffProcess{pid, fds[0]};
}

bool diff_has_ended(pid_t pid) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR) system_call_failed("wait");
    }
    return info.si_pid == pid;
}

DiffEnd wait_diff(pid_t pid) {
    // Forgotten before it is reaped: once reaped, its number may be reused.
    forget_running(pid);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) system_call_failed("wait");
    }
    DiffEnd end;
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    else end.exit_code = WEXITSTATUS(status);
    return end;
}

DiffEnd finish_diff(const DiffProcess& proc, const WaitingFn& waiting, int wake_fd) {
    close(proc.fd);
    // Diff normally ends right after its output does: look again after a
    // pause that starts tiny and grows to the waiting callback's period.
    using Clock = std::chrono::steady_clock;
    constexpr auto period = std::chrono::milliseconds(100);
    auto last_call = Clock::now();
    long pause_ns = 20000;
    const bool wakes = waiting && wake_fd >= 0;
    while (!diff_has_ended(proc.pid)) {
        // The wake descriptor rests for a moment after each call, so that
        // input the call left unread cannot keep this loop spinning.
        const auto rested = Clock::now() - last_call;
        const bool watch_wake = wakes && rested >= wake_gap;
        long sleep_ns = pause_ns;
        if (wakes && !watch_wake)
            sleep_ns = std::min<long>(pause_ns, std::chrono::nanoseconds(wake_gap - rested).count());
        timespec pause{0, sleep_ns};
        pollfd wake{wake_fd, POLLIN, 0};
        const bool woken = ppoll(&wake, watch_wake ? 1 : 0, &pause, nullptr) > 0;
        pause_ns = std::min(pause_ns * 2, 50000000L);
        if (woken || Clock::now() - last_call >= period) {
            last_call = Clock::now();
            if (waiting) waiting();
        }
    }
    // Diff is a zombie now, so the group's number is still its own.
    kill(-proc.pid, SIGKILL);
    return wait_diff(proc.pid);
}

void end_running_diff() {
    for (const std::atomic<pid_t>& slot : running_groups) {
        const pid_t group = slot.load();
        if (group > 0) kill(-group, SIGKILL);
    }
}

std::optional<std::string> read_command_output(const char* command) {
    std::FILE* pipe = popen(command, "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char block[5120];
    for (;;) {
        size_t got = std::fread(block, 1, sizeof block, pipe);
        output.append(block, got);
        if (got < sizeof block) break;
    }
    pclose(pipe);
    // Callers treat the result as a C string: it ends at the first NUL.
    size_t nul = output.find('\0');
    if (nul != std::string::npos) output.resize(nul);
    return output;
}
