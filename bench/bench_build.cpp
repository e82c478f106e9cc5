// Benchmark of building a comparison: build_diff_info against diff alone on
// the same generated pair, side by side in one run, alternating, so that the
// ratios hold on a noisy machine.
//
//   bench_build [REPETITIONS]
//
// For 10,000 (a sanity line), 100,000 and 1,000,000 lines it prints the
// median times, the ratio build / diff, the build's peak memory and its
// budget (1.5 x the left file's size + 32 bytes per line), and how time and
// memory grow from 100,000 to 1,000,000 lines. A last run builds with UTF-8
// display forms on a 1,000,000-line pair where about one line in ten holds
// multi-byte characters, against diff alone on that pair.
//
// diff itself does not grow linearly (its time grows more than tenfold from
// 100,000 to 1,000,000 lines), so the build's own share is measured too: the
// same build with diff replaced by a script that replays diff's saved output,
// less the time of that script alone ("own s"). Its growth is the engine's.
//
// Peak memory is measured, not counted: every build runs in a forked child,
// which reads its own ru_maxrss before and after the build; the difference is
// the resident memory the build added at its highest point (text, arrays,
// buffers, allocator slack). diff's own memory is not part of it.
#include "diff_timing.h"
#include "genpair.h"
#include "build.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using diff_timing::now;

[[noreturn]] void die(const char* what) { diff_timing::die("bench_build", what); }


struct BuildRun {
    double seconds = 0;
    long baseline_kb = 0;
    long peak_kb = 0;
    long long arena_bytes = 0;
    int nrows = 0;
    int status = 0;
};

BuildRun time_build(const std::string& left, const std::string& right,
                    const std::string& command = "diff", const std::string& args = "", bool utf8 = false) {
    int fds[2];
    if (pipe(fds) != 0) die("pipe");
    pid_t pid = fork();
    if (pid < 0) die("fork");
    if (pid == 0) {
        close(fds[0]);
        BuildRun run;
        rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        run.baseline_kb = usage.ru_maxrss;
        double start = now();
        BuildOptions options;
        options.utf8 = utf8;
        std::unique_ptr<DiffInfo> info =
            build_diff_info(command.c_str(), args.c_str(), left.c_str(), right.c_str(), {}, {}, options);
        run.seconds = now() - start;
        getrusage(RUSAGE_SELF, &usage);
        run.peak_kb = usage.ru_maxrss;
        run.arena_bytes = static_cast<long long>(info->text.bytes_held());
        run.nrows = info->nrows;
        run.status = info->status;
        ssize_t ignored = write(fds[1], &run, sizeof run);
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    BuildRun run;
    if (read(fds[0], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) {
        std::fprintf(stderr, "bench_build: the build child reported nothing\n");
        std::exit(2);
    }
    close(fds[0]);
    int status;
    waitpid(pid, &status, 0);
    if (run.status > 1) {
        std::fprintf(stderr, "bench_build: the build failed with status %d\n", run.status);
        std::exit(2);
    }
    return run;
}

// Saves diff's output for the pair, and writes the script that replays it.
void prepare_replay(const std::string& dir, const std::string& left, const std::string& right,
                    const std::string& output, std::string& script) {
    std::string command = "diff '" + left + "' '" + right + "' > '" + output + "'";
    int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        std::fprintf(stderr, "bench_build: %s failed\n", command.c_str());
        std::exit(2);
    }
    script = dir + "/replay-diff";
    std::FILE* f = std::fopen(script.c_str(), "w");
    if (!f) die(script.c_str());
    std::fputs("#!/bin/sh\n# Prints the saved output of diff named by its first argument.\nexec cat \"$1\"\n", f);
    std::fclose(f);
    chmod(script.c_str(), 0755);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Result {
    long long lines = 0;
    PairStats pair;
    double diff_s = 0;
    double build_s = 0;
    double own_s = 0;       // the build with diff's output replayed
    double ratio = 0;       // median of the per-repetition ratios
    double peak_mb = 0;     // median of the builds' peak growth
    double budget_mb = 0;
    double arena_mb = 0;
    int nrows = 0;
};

// `utf8`: the pair mixes in multi-byte UTF-8 characters and the build makes
// UTF-8 display forms.
Result measure(const std::string& dir, long long lines, int repetitions, bool utf8 = false) {
    Result r;
    r.lines = lines;
    std::string left = dir + "/left-" + std::to_string(lines);
    std::string right = dir + "/right-" + std::to_string(lines);
    std::string output = dir + "/output-" + std::to_string(lines);
    std::string replay;
    r.pair = generate_pair(lines, left, right, 20240611, utf8 ? 10 : 0);
    prepare_replay(dir, left, right, output, replay);
    auto build = [&](const std::string& command, const std::string& args) {
        return time_build(left, right, command, args, utf8);
    };

    // One unmeasured round first: the files enter the page cache and the
    // system's free memory is touched once.
    diff_timing::time_diff_alone("bench_build", left, right);
    build("diff", "");
    build(replay, output);

    std::vector<double> diffs, builds, owns, ratios, peaks;
    for (int i = 0; i < repetitions; ++i) {
        double d, b;
        BuildRun run;
        if (i % 2 == 0) {
            d = diff_timing::time_diff_alone("bench_build", left, right);
            run = build("diff", "");
        } else {
            run = build("diff", "");
            d = diff_timing::time_diff_alone("bench_build", left, right);
        }
        owns.push_back(build(replay, output).seconds - diff_timing::time_diff_alone("bench_build", left, right, replay, output));
        b = run.seconds;
        diffs.push_back(d);
        builds.push_back(b);
        ratios.push_back(b / d);
        peaks.push_back(static_cast<double>(run.peak_kb - run.baseline_kb) / 1024.0);
        r.arena_mb = static_cast<double>(run.arena_bytes) / (1024.0 * 1024.0);
        r.nrows = run.nrows;
    }
    r.diff_s = median(diffs);
    r.build_s = median(builds);
    r.own_s = median(owns);
    r.ratio = median(ratios);
    r.peak_mb = median(peaks);
    r.budget_mb = (1.5 * static_cast<double>(r.pair.left_bytes) + 32.0 * static_cast<double>(lines)) / (1024.0 * 1024.0);
    unlink(left.c_str());
    unlink(right.c_str());
    unlink(output.c_str());
    unlink(replay.c_str());
    return r;
}

const char* verdict(bool ok) { return ok ? "met" : "NOT MET"; }

void print_row(const char* label, const Result& r) {
    std::printf("%9s %8.1f %6lld %7.2f%% %8.3f %8.3f %7.3f %8.3f %8.1f %10.1f %9.1f %8s\n", label,
                static_cast<double>(r.pair.left_bytes) / (1024.0 * 1024.0), r.pair.hunks,
                100.0 * static_cast<double>(r.pair.changed_lines) / static_cast<double>(r.lines),
                r.diff_s, r.build_s, r.ratio, r.own_s, r.peak_mb,
                r.peak_mb * 1024.0 * 1024.0 / static_cast<double>(r.lines), r.budget_mb,
                r.peak_mb <= r.budget_mb ? "within" : "over");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    int repetitions = argc > 1 ? std::atoi(argv[1]) : 7;
    if (repetitions < 1) {
        std::fprintf(stderr, "usage: %s [REPETITIONS]\n", argv[0]);
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/parlox-bench-XXXXXX";
    if (!mkdtemp(dir.data())) die("mkdtemp");

    std::printf("build_diff_info against diff alone, medians of %d alternating runs\n", repetitions);
    std::printf("peak = growth of the build child's ru_maxrss; budget = 1.5 x left size + 32 B per line\n");
    std::printf("own = the build with diff's saved output replayed instead of running diff, less the replay alone\n\n");
    std::printf("%9s %8s %6s %8s %8s %8s %7s %8s %8s %10s %9s %8s\n", "lines", "left MB", "hunks", "changed",
                "diff s", "build s", "ratio", "own s", "peak MB", "bytes/line", "budget MB", "budget");
    std::vector<Result> results;
    Result utf8;
    try {
        for (long long lines : {10000LL, 100000LL, 1000000LL}) {
            Result r = measure(dir, lines, repetitions + (lines < 1000000 ? 2 : 0));
            results.push_back(r);
            print_row(std::to_string(lines).c_str(), r);
        }
        utf8 = measure(dir, 1000000, repetitions, true);
        print_row("1M UTF-8", utf8);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_build: %s\n", e.what());
        rmdir(dir.c_str());
        return 2;
    }
    rmdir(dir.c_str());

    const Result& small = results[1];
    const Result& big = results[2];
    double time_growth = big.build_s / small.build_s;
    double diff_growth = big.diff_s / small.diff_s;
    double own_growth = big.own_s / small.own_s;
    double memory_growth = big.peak_mb / small.peak_mb;
    bool ratio_ok = big.ratio <= 1.25;
    bool utf8_ratio_ok = utf8.ratio <= 1.25;
    bool memory_ok = big.peak_mb <= big.budget_mb;
    // Fixed costs (first pages, buffers) weigh more at 100,000 lines, so the
    // own time may grow by less than ten; only more than linear growth
    // misses the target.
    bool time_linear = own_growth <= 12.0;
    double per_line_ns = (big.own_s - small.own_s) / static_cast<double>(big.lines - small.lines) * 1e9;
    double fixed_ms = (small.own_s - per_line_ns * 1e-9 * static_cast<double>(small.lines)) * 1e3;
    bool memory_linear = memory_growth >= 8.0 && memory_growth <= 12.0;
    std::printf("\n1,000,000 vs 100,000 lines: build time x%.2f (diff alone x%.2f), own time x%.2f, "
                "build memory x%.2f\n",
                time_growth, diff_growth, own_growth, memory_growth);
    std::printf("target build <= 1.25 x diff at 1,000,000 lines: %.3f, %s\n", big.ratio, verdict(ratio_ok));
    std::printf("target UTF-8 build <= 1.25 x diff at 1,000,000 lines (1 line in 10 with multi-byte "
                "characters): %.3f, %s\n",
                utf8.ratio, verdict(utf8_ratio_ok));
    std::printf("target peak <= budget at 1,000,000 lines: %.1f MB of %.1f MB, %s\n", big.peak_mb, big.budget_mb,
                verdict(memory_ok));
    std::printf("own time: %.0f ns per line plus %.1f ms fixed\n", per_line_ns, fixed_ms);
    std::printf("target linear growth: own time x%.2f (at most x12) %s, memory x%.2f (x10 within 20%%) %s\n",
                own_growth, verdict(time_linear), memory_growth, verdict(memory_linear));
    return ratio_ok && utf8_ratio_ok && memory_ok && time_linear && memory_linear ? 0 : 1;
}
