#include "inline_changes.h"

#include <algorithm>
#include <cstring>

namespace {

// One stretch where the two lines differ: bytes [a0, a1) of the left line
// stand where bytes [b0, b1) of the right line stand. Between two hunks the
// lines are equal, so the gap before a hunk has the same length on both sides.
struct Hunk {
    int32_t a0, a1, b0, b1;
};

// Myers' O(ND) difference of a[0, n) and b[0, m), giving the hunks, or false
// when more than max_edits insertions and deletions are needed. The furthest
// points of each round are kept (the diagonals -d..d only), about max_edits
// squared integers at worst, to walk the path back.
bool myers_hunks(const char* a, int32_t n, const char* b, int32_t m, int32_t max_edits,
                 std::vector<Hunk>& hunks) {
    const int32_t limit = std::min(n + m, max_edits);
    const int32_t offset = limit + 1;
    std::vector<int32_t> v(static_cast<size_t>(2 * limit + 3), 0);
    std::vector<std::vector<int32_t>> rounds;
    int32_t edits = -1;
    for (int32_t d = 0; d <= limit && edits < 0; ++d) {
        for (int32_t k = -d; k <= d; k += 2) {
            int32_t x;
            if (k == -d || (k != d && v[static_cast<size_t>(offset + k - 1)] < v[static_cast<size_t>(offset + k + 1)]))
                x = v[static_cast<size_t>(offset + k + 1)];
            else
                x = v[static_cast<size_t>(offset + k - 1)] + 1;
            int32_t y = x - k;
            while (x < n && y < m && a[x] == b[y]) ++x, ++y;
            v[static_cast<size_t>(offset + k)] = x;
            if (x >= n && y >= m) {
                edits = d;
                break;
            }
        }
        rounds.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
    }
    if (edits < 0) return false;

    // Walk back from the end, collecting the runs of equal bytes (snakes).
    struct Snake {
        int32_t x, y, len;
    };
    std::vector<Snake> snakes;
    int32_t x = n, y = m;
    for (int32_t d = edits; d > 0; --d) {
        const std::vector<int32_t>& prev = rounds[static_cast<size_t>(d - 1)];
        auto at = [&](int32_t k) { return prev[static_cast<size_t>(k + d - 1)]; };
        int32_t k = x - y;
        bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        int32_t prev_k = down ? k + 1 : k - 1;
        int32_t prev_x = at(prev_k);
        int32_t mid_x = down ? prev_x : prev_x + 1;
        int32_t mid_y = mid_x - k;
        if (x > mid_x) snakes.push_back({mid_x, mid_y, x - mid_x});
        x = prev_x;
        y = prev_x - prev_k;
    }
    if (x > 0) snakes.push_back({0, 0, x});
    std::reverse(snakes.begin(), snakes.end());

    int32_t px = 0, py = 0;
    for (const Snake& s : snakes) {
        if (s.x > px || s.y > py) hunks.push_back({px, s.x, py, s.y});
        px = s.x + s.len;
        py = s.y + s.len;
    }
    if (px < n || py < m) hunks.push_back({px, n, py, m});
    return true;
}

// Joins hunks separated by at most `gap` equal bytes.
void merge_close(std::vector<Hunk>& hunks, int32_t gap) {
    std::vector<Hunk> out;
    for (const Hunk& h : hunks) {
        if (!out.empty() && h.a0 - out.back().a1 <= gap) {
            out.back().a1 = h.a1;
            out.back().b1 = h.b1;
        } else {
            out.push_back(h);
        }
    }
    hunks.swap(out);
}

// Letters, digits and underscore; bytes of 128 and above too, so that the
// letters of UTF-8 text count as word characters.
bool is_word(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// A hunk that has changed most of a word takes the whole word: the word's
// unchanged rest on both ends (the same bytes on both sides) is no longer
// than the larger side of the change. A change within a long word (a typo)
// keeps its exact extent.
void widen_to_words(std::vector<Hunk>& hunks, std::string_view l, std::string_view r) {
    auto word_at = [&](std::string_view s, int32_t i) { return is_word(static_cast<unsigned char>(s[static_cast<size_t>(i)])); };
    for (size_t h = 0; h < hunks.size(); ++h) {
        Hunk& k = hunks[h];
        int32_t floor_a = h > 0 ? hunks[h - 1].a1 : 0;
        int32_t ceil_a = h + 1 < hunks.size() ? hunks[h + 1].a0 : static_cast<int32_t>(l.size());
        bool starts_in_word = (k.a1 > k.a0 && word_at(l, k.a0)) || (k.b1 > k.b0 && word_at(r, k.b0));
        bool ends_in_word = (k.a1 > k.a0 && word_at(l, k.a1 - 1)) || (k.b1 > k.b0 && word_at(r, k.b1 - 1));
        int32_t before = 0, after = 0;
        if (starts_in_word)
            while (k.a0 - before > floor_a && word_at(l, k.a0 - before - 1)) ++before;
        if (ends_in_word)
            while (k.a1 + after < ceil_a && word_at(l, k.a1 + after)) ++after;
        int32_t changed = std::max(k.a1 - k.a0, k.b1 - k.b0);
        if (before + after == 0 || before + after > changed) continue;
        k.a0 -= before;
        k.b0 -= before;
        k.a1 += after;
        k.b1 += after;
    }
    merge_close(hunks, 0);
}

bool is_continuation(std::string_view s, int32_t i) {
    return (static_cast<unsigned char>(s[static_cast<size_t>(i)]) & 0xC0) == 0x80;
}

// One side's ranges from the hunks, their ends moved out to whole UTF-8
// characters, and joined where that made them meet.
LineRanges side_ranges(const std::vector<Hunk>& hunks, std::string_view s, bool left) {
    LineRanges out;
    const int32_t len = static_cast<int32_t>(s.size());
    for (const Hunk& h : hunks) {
        int32_t begin = left ? h.a0 : h.b0;
        int32_t end = left ? h.a1 : h.b1;
        if (begin == end) continue;
        while (begin > 0 && is_continuation(s, begin)) --begin;
        while (end < len && is_continuation(s, end)) ++end;
        if (!out.empty() && begin <= out.back().end) out.back().end = std::max(out.back().end, end);
        else out.push_back({begin, end});
    }
    return out;
}

// The character pairs of a line, its ends included, sorted.
std::vector<uint16_t> profile(std::string_view s) {
    size_t n = std::min(s.size(), static_cast<size_t>(inline_profile_bytes));
    std::vector<uint16_t> p;
    p.reserve(n + 1);
    unsigned prev = 0;  // the line's start; display text holds no NUL
    for (size_t i = 0; i < n; ++i) {
        unsigned c = static_cast<unsigned char>(s[i]);
        p.push_back(static_cast<uint16_t>(prev << 8 | c));
        prev = c;
    }
    p.push_back(static_cast<uint16_t>(prev << 8));
    std::sort(p.begin(), p.end());
    return p;
}

double dice(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    size_t i = 0, j = 0, common = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] < b[j]) ++i;
        else if (b[j] < a[i]) ++j;
        else ++common, ++i, ++j;
    }
    return 2.0 * static_cast<double>(common) / static_cast<double>(a.size() + b.size());
}

// The pairing of greatest summed similarity, by dynamic programming over
// the grid of left against right lines.
void pair_best(const std::vector<std::vector<uint16_t>>& lp, const std::vector<std::vector<uint16_t>>& rp,
               LinePairing& out) {
    const size_t nl = lp.size(), nr = rp.size();
    enum : uint8_t { SKIP_LEFT, SKIP_RIGHT, PAIR };
    std::vector<uint8_t> choice(nl * nr);
    std::vector<double> above(nr + 1, 0.0), row(nr + 1, 0.0);
    for (size_t i = 1; i <= nl; ++i) {
        row[0] = 0.0;
        for (size_t j = 1; j <= nr; ++j) {
            double best = above[j];
            uint8_t how = SKIP_LEFT;
            if (row[j - 1] > best) best = row[j - 1], how = SKIP_RIGHT;
            double s = dice(lp[i - 1], rp[j - 1]);
            if (s >= inline_pair_threshold && above[j - 1] + s > best) best = above[j - 1] + s, how = PAIR;
            row[j] = best;
            choice[(i - 1) * nr + (j - 1)] = how;
        }
        above.swap(row);
    }
    size_t i = nl, j = nr;
    while (i > 0 && j > 0) {
        uint8_t how = choice[(i - 1) * nr + (j - 1)];
        if (how == PAIR) {
            out.left_partner[i - 1] = static_cast<int32_t>(j - 1);
            out.right_partner[j - 1] = static_cast<int32_t>(i - 1);
            --i, --j;
        } else if (how == SKIP_LEFT) {
            --i;
        } else {
            --j;
        }
    }
}

// Each left line with the most similar of the next few right lines after
// the last pair; stops pairing when the budget is spent.
void pair_greedy(const std::vector<std::vector<uint16_t>>& lp, const std::vector<std::vector<uint16_t>>& rp,
                 LinePairing& out) {
    int64_t spent = 0;
    size_t next = 0;
    for (size_t i = 0; i < lp.size() && next < rp.size(); ++i) {
        size_t stop = std::min(rp.size(), next + static_cast<size_t>(inline_pairing_window));
        double best = inline_pair_threshold;
        size_t best_j = rp.size();
        for (size_t j = next; j < stop; ++j) {
            spent += static_cast<int64_t>(lp[i].size() + rp[j].size());
            if (spent > inline_pairing_budget) return;
            double s = dice(lp[i], rp[j]);
            if (s >= best && (best_j == rp.size() || s > best)) best = s, best_j = j;
        }
        if (best_j < rp.size()) {
            out.left_partner[i] = static_cast<int32_t>(best_j);
            out.right_partner[best_j] = static_cast<int32_t>(i);
            next = best_j + 1;
        }
    }
}

bool has_inline_changes(const Block& b) {
    return b.left.kind == DIFF && b.right.kind == DIFF && b.left.has_text() && b.right.has_text();
}

std::string_view chunk_line(const Chunk& c, int32_t i) {
    size_t k = static_cast<size_t>(i);
    return std::string_view(c.dtext[k], static_cast<size_t>(c.tlen[k]));
}

std::vector<std::string_view> chunk_lines(const Chunk& c) {
    std::vector<std::string_view> lines;
    lines.reserve(c.dtext.size());
    for (int32_t i = 0; i < static_cast<int32_t>(c.dtext.size()); ++i) lines.push_back(chunk_line(c, i));
    return lines;
}

// The pairing and room for the ranges, none filled in yet.
InlineChanges prepare(const Block& b) {
    InlineChanges ic;
    ic.pairing = pair_lines(chunk_lines(b.left), chunk_lines(b.right));
    ic.ranges[LEFT].resize(b.left.dtext.size());
    ic.ranges[RIGHT].resize(b.right.dtext.size());
    ic.done.assign(b.left.dtext.size(), 0);
    return ic;
}

void fill_pair(const Block& b, InlineChanges& ic, int32_t left_line) {
    size_t i = static_cast<size_t>(left_line);
    if (ic.done[i]) return;
    ic.done[i] = 1;
    int32_t j = ic.pairing.left_partner[i];
    if (j < 0) return;
    PairRanges pr = diff_line_pair(chunk_line(b.left, left_line), chunk_line(b.right, j));
    ic.ranges[LEFT][i] = std::move(pr.left);
    ic.ranges[RIGHT][static_cast<size_t>(j)] = std::move(pr.right);
}

} // namespace

PairRanges diff_line_pair(std::string_view l, std::string_view r) {
    const int32_t nl = static_cast<int32_t>(std::min(l.size(), static_cast<size_t>(INT32_MAX)));
    const int32_t nr = static_cast<int32_t>(std::min(r.size(), static_cast<size_t>(INT32_MAX)));
    int32_t prefix = 0;
    while (prefix < nl && prefix < nr && l[static_cast<size_t>(prefix)] == r[static_cast<size_t>(prefix)]) ++prefix;
    int32_t suffix = 0;
    while (suffix < nl - prefix && suffix < nr - prefix &&
           l[static_cast<size_t>(nl - 1 - suffix)] == r[static_cast<size_t>(nr - 1 - suffix)])
        ++suffix;
    const int32_t ml = nl - prefix - suffix, mr = nr - prefix - suffix;
    if (ml == 0 && mr == 0) return {};

    std::vector<Hunk> hunks;
    if (ml > inline_max_middle || mr > inline_max_middle ||
        !myers_hunks(l.data() + prefix, ml, r.data() + prefix, mr, inline_max_edits, hunks)) {
        hunks.assign(1, Hunk{0, ml, 0, mr});
    }
    for (Hunk& h : hunks) h.a0 += prefix, h.a1 += prefix, h.b0 += prefix, h.b1 += prefix;
    merge_close(hunks, 1);
    widen_to_words(hunks, l.substr(0, static_cast<size_t>(nl)), r.substr(0, static_cast<size_t>(nr)));
    merge_close(hunks, 1);
    return {side_ranges(hunks, l.substr(0, static_cast<size_t>(nl)), true),
            side_ranges(hunks, r.substr(0, static_cast<size_t>(nr)), false)};
}

double line_similarity(std::string_view a, std::string_view b) { return dice(profile(a), profile(b)); }

LinePairing pair_lines(const std::vector<std::string_view>& left, const std::vector<std::string_view>& right) {
    LinePairing out;
    out.left_partner.assign(left.size(), -1);
    out.right_partner.assign(right.size(), -1);
    if (left.empty() || right.empty()) return out;
    std::vector<std::vector<uint16_t>> lp, rp;
    lp.reserve(left.size());
    rp.reserve(right.size());
    int64_t lsum = 0, rsum = 0;
    for (std::string_view s : left) lp.push_back(profile(s)), lsum += static_cast<int64_t>(lp.back().size());
    for (std::string_view s : right) rp.push_back(profile(s)), rsum += static_cast<int64_t>(rp.back().size());
    // Every cell of the grid compares two profiles.
    int64_t work = lsum * static_cast<int64_t>(right.size()) + rsum * static_cast<int64_t>(left.size());
    if (work <= inline_pairing_budget) pair_best(lp, rp, out);
    else pair_greedy(lp, rp, out);
    return out;
}

InlineChanges compute_inline_changes(const Block& b) {
    if (!has_inline_changes(b)) {
        InlineChanges none;
        none.ranges[LEFT].resize(b.left.dtext.size());
        none.ranges[RIGHT].resize(b.right.dtext.size());
        none.pairing.left_partner.assign(b.left.dtext.size(), -1);
        none.pairing.right_partner.assign(b.right.dtext.size(), -1);
        none.done.assign(b.left.dtext.size(), 1);
        return none;
    }
    InlineChanges ic = prepare(b);
    for (int32_t i = 0; i < static_cast<int32_t>(ic.done.size()); ++i) fill_pair(b, ic, i);
    return ic;
}

const LineRanges& InlineCache::line(const Block& b, Side side, int32_t line) {
    static const LineRanges none;
    if (!has_inline_changes(b) || (side != LEFT && side != RIGHT)) return none;
    const Chunk& c = side == LEFT ? b.left : b.right;
    if (line < 0 || static_cast<size_t>(line) >= c.dtext.size()) return none;
    auto it = blocks_.find(&b);
    if (it == blocks_.end()) it = blocks_.emplace(&b, prepare(b)).first;
    InlineChanges& ic = it->second;
    int32_t left_line = side == LEFT ? line : ic.pairing.right_partner[static_cast<size_t>(line)];
    if (left_line < 0) return none;
    fill_pair(b, ic, left_line);
    return ic.ranges[side][static_cast<size_t>(line)];
}
