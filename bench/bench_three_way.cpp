// Benchmark of building a three-way comparison: build_three_way against the
// two diff runs alone (base against local, then base against remote, as the
// build runs them), side by side in one run, alternating.
//
//   bench_three_way [REPETITIONS]
//
// The base is the left file of the generated pair; local is that pair's
// right file and remote another edit of the base with a different seed,
// each about 1% of lines changed. For 100,000 and 1,000,000 lines it prints
// the median times, the ratio build / two diffs, the build's peak memory
// against its budget (1.5 x the three files' size + 48 bytes per row), and
// how time and memory grow from 100,000 to 1,000,000 lines.
//
// Peak memory is measured in a forked child, as bench_build does: the rise
// of its ru_maxrss over the build. diff's own memory is not part of it.
#include "diff_timing.h"
#include "genpair.h"
#include "three_way.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using diff_timing::now;

[[noreturn]] void die(const char* what) { diff_timing::die("bench_three_way", what); }


struct BuildRun {
    double seconds = 0;
    long rise_kb = 0;
    int nrows = 0;
    int status = 0;
    int stretches = 0;
    int conflicts = 0;
};

BuildRun time_build(const std::string& local, const std::string& base, const std::string& remote) {
    int fds[2];
    if (pipe(fds) != 0) die("pipe");
    pid_t pid = fork();
    if (pid < 0) die("fork");
    if (pid == 0) {
        close(fds[0]);
        BuildRun run;
        rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        const long before_kb = usage.ru_maxrss;
        double start = now();
        std::unique_ptr<DiffInfo> info = build_three_way("diff", "", local.c_str(), base.c_str(), remote.c_str());
        run.seconds = now() - start;
        getrusage(RUSAGE_SELF, &usage);
        run.rise_kb = usage.ru_maxrss - before_kb;
        run.nrows = info->nrows;
        run.status = info->status;
        run.stretches = static_cast<int>(info->blocks.size());
        for (const Block& s : info->blocks) run.conflicts += s.stretch == StretchKind::conflict;
        ssize_t ignored = write(fds[1], &run, sizeof run);
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    BuildRun run;
    if (read(fds[0], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) die("reading the child's figures");
    close(fds[0]);
    int status;
    waitpid(pid, &status, 0);
    if (run.status == 2) {
        std::fprintf(stderr, "bench_three_way: the build failed\n");
        std::exit(2);
    }
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long long file_size(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) die(path.c_str());
    return static_cast<long long>(st.st_size);
}

struct Figures {
    double diffs = 0, build = 0;
    double memory_mb = 0, budget_mb = 0;
};

Figures measure(long long lines, int repetitions, const std::string& dir) {
    const std::string base = dir + "/base", local = dir + "/local", remote = dir + "/remote";
    generate_pair(lines, base, local, 20240611);
    PairStats remote_stats = generate_edit(base, remote, 977, 'M');
    const long long bytes = file_size(base) + file_size(local) + file_size(remote);

    std::vector<double> diffs, builds;
    BuildRun run;
    long rise_kb = 0;
    for (int r = 0; r < repetitions; ++r) {
        diffs.push_back(diff_timing::time_diff_alone("bench_three_way", base, local) + diff_timing::time_diff_alone("bench_three_way", base, remote));
        run = time_build(local, base, remote);
        builds.push_back(run.seconds);
        rise_kb = std::max(rise_kb, run.rise_kb);
    }
    Figures f;
    f.diffs = median(diffs);
    f.build = median(builds);
    f.memory_mb = rise_kb / 1024.0;
    f.budget_mb = (1.5 * static_cast<double>(bytes) + 48.0 * run.nrows) / (1024.0 * 1024.0);
    std::printf("%9lld lines (%.1f MB in three files, remote %lld hunks): %d rows, %d stretches, %d conflicts\n",
                lines, bytes / 1e6, remote_stats.hunks, run.nrows, run.stretches, run.conflicts);
    std::printf("    two diffs %.3f s, build_three_way %.3f s, ratio %.2f (target at most 1.25)\n", f.diffs, f.build,
                f.build / f.diffs);
    std::printf("    peak memory %.1f MB, %.0f bytes a row, budget %.1f MB (%s)\n", f.memory_mb,
                rise_kb * 1024.0 / std::max(run.nrows, 1), f.budget_mb, f.memory_mb <= f.budget_mb ? "within" : "OVER");
    std::fflush(stdout);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/parlox-bench3-XXXXXX";
    if (!mkdtemp(dir.data())) die("mkdtemp");
    int status = 0;
    try {
        Figures small = measure(100000, repetitions, dir);
        Figures large = measure(1000000, repetitions, dir);
        std::printf("growth from 100,000 to 1,000,000 lines: build x%.1f, two diffs x%.1f, memory x%.2f\n",
                    large.build / small.build, large.diffs / small.diffs, large.memory_mb / small.memory_mb);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_three_way: %s\n", e.what());
        status = 2;
    }
    for (const char* name : {"/base", "/local", "/remote"}) unlink((dir + name).c_str());
    rmdir(dir.c_str());
    return status;
}
