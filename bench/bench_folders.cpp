// bench_folders [FILES] [REPETITIONS]: a folder comparison against `diff -rq`
// on the same pair of generated trees, timed side by side, in turns.
//
// The trees stand for two checkouts of one project: FILES files (100,000 by
// default) of 200 bytes to 8 KB in folders of 100 files, two levels deep; on
// the right about 3% of the files are changed (half of them keeping their
// size, so that their bytes must be read), 1% are gone and 1% are new. They
// are made under $TMPDIR and removed at the end.
#include "diff_timing.h"
#include "folder_compare.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

const char* const program = "bench_folders";

void make_dir(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) diff_timing::die(program, path.c_str());
}

void write_file(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        diff_timing::die(program, path.c_str());
    close(fd);
}

struct Counts {
    size_t changed_same_size = 0, changed_size = 0, gone = 0, added = 0;
};

Counts generate(const std::string& left, const std::string& right, size_t files) {
    std::mt19937_64 random(20261217);
    Counts counts;
    make_dir(left);
    make_dir(right);
    const size_t per_folder = 100, folders_per_top = 10;
    for (size_t i = 0; i < files; ++i) {
        const size_t folder = i / per_folder;
        const std::string relative_folder =
            "top" + std::to_string(folder / folders_per_top) + "/sub" + std::to_string(folder % folders_per_top);
        if (i % per_folder == 0) {
            for (const std::string& root : {left, right}) {
                make_dir(root + "/top" + std::to_string(folder / folders_per_top));
                make_dir(root + "/" + relative_folder);
            }
        }
        const std::string relative = relative_folder + "/file" + std::to_string(i) + ".c";
        std::string text;
        const size_t size = 200 + random() % 8000;
        while (text.size() < size) text += "line " + std::to_string(random() % 1000000) + " of some source text;\n";
        const unsigned roll = static_cast<unsigned>(random() % 1000);
        write_file(left + "/" + relative, text);
        if (roll < 10) {
            ++counts.gone;
            continue;
        }
        if (roll < 25) {
            // Changed near the end, keeping the size: read to the end.
            text[text.size() - 2] = text[text.size() - 2] == 'x' ? 'y' : 'x';
            ++counts.changed_same_size;
        } else if (roll < 40) {
            text += "one more line;\n";
            ++counts.changed_size;
        }
        write_file(right + "/" + relative, text);
        if (roll >= 40 && roll < 50) {
            write_file(right + "/" + relative + ".new", text);
            ++counts.added;
        }
    }
    return counts;
}

void remove_tree(const std::string& path) {
    const std::string command = "rm -rf -- '" + path + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "%s: could not remove %s\n", program, path.c_str());
}

// Seconds for the whole comparison, in slices of 20 ms as the window does
// it; `entries` and `different` tell what it found.
double time_comparison(const std::string& left, const std::string& right, size_t& entries, size_t& different) {
    const double start = diff_timing::now();
    FolderComparison comparison(left, right);
    while (comparison.advance(WorkBudget{SIZE_MAX, std::chrono::milliseconds(20)}))
        ;
    const double seconds = diff_timing::now() - start;
    entries = comparison.entries().size();
    different = static_cast<size_t>(std::count_if(comparison.entries().begin(), comparison.entries().end(),
                                                  [](const FolderEntry& e) { return e.state != EntryState::same; }));
    return seconds;
}

// Processor time (user and system) of this process or of its waited-for
// children so far, in seconds.
double cpu_seconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    const size_t files = argc > 1 ? std::stoul(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::stoi(argv[2]) : 5;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_folders-XXXXXX";
    if (!mkdtemp(base.data())) diff_timing::die(program, "mkdtemp");
    const std::string left = base + "/left", right = base + "/right";
    std::printf("generating two trees of %zu files under %s ...\n", files, base.c_str());
    std::fflush(stdout);
    const Counts counts = generate(left, right, files);
    std::printf("right side: %zu changed keeping their size, %zu changed in size, %zu gone, %zu new\n",
                counts.changed_same_size, counts.changed_size, counts.gone, counts.added);

    // Once each to fill the page cache, as a second look at a tree finds it.
    size_t entries = 0, different = 0;
    diff_timing::time_diff_alone(program, left, right, "diff", "-rq");
    time_comparison(left, right, entries, different);

    // The machine is shared: besides the elapsed times, the processor time
    // each used, and the ratio of the best elapsed times of all runs, are
    // the figures that others' work disturbs least.
    std::vector<double> ratios, cpu_ratios;
    double best_diff = 1e30, best_ours = 1e30;
    for (int run = 0; run < repetitions; ++run) {
        const double diff_cpu_before = cpu_seconds(RUSAGE_CHILDREN);
        const double diff_seconds = diff_timing::time_diff_alone(program, left, right, "diff", "-rq");
        const double diff_cpu = cpu_seconds(RUSAGE_CHILDREN) - diff_cpu_before;
        const double our_cpu_before = cpu_seconds(RUSAGE_SELF);
        const double ours = time_comparison(left, right, entries, different);
        const double our_cpu = cpu_seconds(RUSAGE_SELF) - our_cpu_before;
        ratios.push_back(ours / diff_seconds);
        cpu_ratios.push_back(our_cpu / diff_cpu);
        best_diff = std::min(best_diff, diff_seconds);
        best_ours = std::min(best_ours, ours);
        std::printf("run %d: diff -rq %.3f s (processor %.3f s), folder comparison %.3f s (processor %.3f s; "
                    "%zu entries, %zu not the same), ratio %.2f (processor %.2f)\n",
                    run + 1, diff_seconds, diff_cpu, ours, our_cpu, entries, different, ratios.back(),
                    cpu_ratios.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(cpu_ratios.begin(), cpu_ratios.end());
    std::printf("ratio median %.2f (lowest %.2f, highest %.2f); best times %.3f s against %.3f s, ratio %.2f; "
                "processor time ratio median %.2f (target at most 1.5)\n",
                ratios[ratios.size() / 2], ratios.front(), ratios.back(), best_ours, best_diff, best_ours / best_diff,
                cpu_ratios[cpu_ratios.size() / 2]);
    remove_tree(base);
    return 0;
}
