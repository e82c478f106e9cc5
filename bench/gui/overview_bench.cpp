// Overview and choosing benchmark: on a 10,000-line and a 1,000,000-line
// comparison, side by side in one run on a private Xvfb,
//   - a choice click: the first-button press sent through the server (XTest)
//     on a difference in the left pane, until the Block's side has changed
//     and the server has drawn the band in both panes and the new strip;
//   - the strip repaint alone (redraw_overview), the part of a click that
//     walks every Block;
//   - next-difference jumps from the top of the comparison to its end, per
//     jump, each until the server has drawn the panes at the new position.
//
//   bench_overview [ROUNDS]
#include "app_shell.h"
#include "main_window.h"
#include "resources.h"
#include "session.h"
#include "genpair.h"
#include "choosing.h"
#include "navigation.h"
#include "overview.h"
#include "startup.h"
#include "view_bench.h"
#include "view.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Display* display() { return XtDisplay(toplevel); }

// Waits until the server has carried out every request so far (XSync is a
// round trip and the server handles a client's requests in order), handles
// what that brought in (the side bars redraw their sliders after their new
// backgrounds), and waits for the server again.
void until_drawn() {
    process_pending();
    XSync(display(), False);
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / values.size();
}

void move_to_row(int row) {
    int slider = 1, page = 1;
    XtVaGetValues(main_widgets().sb, XmNsliderSize, &slider, XmNpageIncrement, &page, nullptr);
    XmScrollBarSetValues(main_widgets().sb, row, slider, 1, page, True);
    process_pending();
}

void point_at_left_pane(int y) {
    Window child;
    int x, root_y;
    XTranslateCoordinates(display(), XtWindow(main_widgets().left_text), DefaultRootWindow(display()), 40, y,
                          &x, &root_y, &child);
    XTestFakeMotionEvent(display(), -1, x, root_y, CurrentTime);
    process_pending();
}

struct Comparison {
    const char* label;
    BenchPair* pair;
    DiffInfo* diff;
    std::vector<Block*> differences;   // spread over the file, for the clicks
    std::vector<double> click, strip, jump;
    int jumps_per_pass = 0;
};

void show(Comparison& c) { lend_to_view(*c.pair); }

// One press on the difference at the top of the left pane, timed until its
// side has changed and everything it caused is on the screen.
double timed_click(Block* b) {
    Display* d = display();
    const Side before = b->selected;
    const auto start = Clock::now();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    while (b->selected == before) XtAppProcessEvent(app_context, XtIMAll);
    until_drawn();
    const double seconds = seconds_since(start);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    process_pending();
    return seconds;
}

void measure(Comparison& c, int clicks, bool record) {
    show(c);
    const int row_middle = main_view().line_height() / 2;
    point_at_left_pane(row_middle);
    for (int i = 0; i < clicks; ++i) {
        Block* b = c.differences[static_cast<size_t>(i) % c.differences.size()];
        move_to_row(b->firstrow);
        // Twice: chosen, then cleared again, so every round starts alike.
        for (int k = 0; k < 2; ++k) {
            const double seconds = timed_click(b);
            if (record) c.click.push_back(seconds);
        }
    }
    for (int i = 0; i < clicks; ++i) {
        const auto start = Clock::now();
        redraw_overview();
        until_drawn();
        if (record) c.strip.push_back(seconds_since(start));
    }
    // From the top to the end: every jump until the view no longer moves.
    move_to_row(0);
    int jumps = 0;
    for (;;) {
        const int before = main_view().position().top_row;
        const auto start = Clock::now();
        next_difference(nullptr);
        until_drawn();
        const double seconds = seconds_since(start);
        if (main_view().position().top_row == before) break;
        ++jumps;
        if (record) c.jump.push_back(seconds);
    }
    c.jumps_per_pass = jumps;
}

// Every n-th difference, for clicks spread over the whole file.
std::vector<Block*> spread_differences(DiffInfo* diff, int wanted) {
    std::vector<Block*> all;
    for (Block* b = diff->first; b; b = b->next)
        if (b->left.kind != SAME && b->firstrow + 100 < diff->nrows) all.push_back(b);
    std::vector<Block*> chosen;
    const size_t step = std::max<size_t>(1, all.size() / static_cast<size_t>(wanted));
    for (size_t i = step / 2; i < all.size() && chosen.size() < static_cast<size_t>(wanted);
         i += step)
        chosen.push_back(all[i]);
    return chosen;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int clicks = 20;

    std::vector<BenchPair> pairs = start_with_bench_pairs("bench_overview");

    std::vector<Comparison> comparisons;
    for (BenchPair& pair : pairs) {
        Comparison c{pair.label.c_str(), &pair, pair.diff, spread_differences(pair.diff, clicks), {}, {}, {}, 0};
        if (c.differences.empty()) {
            std::fprintf(stderr, "bench_overview: no differences in the %s pair\n",
                         pair.label.c_str());
            return 1;
        }
        comparisons.push_back(c);
    }

    for (Comparison& c : comparisons) measure(c, 3, false);   // warm-up
    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < comparisons.size(); ++k)
            measure(comparisons[(k + round) % comparisons.size()], clicks, true);

    Dimension width = 0, height = 0, strip_height = 0;
    XtVaGetValues(main_widgets().left_text, XmNwidth, &width, XmNheight, &height, nullptr);
    XtVaGetValues(main_widgets().dam, XmNheight, &strip_height, nullptr);
    std::printf("\n%d rounds: %d clicks (choose and clear) per comparison, %d strip repaints, "
                "next-difference from top to end with %d context lines; pane %dx%d, strip %d "
                "pixels high\n",
                rounds, 2 * clicks, clicks, app_resources.lines_of_context, width, height, strip_height);
    std::printf("%-6s %9s %9s %14s %14s %14s %14s %10s\n", "pair", "rows", "Blocks",
                "choice click", "strip repaint", "jump median", "jump mean", "jumps/pass");
    for (const Comparison& c : comparisons) {
        int blocks = 0;
        for (Block* b = c.diff->first; b; b = b->next) ++blocks;
        std::printf("%-6s %9d %9d %14s %14s %14s %14s %10d\n", c.label, c.diff->nrows, blocks,
                    as_milliseconds(median(c.click)).c_str(), as_milliseconds(median(c.strip)).c_str(),
                    as_milliseconds(median(c.jump)).c_str(), as_milliseconds(mean(c.jump)).c_str(),
                    c.jumps_per_pass);
    }
    const Comparison& small = comparisons[0];
    const Comparison& large = comparisons[1];
    std::printf("\nratio 1M/10k (medians): choice click %.2f, strip repaint %.2f, "
                "next-difference jump %.2f\n",
                median(large.click) / median(small.click),
                median(large.strip) / median(small.strip),
                median(large.jump) / median(small.jump));

    return_to_placeholder();
    return 0;
}
