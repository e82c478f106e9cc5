// Aligning the two sides of an unchanged stretch, line by line: the common
// ends, then Myers' greedy search for the fewest insertions and deletions
// between them, within bounds of memory and time.
#include "align.h"

#include "myers.h"

#include <functional>

namespace {

// Past these bounds an alignment costs more than it is worth; the stretch is
// then shown as one difference between its common ends, which still keeps
// every line. The first bounds the memory of the search (about 4 bytes times
// its square), the second its time.
constexpr int32_t max_alignment_edits = 2000;
constexpr long long max_alignment_steps = 50'000'000;

using Lines = std::vector<std::string_view>;

// Equality of a line of `a` and a line of `b`, their hashes compared first.
class LineMatcher {
public:
    LineMatcher(const Lines& a, const Lines& b) : a_(a), b_(b), hash_a_(hashes(a)), hash_b_(hashes(b)) {}

    bool same(int32_t x, int32_t y) const {
        const size_t i = static_cast<size_t>(x), j = static_cast<size_t>(y);
        return hash_a_[i] == hash_b_[j] && a_[i] == b_[j];
    }

private:
    static std::vector<size_t> hashes(const Lines& lines) {
        std::vector<size_t> out(lines.size());
        std::hash<std::string_view> hash;
        for (size_t i = 0; i < lines.size(); ++i) out[i] = hash(lines[i]);
        return out;
    }

    const Lines& a_;
    const Lines& b_;
    std::vector<size_t> hash_a_, hash_b_;
};

// The runs of a longest common subsequence of equal lines of `a` and `b`, in
// order. False when the sides differ by more than the bounds allow.
bool common_runs(const Lines& a, const Lines& b, std::vector<CommonRun>& runs) {
    const LineMatcher match(a, b);
    return myers_runs(static_cast<int32_t>(a.size()), static_cast<int32_t>(b.size()), max_alignment_edits,
                      max_alignment_steps, [&](int32_t x, int32_t y) { return match.same(x, y); }, runs);
}

// The runs of the middle of a stretch, lines [from, to_a) of `a` and
// [from, to_b) of `b`, numbered as in the whole stretch.
void middle_runs(const Lines& a, const Lines& b, size_t from, size_t to_a, size_t to_b,
                 std::vector<CommonRun>& runs) {
    Lines middle_a(a.begin() + static_cast<long>(from), a.begin() + static_cast<long>(to_a));
    Lines middle_b(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to_b));
    std::vector<CommonRun> middle;
    if (middle_a.empty() || middle_b.empty() || !common_runs(middle_a, middle_b, middle)) return;
    const int32_t shift = static_cast<int32_t>(from);
    for (const CommonRun& run : middle) runs.push_back(CommonRun{run.left + shift, run.right + shift, run.count});
}

} // namespace

std::vector<CommonRun> align_lines(const Lines& a, const Lines& b, size_t equal) {
    const size_t n = a.size(), m = b.size();
    // The common ends are cut off first: they are most of a long stretch.
    size_t head = equal;
    while (head < n && head < m && a[head] == b[head]) ++head;
    size_t tail = 0;
    while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) ++tail;

    std::vector<CommonRun> runs;
    if (head > 0) runs.push_back(CommonRun{0, 0, static_cast<int32_t>(head)});
    middle_runs(a, b, head, n - tail, m - tail, runs);
    if (tail > 0) runs.push_back(CommonRun{static_cast<int32_t>(n - tail), static_cast<int32_t>(m - tail), static_cast<int32_t>(tail)});
    // The end of both sides, as an empty run, closes the last gap.
    runs.push_back(CommonRun{static_cast<int32_t>(n), static_cast<int32_t>(m), 0});
    return runs;
}
