/*
 * Writes two generated file pairs, starts the program on a private X server, then diffs each pair
 * so that benchmarks can put either result into the running view. start_with_bench_pairs comes
 * first, because the lending functions need its set-up and its pairs. Showing a pair swaps
 * ownership between it and the view, and lent_from records which pair must be swapped back.
 */
#include "view_bench.h"

#include "app_shell.h"
#include "main_window.h"
#include "resources.h"
#include "session.h"
#include "genpair.h"
#include "startup.h"
#include "private_xvfb.h"
#include "build.h"
#include "view.h"

#include <cstdio>
#include <cstdlib>

void process_pending() {
    // XSync comes first so that events caused by earlier requests are already queued when the loop
    // looks; False keeps them in the queue.
    XSync(XtDisplay(toplevel), False);
    while (XtAppPending(app_context)) XtAppProcessEvent(app_context, XtIMAll);
}

std::string as_milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    return text;
}

std::vector<BenchPair> start_with_bench_pairs(const char* program,
                                              const std::vector<std::string>& options,
                                              int utf8_percent) {
    const std::string dir = private_temp_dir();
    struct Size {
        const char* label;
        long long lines;
    } sizes[] = {{"10k", 10000}, {"1M", 1000000}};
    std::vector<std::string> paths;
    for (const Size& size : sizes) {
        std::string left = dir + "/" + size.label + ".left";
        std::string right = dir + "/" + size.label + ".right";
        PairStats stats = generate_pair(size.lines, left, right, 20240611, utf8_percent);
        std::printf("generated %s: %lld and %lld lines, %lld hunks, %lld changed lines\n",
                    size.label, stats.left_lines, stats.right_lines, stats.hunks,
                    stats.changed_lines);
        paths.push_back(left);
        paths.push_back(right);
    }

    start_private_xvfb();
    // The environment is settled before start_up, since Xt consults it while loading resources; a
    // caller's XENVIRONMENT file could otherwise change what is measured.
    setenv("XUSERFILESEARCHPATH", APP_DEFAULTS_DIR "/%N", 1);
    // Byte mode unless the options ask for UTF-8: utf8: auto would follow
    // the caller's locale.
    setenv("LC_ALL", "C", 1);
    unsetenv("XENVIRONMENT");
    // The toolkit keeps the argument vector for the whole run.
    static std::vector<std::string> words;
    words.assign(1, program);
    words.insert(words.end(), options.begin(), options.end());
    static std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    start_up(static_cast<int>(words.size()), arguments.data());
    process_pending();

    std::vector<BenchPair> pairs;
    for (size_t i = 0; i < 2; ++i) {
        std::unique_ptr<DiffInfo> diff = build_diff_info(app_resources.diff_command, app_resources.diff_args, paths[2 * i].c_str(),
                                                         paths[2 * i + 1].c_str(), {}, {},
                                                         BuildOptions{app_resources.utf8 != False});
        if (diff->status != 1) {
            std::fprintf(stderr, "%s: diff failed on the %s pair\n", program, sizes[i].label);
            std::exit(1);
        }
        // Taken before the move empties diff, so that the pair can still reach its comparison
        // while owned is swapped away.
        DiffInfo* shown = diff.get();
        pairs.push_back({sizes[i].label, std::move(diff), shown});
    }
    return pairs;
}

namespace {
// Points at the caller's BenchPair, which must stay at its address while lent; null means no pair
// is lent.
BenchPair* lent_from = nullptr;
}

void lend_to_view(BenchPair& pair) {
    // The old pair is swapped back first; otherwise its comparison would end up in the new pair's
    // owned.
    if (lent_from) swap_comparison(lent_from->owned);
    swap_comparison(pair.owned);
    lent_from = &pair;
    comparison_changed();
    process_pending();
}

void return_to_placeholder() {
    if (lent_from) swap_comparison(lent_from->owned);
    lent_from = nullptr;
    comparison_changed();
}
