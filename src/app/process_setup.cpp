// The process's set-up and cleanup.
#include "process_setup.h"

#include "diff_process.h"
#include "fatal.h"
#include "paths.h"
#include "stdin_copy.h"
#include "temp_files.h"
#include "xheaders.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <vector>

namespace {

// Runs in a signal handler: only async-signal-safe calls. The handler is
// installed to run once (SA_RESETHAND), so the signal raised again, or the
// fault repeated, ends the program as it would have without it.
extern "C" void remove_temp_files_and_die(int sig) {
    int saved_errno = errno;
    end_running_diff();
    remove_temp_files();
    raise(sig);
    errno = saved_errno;
}

// Every signal whose default action ends the program.
std::vector<int> fatal_signals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                SIGALRM, SIGTERM, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
                                SIGPOLL, SIGSYS};
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    return signals;
}

// Temporary files and the running diff go with the program on every fatal
// signal. A signal the program was started with ignored (nohup, a background
// job of a script) stays ignored.
void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = remove_temp_files_and_die;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int sig : fatal_signals()) {
        struct sigaction previous;
        if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
}

// A program started with one of the standard descriptors closed would hand
// that number to the first file it opens: the X connection would become
// "standard input" or receive the toolkit's warnings. They are opened on
// /dev/null instead, before anything else is opened.
void open_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) std::exit(2);     // no standard error to say why
    }
}

// The X server went away (or closed the connection): nothing can be shown
// any more, and the files were not compared to the user's end.
int x_io_error_handler(Display*) {
    end_running_diff();
    remove_temp_files();
    std::fprintf(stderr, "%s: lost the connection to the X server\n", progname.c_str());
    std::exit(2);
}

// The folder for the copy of standard input.
std::string temp_folder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

}  // namespace

// What the process needs before anything else runs: the standard
// descriptors, the default child-signal action and the out-of-memory exit.
void prepare_process(const char* argv0) {
    open_standard_descriptors();
    // Ignored, it would make the system reap diff before the program can
    // wait for it; a parent that ignores it passes that on.
    std::signal(SIGCHLD, SIG_DFL);
    install_out_of_memory_handler();
    progname = program_basename(argv0 ? argv0 : "parlox");
}

// However the program ends, its temporary files and a running diff go with it.
void arrange_cleanup() {
    std::atexit(remove_temp_files);
    std::atexit(end_running_diff);
    install_signal_handlers();
    XSetIOErrorHandler(x_io_error_handler);
}

std::string copy_standard_input() {
    StdinCopy copy;
    std::string copy_name;
    if (!copy_stdin(stdin, temp_folder(), copy, copy_name)) {
        std::fprintf(stderr, "Error copying stdin to temp file \"%s\"\n", copy_name.c_str());
        std::exit(2);
    }
    return copy.path;
}
