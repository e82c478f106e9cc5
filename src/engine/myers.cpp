// Walking Myers' search back from its end.
#include "myers.h"

// Rebuilds the path from its end, so runs are collected last first and reversed before returning.
std::vector<CommonRun> myers_walk_back(const std::vector<int32_t>& trace, int32_t d, int32_t x, int32_t y) {
    std::vector<CommonRun> runs;
    for (int32_t e = d; e > 0; --e) {
        // Points at diagonal 0 of row e - 1, so negative k index validly: for e = 3 the row starts
        // at 4 and its centre is 6.
        const int32_t* before = trace.data() + static_cast<size_t>(e - 1) * static_cast<size_t>(e - 1) + (e - 1);
        int32_t k = x - y;
        // Must mirror the choice in myers_runs, ties included, or the walk leaves the path found.
        bool down = k == -e || (k != e && before[k - 1] < before[k + 1]);
        int32_t prev_k = down ? k + 1 : k - 1;
        int32_t prev_x = before[prev_k];
        int32_t prev_y = prev_x - prev_k;
        int32_t mid_x = down ? prev_x : prev_x + 1;
        if (x > mid_x) runs.push_back(CommonRun{mid_x, mid_x - k, x - mid_x});
        x = prev_x;
        y = prev_y;
    }
    // With no edits left x equals y, so the rest is one run from both starts.
    if (x > 0) runs.push_back(CommonRun{0, 0, x});
    std::reverse(runs.begin(), runs.end());
    return runs;
}
