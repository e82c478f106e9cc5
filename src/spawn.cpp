// Running the diff program and shell commands as child processes.
#include "spawn.h"

#include "misc.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// "<progname>: system call <call>: <error>", then exit status 2.
[[noreturn]] void system_call_failed(const char* call) {
    // Saved first, since fprintf may itself change errno.
    int err = errno;
    std::fprintf(stderr, "%s: system call %s: %s\n", progname.c_str(), call, std::strerror(err));
    std::exit(2);
}

// Writes all of `text` to `fd`; used in the child, where stdio must not be.
void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        // A write cut short by a signal is retried. Any other error drops the rest of the text.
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
    // dup2 already clears close-on-exec on a new copy. The explicit clear matters when the pipe's
    // write end already has the target's number, because then no dup2 runs and exec would close
    // it.
    return fcntl(target, F_SETFD, 0) == 0;
}

// Keeps a file name from being read as an option: "-x" becomes "./-x". Null becomes an empty
// string.
std::string dash_safe(const char* name) {
    std::string s = name ? name : "";
    if (!s.empty() && s[0] == '-') s.insert(0, "./");
    return s;
}

} // namespace

// Splits on blanks and tabs only, so quotes and backslashes are ordinary characters: " -u  -w "
// gives "-u" and "-w".
std::vector<std::string> split_diff_args(std::string_view args) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < args.size()) {
        while (i < args.size() && (args[i] == ' ' || args[i] == '\t')) ++i;
        size_t start = i;
        while (i < args.size() && args[i] != ' ' && args[i] != '\t') ++i;
        // After trailing blanks start equals i, and no empty word is added.
        if (i > start) words.emplace_back(args.substr(start, i - start));
    }
    return words;
}

std::vector<std::string> diff_argv(const char* command, const char* args,
                                   const char* left, const char* right) {
    std::vector<std::string> argv;
    // Added even when empty, so spawn_diff can rely on words[0].
    argv.emplace_back(command ? command : "");
    for (std::string& word : split_diff_args(args ? args : "")) argv.push_back(std::move(word));
    argv.push_back(dash_safe(left));
    argv.push_back(dash_safe(right));
    return argv;
}

DiffProcess spawn_diff(const char* command, const char* args,
                       const char* left, const char* right) {
    // Everything the child needs is made before the fork, so the child only
    // makes system calls.
    std::vector<std::string> words = diff_argv(command, args, left, right);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // These pointers refer into words, which must stay unchanged until the exec.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string exec_prefix = progname + ": exec: " + words[0] + ": ";
    const std::string dup_prefix = progname + ": system call dup: ";

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) system_call_failed("pipe");
    pid_t pid = fork();
    if (pid < 0) {
        // close may overwrite the error from fork.
        int err = errno;
        close(fds[0]);
        close(fds[1]);
        errno = err;
        system_call_failed("fork");
    }
    if (pid == 0) {
        // Both streams share one pipe, so the program's error messages reach the reader along with
        // its output.
        if (!redirect(fds[1], STDOUT_FILENO) || !redirect(fds[1], STDERR_FILENO)) {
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
        // _exit skips the stdio flush, which would otherwise write out the parent's buffered
        // output a second time.
        _exit(2);
    }
    // While the parent held this end open, the reader would never see end of file.
    close(fds[1]);
    // The caller now owns the descriptor and the child. Read to the end before calling wait_diff,
    // since a child blocked on a full pipe never exits.
    return DiffProcess{pid, fds[0]};
}

int wait_diff(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) system_call_failed("wait");
    }
    // A child killed by a signal counts as status 2, like a failed exec.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

std::optional<std::string> read_command_output(const char* command) {
    std::FILE* pipe = popen(command, "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char block[5120];
    for (;;) {
        size_t got = std::fread(block, 1, sizeof block, pipe);
        output.append(block, got);
        // A short read means end of file or an error. Output of exactly 5120 bytes takes a second
        // read, which returns 0.
        if (got < sizeof block) break;
    }
    pclose(pipe);
    // Callers treat the result as a C string: it ends at the first NUL.
    size_t nul = output.find('\0');
    if (nul != std::string::npos) output.resize(nul);
    return output;
}
