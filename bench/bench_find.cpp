// Benchmark of finding text and of changes within lines on the generated
// 1,000,000-line comparison, without a display.
//
//   bench_find [REPETITIONS]
//
// Find: a search for a string that is not there, forwards and backwards,
// with and without ignoring case, so every line of both files is looked at
// (target: under 100 ms); and repeated "find next" of a common word.
// Changes within lines: a page of 40 rows of changed lines computed afresh
// (as when a page of differences first comes into view), the same page once
// computed, one changed row afresh, and the first row of a large difference
// (where the lines are paired). Compare with a page step of the panes
// (bench_scroll), which costs about 0.4 ms.
#include "find.h"
#include "genpair.h"
#include "long_lines.h"
#include "inline_changes.h"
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
#include <unistd.h>
#include <vector>

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

const char* verdict(bool ok) { return ok ? "met" : "NOT MET"; }

// Rows of changed lines: each a Block with lines on both sides and a row
// within it that has a line on at least one side.
struct ChangedRow {
    const Block* block;
    int32_t row;
};

std::vector<ChangedRow> changed_rows(const DiffInfo& info) {
    std::vector<ChangedRow> rows;
    for (const Block* b = info.first; b; b = b->next)
        if (b->left.kind == DIFF && b->right.kind == DIFF)
            for (int32_t r = 0; r < b->nrows; ++r) rows.push_back({b, r});
    return rows;
}

// The bytes of a line that a pane shows from the line's start: a wide pane
// of 200 columns.
constexpr int32_t pane_bytes = 200;

// What drawing one row asks for: the ranges of both panes' lines, as far as
// the panes show them.
size_t draw_row(InlineCache& cache, const ChangedRow& r) {
    size_t n = 0;
    if (r.row < r.block->left.nlines) n += cache.line(*r.block, LEFT, r.row, pane_bytes).size();
    if (r.row < r.block->right.nlines) n += cache.line(*r.block, RIGHT, r.row, pane_bytes).size();
    return n;
}

// A difference of `n` lines against `n` lines, each right line a slightly
// edited left line, for the cost of pairing.
void add_large_change(DiffInfo& info, int32_t n) {
    static const char* const words[] = {"alpha", "bravo", "charlie", "delta", "echo", "value", "index", "count"};
    uint64_t state = 12345;
    auto next = [&] { return state = state * 6364136223846793005ULL + 1442695040888963407ULL, state >> 33; };
    Block& b = info.blocks.emplace_back();
    b.left.kind = b.right.kind = DIFF;
    for (int32_t i = 0; i < n; ++i) {
        std::string line = "L" + std::to_string(i);
        while (line.size() < 60) line += std::string(" ") + words[next() % 8];
        std::string edited = line;
        edited[10 + next() % 40] = '#';
        for (auto [c, s] : {std::pair<Chunk*, const std::string*>{&b.left, &line}, {&b.right, &edited}}) {
            c->dtext.push_back(info.text.store(s->data(), s->size()));
            c->tlen.push_back(static_cast<int32_t>(s->size()));
            c->nlines = i + 1;
        }
    }
    b.nrows = n;
}

} // namespace

int main(int argc, char** argv) {
    int repetitions = argc > 1 ? std::atoi(argv[1]) : 9;
    if (repetitions < 1) {
        std::fprintf(stderr, "usage: %s [REPETITIONS]\n", argv[0]);
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/parlox-bench-XXXXXX";
    if (!mkdtemp(dir.data())) {
        std::fprintf(stderr, "bench_find: mkdtemp: %s\n", std::strerror(errno));
        return 2;
    }
    std::string left = dir + "/left", right = dir + "/right";
    std::unique_ptr<DiffInfo> info;
    PairStats pair;
    try {
        pair = generate_pair(1000000, left, right);
        info = build_diff_info("diff", "", left.c_str(), right.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_find: %s\n", e.what());
    }
    unlink(left.c_str());
    unlink(right.c_str());
    rmdir(dir.c_str());
    if (!info || info->status > 1) {
        std::fprintf(stderr, "bench_find: the comparison could not be built\n");
        return 2;
    }
    std::vector<ChangedRow> rows = changed_rows(*info);
    std::printf("comparison: %d rows, %.1f MB and %.1f MB, %zu rows of changed lines; medians of %d runs\n\n",
                info->nrows, static_cast<double>(pair.left_bytes) / (1024.0 * 1024.0),
                static_cast<double>(pair.right_bytes) / (1024.0 * 1024.0), rows.size(), repetitions);

    // Find.
    const char* absent = "no such text 4711";
    bool all_fast = true;
    std::printf("%-44s %10s\n", "find", "ms");
    for (FindOptions o : {FindOptions{false, false}, FindOptions{false, true}, FindOptions{true, false},
                          FindOptions{true, true}}) {
        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i) {
            TextPlace from{info->nrows / 3, LEFT, 0};
            double start = now();
            std::optional<FindMatch> m = find_text(*info, absent, from, o);
            times.push_back(now() - start);
            if (m) {
                std::fprintf(stderr, "bench_find: found text that is not there\n");
                return 2;
            }
        }
        double ms = median(times) * 1e3;
        all_fast = all_fast && ms < 100.0;
        std::string label = std::string("not found, ") + (o.backwards ? "backwards" : "forwards") +
                            (o.ignore_case ? ", ignoring case" : ", case-sensitive");
        std::printf("%-44s %10.2f\n", label.c_str(), ms);
    }
    {
        // Repeated "find next" of a word on about one line in twenty.
        TextPlace at{0, LEFT, 0};
        int found = 0;
        double start = now();
        for (int i = 0; i < 10000; ++i) {
            std::optional<FindMatch> m = find_text(*info, "Zulu", at, FindOptions{false, true});
            if (!m) break;
            at = TextPlace{m->row, m->side, m->end};
            ++found;
        }
        double seconds = now() - start;
        std::printf("%-44s %10.4f   (%d matches, reached row %d)\n", "find next, common word ignoring case",
                    seconds * 1e3 / std::max(found, 1), found, at.row);
    }

    // Changes within lines.
    std::printf("\n%-44s %10s %10s\n", "changes within lines", "median ms", "max ms");
    constexpr size_t page = 40;
    std::vector<double> fresh, again, one;
    size_t marked = 0;
    for (size_t first = 0; first + page <= rows.size(); first += rows.size() / 200) {
        InlineCache cache;
        double start = now();
        for (size_t i = first; i < first + page; ++i) marked += draw_row(cache, rows[i]);
        double middle = now();
        for (size_t i = first; i < first + page; ++i) marked += draw_row(cache, rows[i]);
        double end = now();
        fresh.push_back(middle - start);
        again.push_back(end - middle);

        InlineCache single;
        start = now();
        marked += draw_row(single, rows[first]);
        one.push_back(now() - start);
    }
    auto line = [](const char* label, const std::vector<double>& v) {
        std::printf("%-44s %10.4f %10.4f\n", label, median(v) * 1e3, *std::max_element(v.begin(), v.end()) * 1e3);
    };
    line("page of 40 changed rows, first time", fresh);
    line("the same page again (kept)", again);
    line("one changed row, first time", one);
    for (int32_t n : {200, 2000}) {
        DiffInfo large;
        add_large_change(large, n);
        const Block& b = large.blocks.front();
        std::vector<double> first_row;
        for (int i = 0; i < std::max(3, repetitions / 3); ++i) {
            InlineCache cache;
            double start = now();
            marked += cache.line(b, LEFT, 0).size();
            first_row.push_back(now() - start);
        }
        std::string label = "first row of a " + std::to_string(n) + "-line difference";
        line(label.c_str(), first_row);
    }
    {
        DiffInfo long_lines;
        add_long_lines(long_lines, static_cast<int32_t>(page));
        const Block& b = long_lines.blocks.front();
        std::vector<double> long_fresh, long_again;
        for (int i = 0; i < std::max(3, repetitions / 3); ++i) {
            InlineCache cache;
            double start = now();
            for (int32_t row = 0; row < b.nrows; ++row) marked += draw_row(cache, ChangedRow{&b, row});
            double middle = now();
            for (int32_t row = 0; row < b.nrows; ++row) marked += draw_row(cache, ChangedRow{&b, row});
            long_fresh.push_back(middle - start);
            long_again.push_back(now() - middle);
        }
        line("page of 40 rows of 100 KB lines, first time", long_fresh);
        line("the same page again (kept)", long_again);
    }
    std::printf("(%zu ranges marked in all)\n", marked);
    std::printf("\ntarget not-found search under 100 ms: %s\n", verdict(all_fast));
    return all_fast ? 0 : 1;
}
