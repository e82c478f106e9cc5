// Myers' greedy search for the fewest insertions and deletions between two
// sequences, giving the runs the two share. Aligned stretches compare lines
// with it, changes within lines compare bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// A run that both sequences share: `count` items from `left` and `right`.
struct CommonRun {
    int32_t left;
    int32_t right;
    int32_t count;
};

// The shared runs of a finished search, in order: walks back from (x, y),
// reached after `d` edits, one edit at a time. `trace` holds, for each
// number of edits e below d, the furthest x on the diagonals -e..e (they
// start at e * e).
std::vector<CommonRun> myers_walk_back(const std::vector<int32_t>& trace, int32_t d, int32_t x, int32_t y);

// How far the search slides along a diagonal from (x, y) while items are
// equal: the x where it stops. A `same` that can compare many items at once
// says so with a member slide(x, y, n, m) giving that x.
template <class Same>
auto myers_slide(const Same& same, int32_t x, int32_t y, int32_t n, int32_t m)
    -> decltype(same.slide(x, y, n, m)) {
    return same.slide(x, y, n, m);
}
template <class Same, class... Unused>
int32_t myers_slide(const Same& same, int32_t x, int32_t y, int32_t n, int32_t m, Unused...) {
    while (x < n && y < m && same(x, y)) ++x, ++y;
    return x;
}

// The runs of a longest common subsequence of sequences of `n` and `m` items,
// where `same(x, y)` tells whether item x of the first equals item y of the
// second. False when more than `max_edits` insertions and deletions are
// needed, or when the search takes more than `max_steps` steps (a step per
// diagonal tried and per item matched). Memory: about max_edits squared
// integers at worst.
template <class Same>
bool myers_runs(int32_t n, int32_t m, int32_t max_edits, long long max_steps, const Same& same,
                std::vector<CommonRun>& runs) {
    // furthest[k]: the furthest x reached on diagonal k = x - y. After each
    // number of edits d, its diagonals -d..d are kept in `trace`.
    const int32_t limit = static_cast<int32_t>(std::min<long long>(static_cast<long long>(n) + m, max_edits));
    const int32_t offset = limit + 1;
    std::vector<int32_t> furthest(static_cast<size_t>(2 * limit + 3), 0);
    std::vector<int32_t> trace;
    auto at = [&](int32_t k) -> int32_t& { return furthest[static_cast<size_t>(offset + k)]; };
    long long steps = 0;
    for (int32_t d = 0; d <= limit; ++d) {
        for (int32_t k = -d; k <= d; k += 2) {
            int32_t x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            int32_t y = x - k;
            const int32_t start = x;
            x = myers_slide(same, x, y, n, m);
            y = x - k;
            steps += 1 + (x - start);
            at(k) = x;
            if (x < n || y < m) continue;
            runs = myers_walk_back(trace, d, x, y);
            return true;
        }
        if (steps > max_steps) return false;
        trace.insert(trace.end(), furthest.begin() + (offset - d), furthest.begin() + (offset + d + 1));
    }
    return false;
}
