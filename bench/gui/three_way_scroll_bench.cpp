// bench_three_way_scroll [ROUNDS]: a page step of the three-way window
// against one of the two-way window, on 1,000,000 lines. The window's panes
// are made at start-up, so each runs in a process of its own (on its own
// private Xvfb), started with the files on its command line: the two-way
// one on the generated pair, the three-way one on local (the pair's right
// file), base (its left file) and remote (another edit of the base). Each
// times page steps down and up from the middle of the comparison, from the
// key sent through the server (XTest) to the server having drawn it, and
// the rounds alternate between the two. Medians and their ratio are printed.
#include "app_shell.h"
#include "genpair.h"
#include "main_window.h"
#include "private_xvfb.h"
#include "session.h"
#include "startup.h"
#include "view.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void process_pending() {
    XSync(XtDisplay(toplevel), False);
    while (XtAppPending(app_context)) XtAppProcessEvent(app_context, XtIMAll);
}

// One key through the server; the seconds until the view moved and the
// server carried out the drawing that followed.
double timed_page_key(KeySym keysym) {
    Display* d = XtDisplay(toplevel);
    const KeyCode key = XKeysymToKeycode(d, keysym);
    const int before = main_view().position().top_row;
    const auto start = Clock::now();
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    XFlush(d);
    while (main_view().position().top_row == before) XtAppProcessEvent(app_context, XtIMAll);
    XSync(d, False);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    process_pending();
    return seconds;
}

// In a child process: starts the program on `files` and writes the times of
// `steps` page steps down and as many up to `out`.
[[noreturn]] void measure_in_child(const std::vector<std::string>& files, int steps, int out) {
    start_private_xvfb();
    setenv("XUSERFILESEARCHPATH", APP_DEFAULTS_DIR "/%N", 1);
    unsetenv("XENVIRONMENT");
    static std::vector<std::string> words;
    words = {"bench_three_way_scroll", "-geometry", "900x600+0+0"};
    words.insert(words.end(), files.begin(), files.end());
    static std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    start_up(static_cast<int>(words.size()), arguments.data());
    process_pending();
    if (session().diff->status != 1) {
        std::fprintf(stderr, "bench_three_way_scroll: the comparison failed\n");
        _exit(1);
    }
    Display* d = XtDisplay(toplevel);
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(d, XtWindow(main_widgets().left_text), DefaultRootWindow(d), 20, 20, &x, &y, &child);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    process_pending();
    main_view().scroll_to_row(session().diff->nrows / 2);
    process_pending();
    std::vector<double> times;
    for (KeySym key : {XK_Next, XK_Prior})
        for (int i = 0; i < steps; ++i) times.push_back(timed_page_key(key));
    const ssize_t size = static_cast<ssize_t>(times.size() * sizeof(double));
    _exit(write(out, times.data(), static_cast<size_t>(size)) == size ? 0 : 1);
}

std::vector<double> measure(const std::vector<std::string>& files, int steps) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(2);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        measure_in_child(files, steps, fds[1]);
    }
    close(fds[1]);
    std::vector<double> times(static_cast<size_t>(2 * steps));
    const ssize_t want = static_cast<ssize_t>(times.size() * sizeof(double));
    ssize_t got = 0;
    for (ssize_t n; got < want && (n = read(fds[0], reinterpret_cast<char*>(times.data()) + got,
                                            static_cast<size_t>(want - got))) > 0;)
        got += n;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != want || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_three_way_scroll: a measuring process failed\n");
        std::exit(2);
    }
    return times;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = private_temp_dir();
    const std::string base = dir + "/1M.base", local = dir + "/1M.local", remote = dir + "/1M.remote";
    generate_pair(1000000, base, local, 20240611);
    generate_edit(base, remote, 977, 'M');
    std::vector<double> two, three;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<double> a = measure({base, local}, 20);
        const std::vector<double> b = measure({local, base, remote}, 20);
        two.insert(two.end(), a.begin(), a.end());
        three.insert(three.end(), b.begin(), b.end());
    }
    const double two_step = median(two), three_step = median(three);
    std::printf("page step on 1,000,000 lines, %d rounds of 40 steps: two panes %.3f ms, three panes %.3f ms, "
                "ratio %.2f (target within 20%%: %s)\n",
                rounds, two_step * 1e3, three_step * 1e3, three_step / two_step,
                three_step <= 1.2 * two_step ? "met" : "NOT met");
    return 0;
}
