// bench_startup [ROUNDS]: how long after diff alone would have finished the
// program shows the 1,000,000-line comparison. Each round times `diff` alone
// on the pair, then starts the built program on a private Xvfb and waits
// until its main window is mapped and the first row of the left pane is
// painted in a comparison colour. Medians are printed side by side.
//
// Then the same for a three-way merge of 1,000,000 lines (the pair's left
// file as base, its right file as local, another edit of the base as
// remote): the window against the two diff runs alone, one after the other
// (base against local, base against remote), and the program's own peak
// memory (VmHWM) against 1.5 x the three files' size + 48 bytes a row.
#include "genpair.h"
#include "private_xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

pid_t spawn(const std::vector<std::string>& args, bool quiet) {
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        if (quiet) dup2(devnull, 2);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

double time_diff_alone(const std::string& left, const std::string& right) {
    Clock::time_point start = Clock::now();
    pid_t pid = spawn({"diff", left, right}, true);
    waitpid(pid, nullptr, 0);
    return seconds_since(start);
}

std::string title_of(Display* display, Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name) title = name;
    if (name) XFree(name);
    return title;
}

Window find_main_window(Display* display) {
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable && title_of(display, children[i]).rfind("Parlox", 0) == 0)
                found = children[i];
        }
        if (children) XFree(children);
    }
    return found;
}

unsigned long named_pixel(Display* display, const char* name) {
    XColor screen, exact;
    XAllocNamedColor(display, DefaultColormap(display, DefaultScreen(display)), name, &screen,
                     &exact);
    return screen.pixel;
}

// The peak resident memory of a process in kB (VmHWM), 0 when unknown.
long peak_kb(pid_t pid) {
    FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

// Starts the program on `files` and returns the time until its comparison
// is painted; `peak` gets its peak memory then, in kB.
double time_to_first_picture(Display* display, const std::vector<std::string>& files, long* peak = nullptr) {
    const unsigned long same = named_pixel(display, "grey");
    const unsigned long differ = named_pixel(display, "yellow");
    Clock::time_point start = Clock::now();
    std::vector<std::string> args{PARLOX_BINARY, "-geometry", "900x600+0+0"};
    args.insert(args.end(), files.begin(), files.end());
    pid_t pid = spawn(args, true);
    double shown = -1;
    while (shown < 0 && seconds_since(start) < 60) {
        if (Window main = find_main_window(display)) {
            // The left pane's first row lies below the menu bar and the file-name
            // header; sample a column of pixels there for a comparison colour.
            XImage* image = XGetImage(display, main, 10, 40, 1, 60, AllPlanes, ZPixmap);
            if (image) {
                for (int y = 0; y < 60 && shown < 0; ++y) {
                    unsigned long pixel = XGetPixel(image, 0, y);
                    if (pixel == same || pixel == differ) shown = seconds_since(start);
                }
                XDestroyImage(image);
            }
        }
        if (shown < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (peak) *peak = peak_kb(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string dir = private_temp_dir();
    const std::string left = dir + "/1M.left", right = dir + "/1M.right";
    PairStats stats = generate_pair(1000000, left, right);
    std::printf("generated 1M: %lld and %lld lines, %lld hunks\n", stats.left_lines,
                stats.right_lines, stats.hunks);

    start_private_xvfb();
    setenv("XUSERFILESEARCHPATH", APP_DEFAULTS_DIR "/%N", 1);
    // Byte mode unless the options ask for UTF-8: utf8: auto would follow
    // the caller's locale.
    setenv("LC_ALL", "C", 1);
    unsetenv("XENVIRONMENT");
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup: cannot open the private display\n");
        return 1;
    }

    std::vector<double> diff_times, show_times, lags;
    for (int round = 0; round < rounds; ++round) {
        double diff_alone = time_diff_alone(left, right);
        double shown = time_to_first_picture(display, {left, right});
        if (shown < 0) {
            std::fprintf(stderr, "bench_startup: the window never showed the comparison\n");
            return 1;
        }
        diff_times.push_back(diff_alone);
        show_times.push_back(shown);
        lags.push_back(shown - diff_alone);
    }
    const double lag = median(lags);
    std::printf("%d rounds, diff alone and the program alternating\n", rounds);
    std::printf("diff alone %.3f s, window showing the comparison %.3f s, later by %.3f s\n",
                median(diff_times), median(show_times), lag);
    std::printf("target: at most 0.5 s after diff alone: %s\n", lag <= 0.5 ? "met" : "NOT met");

    // Three-way: the pair's left file is the base, its right file local.
    const std::string remote = dir + "/1M.remote";
    PairStats remote_stats = generate_edit(left, remote, 977, 'M');
    std::printf("three-way: remote %lld hunks\n", remote_stats.hunks);
    std::vector<double> two_diffs, three_shown, ratios;
    long peak = 0;
    for (int round = 0; round < rounds; ++round) {
        const double diffs = time_diff_alone(left, right) + time_diff_alone(left, remote);
        long round_peak = 0;
        const double shown = time_to_first_picture(display, {right, left, remote}, &round_peak);
        if (shown < 0) {
            std::fprintf(stderr, "bench_startup: the three-way window never showed the comparison\n");
            return 1;
        }
        two_diffs.push_back(diffs);
        three_shown.push_back(shown);
        ratios.push_back(shown / diffs);
        peak = std::max(peak, round_peak);
    }
    const double ratio = median(ratios);
    std::printf("two diffs alone %.3f s, three-way window showing %.3f s, ratio %.2f\n", median(two_diffs),
                median(three_shown), ratio);
    std::printf("target: at most 1.25 times the two diffs: %s\n", ratio <= 1.25 ? "met" : "NOT met");
    struct stat st;
    long long bytes = 0;
    for (const std::string& f : {left, right, remote})
        if (stat(f.c_str(), &st) == 0) bytes += st.st_size;
    // The rows are at least the base's lines: counting only those keeps the
    // budget on the strict side.
    const long long rows = stats.left_lines;
    const double budget_mb = (1.5 * static_cast<double>(bytes) + 48.0 * static_cast<double>(rows)) / (1024.0 * 1024.0);
    std::printf("three-way window's peak memory %.1f MB, budget %.1f MB (1.5 x %.1f MB + 48 bytes x %lld rows): %s\n",
                peak / 1024.0, budget_mb, bytes / (1024.0 * 1024.0), rows, peak / 1024.0 <= budget_mb ? "within" : "OVER");
    XCloseDisplay(display);
    return 0;
}
