// Scrolling benchmark: the cost of moving the panes on a 10,000-line and a
// 1,000,000-line comparison, measured side by side in one run on a private
// Xvfb, from the key event sent through the server (XTest) to the server
// having drawn the result.
//
//   bench_scroll [ROUNDS [OPTION...]]
//   bench_scroll --fonts [ROUNDS]
//
// OPTIONs go to the program (-u8, -fa NAME, -fs SIZE, -xrm ...); with any of
// them, or with --utf8-pair (not passed on), one line in ten of the pairs
// has multi-byte UTF-8 characters. --fonts runs the program's drawing paths
// one after the other on that pair (the core font byte for byte, -u8, an Xft
// face without and with -u8) and compares their page steps.
//
// Both comparisons are built once and swapped in turn, so every round
// measures both under the same conditions. Besides times it prints how many
// pane rows each kind of step repaints, to show that a one-row step draws one
// row band and that a page step costs the same whatever the file's length.
// The 1,000,000-line comparison is measured a second time with the changes
// within lines marked (Options → Highlight Changes Within Lines), once with
// the marks kept as the program keeps them and once forgetting them before
// every step, so that every drawn row pays for its pairing and comparison.
// So is a comparison of 320 changed lines of 100,000 bytes over a small
// alphabet ("100K"), plain and marked, three steps each way.
#include "app_shell.h"
#include "main_window.h"
#include "resources.h"
#include "session.h"
#include "genpair.h"
#include "long_lines.h"
#include "inline_marks.h"
#include "startup.h"
#include "view_bench.h"
#include "view.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Display* display() { return XtDisplay(toplevel); }


struct Step {
    const char* name;
    KeySym key;
    bool ctrl;
};

// Requests sent during the latest timed key, the key itself and the final
// round trip included.
unsigned long last_requests = 0;

// Sends one key through the server with the pointer over the left pane and
// returns the seconds until the view has moved and the server has carried
// out every drawing request that followed (XSync is a round trip, and the
// server handles a client's requests in order).
double timed_key(const Step& step) {
    Display* d = display();
    KeyCode control = XKeysymToKeycode(d, XK_Control_L);
    KeyCode key = XKeysymToKeycode(d, step.key);
    const ViewPosition before = main_view().position();
    const unsigned long first_request = NextRequest(d);
    auto start = Clock::now();
    if (step.ctrl) XTestFakeKeyEvent(d, control, True, CurrentTime);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    if (step.ctrl) XTestFakeKeyEvent(d, control, False, CurrentTime);
    XFlush(d);
    for (;;) {
        XtAppProcessEvent(app_context, XtIMAll);
        if (main_view().position().top_row != before.top_row || main_view().position().h_offset != before.h_offset) break;
    }
    XSync(d, False);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    last_requests = NextRequest(d) - first_request;
    process_pending();   // the key release and anything else, outside the timing
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// How a comparison is drawn while it is measured.
enum class Marks { off, kept, cold };

struct Comparison {
    const char* label;
    BenchPair* pair;
    DiffInfo* diff;
    Marks marks;
    std::vector<double> page, row, end;
    long long page_pixels = 0, row_pixels = 0;
    unsigned long page_requests = 0;
    int page_steps = 0, row_steps = 0;
    int steps = 20;     // most page and row steps each way
};

// How many lines of the differences with lines on both sides carry marks:
// what the marked runs have to draw besides the plain ones.
void print_marked_lines(const DiffInfo& diff) {
    long long lines = 0, marked = 0;
    for (const Block* b = diff.first; b; b = b->next) {
        if (b->left.kind != DIFF || b->right.kind != DIFF) continue;
        const InlineChanges changes = compute_inline_changes(*b);
        for (Side side : {LEFT, RIGHT})
            for (const LineRanges& ranges : changes.ranges[side]) {
                ++lines;
                marked += !ranges.empty();
            }
    }
    std::printf("1M: %lld lines in differences with lines on both sides, %lld of them with "
                "changes within them marked\n",
                lines, marked);
}

void show(Comparison& c) {
    show_inline_marks(c.marks != Marks::off);
    lend_to_view(*c.pair);
}

void move_to_row(int row) {
    int slider = 1, page = 1;
    XtVaGetValues(main_widgets().sb, XmNsliderSize, &slider, XmNpageIncrement, &page, nullptr);
    XmScrollBarSetValues(main_widgets().sb, row, slider, 1, page, True);
    process_pending();
}

void point_at_left_pane() {
    Window child;
    int x, y;
    XTranslateCoordinates(display(), XtWindow(main_widgets().left_text), DefaultRootWindow(display()), 20, 20,
                          &x, &y, &child);
    XTestFakeMotionEvent(display(), -1, x, y, CurrentTime);
    process_pending();
}

const Step page_down{"PageDown", XK_Next, false}, page_up{"PageUp", XK_Prior, false},
    row_down{"Down", XK_Down, false}, row_up{"Up", XK_Up, false},
    to_end{"Ctrl+End", XK_End, true};

// Starts in the middle of the comparison, so that none of the steps is
// refused at either end (timed_key waits for the view to move).
void measure(Comparison& c, int steps, bool record) {
    steps = std::min(steps, c.steps);
    show(c);
    const int middle = c.diff->nrows / 2;
    move_to_row(middle);
    struct Run {
        const Step& step;
        std::vector<double>& times;
        long long* pixels;
        int* count;
        unsigned long* requests;
    } runs[] = {{page_down, c.page, &c.page_pixels, &c.page_steps, &c.page_requests},
                {page_up, c.page, &c.page_pixels, &c.page_steps, &c.page_requests},
                {row_down, c.row, &c.row_pixels, &c.row_steps, nullptr},
                {row_up, c.row, &c.row_pixels, &c.row_steps, nullptr}};
    for (const Run& run : runs)
        for (int i = 0; i < steps; ++i) {
            if (c.marks == Marks::cold) inline_marks_follow_comparison();
            const long long drawn_before = main_view().pixels_drawn();
            double seconds = timed_key(run.step);
            if (!record) continue;
            run.times.push_back(seconds);
            *run.pixels += main_view().pixels_drawn() - drawn_before;
            *run.count += 1;
            if (run.requests) *run.requests += last_requests;
        }
    for (int i = 0; i < 3; ++i) {
        move_to_row(middle);
        if (c.marks == Marks::cold) inline_marks_follow_comparison();
        double seconds = timed_key(to_end);
        if (record) c.end.push_back(seconds);
    }
}

// A comparison that is one difference of `rows` lines of 100,000 bytes on
// each side (add_long_lines).
std::unique_ptr<DiffInfo> long_lines_comparison(int rows) {
    auto info = std::make_unique<DiffInfo>();
    Block& b = add_long_lines(*info, rows);
    info->status = 1;
    info->nrows = info->llines = info->rlines = rows;
    info->maxcols = b.left.tlen.front();
    info->longline = b.left.dtext.front();
    info->first = info->last = &b;
    return info;
}

}  // namespace

// Runs this benchmark once per drawing path, each in its own process (the
// path is chosen at start-up), and compares their page steps on the
// 1,000,000-line comparison.
int compare_fonts(const char* self, int rounds) {
    struct Path {
        const char* label;
        const char* options;
    } paths[] = {
        {"core font, bytes", "--utf8-pair"},
        {"core font, -u8", "-u8"},
        {"Xft face", "-fa 'DejaVu Sans Mono' -fs 9"},
        {"Xft face, -u8", "-u8 -fa 'DejaVu Sans Mono' -fs 9"},
    };
    double base = 0;
    std::printf("%-18s %16s %22s %18s %10s\n", "path (1M lines)", "page step",
                "rows drawn/page step", "requests/page step", "vs bytes");
    for (const Path& path : paths) {
        const std::string command =
            std::string("'") + self + "' " + std::to_string(rounds) + " " + path.options;
        FILE* child = popen(command.c_str(), "r");
        if (!child) return 1;
        double seconds = 0, rows = 0, requests = 0;
        char line[512];
        while (std::fgets(line, sizeof line, child))
            std::sscanf(line, "summary 1M page step %lf s, %lf rows, %lf requests", &seconds, &rows,
                        &requests);
        if (pclose(child) != 0 || seconds <= 0) {
            std::fprintf(stderr, "bench_scroll: the run with %s failed\n", path.options);
            return 1;
        }
        if (base == 0) base = seconds;
        std::printf("%-18s %16s %22.2f %18.1f %10.2f\n", path.label,
                    as_milliseconds(seconds).c_str(), rows, requests, seconds / base);
        std::fflush(stdout);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--fonts") == 0)
        return compare_fonts(argv[0], argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int steps = 20;
    std::vector<std::string> options;
    int utf8_percent = 0;
    for (int i = 2; i < argc; ++i) {
        utf8_percent = 10;
        if (std::strcmp(argv[i], "--utf8-pair") != 0) options.push_back(argv[i]);
    }

    std::vector<BenchPair> pairs = start_with_bench_pairs("bench_scroll", options, utf8_percent);
    // A page step takes 39 rows: three each way from the middle of 320.
    pairs.push_back(BenchPair{"100K", long_lines_comparison(320), nullptr});
    pairs.back().diff = pairs.back().owned.get();

    std::vector<Comparison> comparisons;
    for (BenchPair& pair : {std::ref(pairs[0]), std::ref(pairs[1])})
        comparisons.push_back(Comparison{pair.label.c_str(), &pair, pair.diff, Marks::off, {}, {}, {}});
    BenchPair& large_pair = pairs[1];
    comparisons.push_back(Comparison{"1M+in", &large_pair, large_pair.diff, Marks::kept, {}, {}, {}});
    comparisons.push_back(Comparison{"1M+in0", &large_pair, large_pair.diff, Marks::cold, {}, {}, {}});
    BenchPair& long_pair = pairs[2];
    for (Marks marks : {Marks::off, Marks::kept, Marks::cold}) {
        comparisons.push_back(Comparison{marks == Marks::off ? "100K" : marks == Marks::kept ? "100K+in" : "100K+in0",
                                         &long_pair, long_pair.diff, marks, {}, {}, {}});
        comparisons.back().steps = 3;
    }
    print_marked_lines(*large_pair.diff);
    point_at_left_pane();

    for (Comparison& c : comparisons) measure(c, 3, false);   // warm-up
    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < comparisons.size(); ++k)
            measure(comparisons[(k + round) % comparisons.size()], steps, true);

    Dimension width = 0, height = 0;
    XtVaGetValues(main_widgets().left_text, XmNwidth, &width, XmNheight, &height, nullptr);
    const int visible_rows = height / main_view().line_height();
    std::printf("\n%d rounds of %d page steps down and up, %d row steps down and up, 3 jumps to "
                "the end; pane %dx%d pixels, %d rows\n",
                rounds, steps, steps, width, height, visible_rows);
    std::printf("%-6s %10s %16s %16s %16s %22s %22s\n", "pair", "rows", "page step", "row step",
                "Ctrl+End", "rows drawn/page step", "rows drawn/row step");
    const double row_pixels = 2.0 * width * main_view().line_height();   // one row band in both panes
    for (const Comparison& c : comparisons)
        std::printf("%-6s %10d %16s %16s %16s %22.2f %22.2f\n", c.label, c.diff->nrows,
                    as_milliseconds(median(c.page)).c_str(), as_milliseconds(median(c.row)).c_str(),
                    as_milliseconds(median(c.end)).c_str(),
                    c.page_pixels / row_pixels / std::max(1, c.page_steps),
                    c.row_pixels / row_pixels / std::max(1, c.row_steps));
    const Comparison& small = comparisons[0];
    const Comparison& large = comparisons[1];
    std::printf("\nratio 1M/10k (medians): page step %.2f, row step %.2f, Ctrl+End %.2f\n",
                median(large.page) / median(small.page), median(large.row) / median(small.row),
                median(large.end) / median(small.end));
    std::printf("summary 1M page step %.9f s, %.2f rows, %.1f requests\n", median(large.page),
                large.page_pixels / row_pixels / std::max(1, large.page_steps),
                static_cast<double>(large.page_requests) / std::max(1, large.page_steps));
    for (size_t k : {size_t{2}, size_t{3}, size_t{5}, size_t{6}}) {
        const Comparison& marked = comparisons[k];
        const Comparison& plain = k < 5 ? large : comparisons[4];
        std::printf("ratio %s/%s, changes within lines %s (medians): page step %.2f, row step %.2f, "
                    "Ctrl+End %.2f\n",
                    marked.label, plain.label, marked.marks == Marks::kept ? "marked" : "marked, nothing kept",
                    median(marked.page) / median(plain.page), median(marked.row) / median(plain.row),
                    median(marked.end) / median(plain.end));
    }

    return_to_placeholder();
    return 0;
}
