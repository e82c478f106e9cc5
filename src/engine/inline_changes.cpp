#include "inline_changes.h"

#include "myers.h"
#include "utf8.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One stretch where the two lines differ: bytes [a0, a1) of the left line
// stand where bytes [b0, b1) of the right line stand. Between two hunks the
// lines are equal, so the gap before a hunk has the same length on both sides.
struct Hunk {
    int32_t a0, a1, b0, b1;
};

// The hunks between a[0, n) and b[0, m), by Myers' search (myers.h), or
// false when the search takes more than inline_max_steps steps. The steps
// bound the edits too: d insertions and deletions take d * d / 2 steps at
// least, and the search keeps about as many integers.
// Equal bytes of two texts; slides along them eight at a time, where on
// text that differs often a byte at a time mostly guesses wrong where the
// equal bytes end.
struct SameBytes {
    const char* a;
    const char* b;
    bool operator()(int32_t x, int32_t y) const { return a[x] == b[y]; }
    int32_t slide(int32_t x, int32_t y, int32_t n, int32_t m) const {
        while (x + 8 <= n && y + 8 <= m) {
            uint64_t u, v;
            std::memcpy(&u, a + x, 8);
            std::memcpy(&v, b + y, 8);
            if (u != v) {
                const uint64_t differ = u ^ v;
                // The lowest differing byte is the first in memory on a
                // little-endian machine, the highest on a big-endian one.
                const int equal = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? __builtin_ctzll(differ) / 8
                                                                            : __builtin_clzll(differ) / 8;
                return x + equal;
            }
            x += 8, y += 8;
        }
        while (x < n && y < m && a[x] == b[y]) ++x, ++y;
        return x;
    }
};

bool myers_hunks(const char* a, int32_t n, const char* b, int32_t m, std::vector<Hunk>& hunks) {
    std::vector<CommonRun> runs;
    if (!myers_runs(n, m, n + m, inline_max_steps, SameBytes{a, b}, runs))
        return false;
    int32_t px = 0, py = 0;
    for (const CommonRun& run : runs) {
        if (run.left > px || run.right > py) hunks.push_back({px, run.left, py, run.right});
        px = run.left + run.count;
        py = run.right + run.count;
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

bool is_octal(char c, char highest) { return c >= '0' && c <= highest; }

// Whether bytes [i, i + 4) of a display text read as the escape of a byte:
// a backslash and three octal digits (display_form.h, utf8.h).
bool escape_at(std::string_view s, size_t i) {
    return i + 4 <= s.size() && s[i] == '\\' && is_octal(s[i + 1], '3') && is_octal(s[i + 2], '7') &&
           is_octal(s[i + 3], '7');
}

// Whether bytes [i, i + 2) read as a control character: a caret and one of
// the characters "?" to "_".
bool caret_at(std::string_view s, size_t i) {
    return i + 2 <= s.size() && s[i] == '^' && s[i + 1] >= '?' && s[i + 1] <= '_';
}

// Whether a mark may begin or end before byte i of a display text: not
// inside a UTF-8 sequence, not inside an escape, and not before a zero-width
// character, which is drawn over the character before it. Text that merely
// looks like an escape ("\351" typed as such) is kept whole too: the display
// text alone cannot tell the two apart, and marking it whole costs nothing.
bool is_edge(std::string_view s, int32_t at) {
    if (at <= 0 || static_cast<size_t>(at) >= s.size()) return true;
    const size_t i = static_cast<size_t>(at);
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) return false;
    for (size_t back = 1; back <= 3 && back <= i; ++back)
        if (escape_at(s, i - back)) return false;
    if (caret_at(s, i - 1)) return false;
    if (c >= 0xC0) {
        const Utf8Decoded d = utf8_decode(s.data() + i, s.data() + s.size());
        if (d.status == Utf8Status::OK && utf8_char_width(d.code) == 0) return false;
    }
    return true;
}

// Moves the hunks' ends out to edges (is_edge) on both lines at once. The
// bytes between two hunks, and before the first and after the last, are the
// same on both sides, so moving both ends by the same count into them keeps
// what is left unmarked the same text on both sides; a hunk that reaches its
// neighbour joins it.
void widen_to_edges(std::vector<Hunk>& hunks, std::string_view l, std::string_view r) {
    std::vector<Hunk> out;
    for (size_t i = 0; i < hunks.size(); ++i) {
        Hunk h = hunks[i];
        const int32_t floor_a = out.empty() ? 0 : out.back().a1;
        while (h.a0 > floor_a && !(is_edge(l, h.a0) && is_edge(r, h.b0))) --h.a0, --h.b0;
        if (!out.empty() && h.a0 == floor_a) {
            out.back().a1 = h.a1;
            out.back().b1 = h.b1;
        } else {
            out.push_back(h);
        }
        // Up to the next hunk at most, which then joins this one.
        Hunk& k = out.back();
        const int32_t ceil_a = i + 1 < hunks.size() ? hunks[i + 1].a0 : static_cast<int32_t>(l.size());
        while (k.a1 < ceil_a && !(is_edge(l, k.a1) && is_edge(r, k.b1))) ++k.a1, ++k.b1;
    }
    hunks.swap(out);
}

// The adjacent byte pairs of a line (its ends count as NUL, which display
// text never holds), for the similarity of two lines: each pair once, sorted,
// with how often it occurs, for the exact count of pairs in common (a line
// over a small alphabet has few different pairs however long it is), and
// counted into 256 buckets, whose sum of smaller counts bounds that count
// from above at a fraction of the cost.
struct Profile {
    static constexpr size_t most = static_cast<size_t>(inline_profile_bytes) + 1;
    std::vector<uint16_t> pairs;
    std::vector<uint16_t> counts;
    size_t total = 0;
    alignas(16) uint8_t buckets[256];
};

// How often each pair occurs in a line: a table open to the pairs of one
// line at most, looked up by hashing (twice as many places as pairs, so a
// search seldom goes far).
struct PairCounts {
    struct Place {
        uint16_t pair, count;
    };
    Place places[1024];
    static_assert(sizeof places / sizeof places[0] >= 2 * Profile::most, "room for every pair");

    void clear() { std::memset(places, 0, sizeof places); }
    // The count of `pair`, a new one starting at 0.
    uint16_t& count(uint16_t pair) {
        size_t at = (pair * 40503u) >> 6 & 1023;
        while (places[at].count != 0 && places[at].pair != pair) at = (at + 1) & 1023;
        places[at].pair = pair;
        return places[at].count;
    }
};

void make_profile(std::string_view s, Profile& p) {
    PairCounts seen;
    seen.clear();
    const size_t n = std::min(s.size(), static_cast<size_t>(inline_profile_bytes));
    p.total = n + 1;
    // Four sets of bucket counters taken in turn: over a small alphabet the
    // same counter comes up again and again, and one set would make each
    // count wait for the one before.
    uint16_t bucket[4][256] = {};
    uint16_t distinct_pairs[Profile::most];
    size_t distinct = 0;
    unsigned prev = 0;
    for (size_t i = 0; i < p.total; ++i) {
        const unsigned c = i < n ? static_cast<unsigned char>(s[i]) : 0;
        const uint16_t pair = static_cast<uint16_t>(prev << 8 | c);
        if (seen.count(pair)++ == 0) distinct_pairs[distinct++] = pair;
        ++bucket[i & 3][(pair * 40503u) >> 8 & 255];
        prev = c;
    }
    for (size_t k = 0; k < 256; ++k) {
        const unsigned in_bucket = bucket[0][k] + bucket[1][k] + bucket[2][k] + bucket[3][k];
        p.buckets[k] = static_cast<uint8_t>(std::min(in_bucket, 255u));
    }
    std::sort(distinct_pairs, distinct_pairs + distinct);
    p.pairs.assign(distinct_pairs, distinct_pairs + distinct);
    p.counts.resize(distinct);
    for (size_t i = 0; i < distinct; ++i) p.counts[i] = seen.count(p.pairs[i]);
}

// At least the number of pairs the two lines have in common.
size_t common_at_most(const Profile& a, const Profile& b) {
#if defined(__SSE2__)
    __m128i sum = _mm_setzero_si128();
    for (size_t i = 0; i < 256; i += 16) {
        __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(a.buckets + i));
        __m128i y = _mm_load_si128(reinterpret_cast<const __m128i*>(b.buckets + i));
        sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_min_epu8(x, y), _mm_setzero_si128()));
    }
    return static_cast<size_t>(_mm_cvtsi128_si32(sum)) + static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sum, 8)));
#else
    size_t sum = 0;
    for (size_t i = 0; i < 256; ++i) sum += std::min(a.buckets[i], b.buckets[i]);
    return sum;
#endif
}

size_t common_exactly(const Profile& a, const Profile& b) {
    size_t common = 0;
    for (size_t i = 0, j = 0; i < a.pairs.size() && j < b.pairs.size();) {
        const uint16_t u = a.pairs[i], v = b.pairs[j];
        if (u == v) common += std::min(a.counts[i], b.counts[j]);
        i += u <= v;
        j += v <= u;
    }
    return common;
}

// The Dice coefficient of two lines, or 0 when it is surely below the
// pairing threshold.
double similarity(const Profile& a, const Profile& b) {
    double total = static_cast<double>(a.total + b.total);
    if (2.0 * static_cast<double>(common_at_most(a, b)) < inline_pair_threshold * total) return 0.0;
    return 2.0 * static_cast<double>(common_exactly(a, b)) / total;
}

// The lines of one side: given as a list, or read from a chunk as needed,
// so that a difference of a million lines costs nothing until asked for.
struct Lines {
    const std::vector<std::string_view>* list = nullptr;
    const Chunk* chunk = nullptr;
    std::string_view operator[](size_t i) const {
        if (list) return (*list)[i];
        return std::string_view(chunk->dtext[i], static_cast<size_t>(chunk->tlen[i]));
    }
};

// The profiles of a stretch's lines as counts over the pairs found in any of
// them, when they are few (lines over a small alphabet, whose pairs all
// look alike, so the bound of common_at_most never spares the exact count):
// the pairs two lines have in common are then counted a block of counts at
// a time instead of one pair at a time.
class DenseProfiles {
public:
    static constexpr size_t most_pairs = 256;

    // False when the lines hold more than most_pairs different pairs.
    bool make(const std::vector<Profile>& lp, const std::vector<Profile>& rp) {
        PairCounts index;   // a pair's place among the columns, plus one
        index.clear();
        size_t columns = 0;
        for (const std::vector<Profile>* side : {&lp, &rp})
            for (const Profile& p : *side)
                for (uint16_t pair : p.pairs) {
                    uint16_t& at = index.count(pair);
                    if (at != 0) continue;
                    if (columns == most_pairs) return false;
                    at = static_cast<uint16_t>(++columns);
                }
        // Columns in whole blocks of 16, the rest zero.
        stride_ = (columns + 15) / 16 * 16;
        counts_.assign((lp.size() + rp.size()) * stride_, 0);
        left_lines_ = lp.size();
        size_t line = 0;
        for (const std::vector<Profile>* side : {&lp, &rp})
            for (const Profile& p : *side) {
                for (size_t k = 0; k < p.pairs.size(); ++k)
                    counts_[line * stride_ + index.count(p.pairs[k]) - 1u] = p.counts[k];
                ++line;
            }
        return true;
    }

    // common_exactly of left line i and right line j.
    size_t common(size_t i, size_t j) const {
        const uint16_t* a = counts_.data() + i * stride_;
        const uint16_t* b = counts_.data() + (left_lines_ + j) * stride_;
        // Sixteen columns at a time, which the compiler turns into a few
        // vector instructions.
        uint32_t sum[16] = {};
        for (size_t k = 0; k < stride_; k += 16)
            for (size_t t = 0; t < 16; ++t) sum[t] += std::min(a[k + t], b[k + t]);
        size_t total = 0;
        for (uint32_t part : sum) total += part;
        return total;
    }

private:
    std::vector<uint16_t> counts_;   // stride_ per line, left lines first
    size_t stride_ = 0;
    size_t left_lines_ = 0;
};

// The pairing of greatest summed similarity between left[lb, le) and
// right[rb, re), by dynamic programming over the grid of left against right
// lines. left_partner[i] is for line lb + i, right_partner[j] for line
// rb + j; the partners written are indices into the whole sides.
void pair_stretch(const Lines& left, int32_t lb, int32_t le, const Lines& right, int32_t rb, int32_t re,
                  int32_t* left_partner, int32_t* right_partner) {
    const size_t nl = static_cast<size_t>(std::max(le - lb, 0)), nr = static_cast<size_t>(std::max(re - rb, 0));
    if (nl == 0 || nr == 0) return;
    std::vector<Profile> lp(nl), rp(nr);
    for (size_t i = 0; i < nl; ++i) make_profile(left[static_cast<size_t>(lb) + i], lp[i]);
    for (size_t j = 0; j < nr; ++j) make_profile(right[static_cast<size_t>(rb) + j], rp[j]);
    DenseProfiles dense;
    const bool is_dense = dense.make(lp, rp);
    // Either way the similarity of lines that can pair is the same: below
    // the threshold it may differ, but it is then never used.
    auto similarity_of = [&](size_t i, size_t j) {
        if (!is_dense) return similarity(lp[i], rp[j]);
        return 2.0 * static_cast<double>(dense.common(i, j)) / static_cast<double>(lp[i].total + rp[j].total);
    };
    enum : uint8_t { SKIP_LEFT, SKIP_RIGHT, PAIR };
    std::vector<uint8_t> choice(nl * nr);
    std::vector<double> above(nr + 1, 0.0), row(nr + 1, 0.0);
    for (size_t i = 1; i <= nl; ++i) {
        row[0] = 0.0;
        for (size_t j = 1; j <= nr; ++j) {
            double best = above[j];
            uint8_t how = SKIP_LEFT;
            if (row[j - 1] > best) best = row[j - 1], how = SKIP_RIGHT;
            double s = similarity_of(i - 1, j - 1);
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
            left_partner[i - 1] = rb + static_cast<int32_t>(j - 1);
            right_partner[j - 1] = lb + static_cast<int32_t>(i - 1);
            --i, --j;
        } else if (how == SKIP_LEFT) {
            --i;
        } else {
            --j;
        }
    }
}

// How a difference is cut into stretches: stretch k holds the left lines
// [k * nl / n, (k + 1) * nl / n) and the right lines likewise.
struct Stretches {
    int32_t nl = 0, nr = 0, n = 1;
    Stretches(int32_t left, int32_t right)
        : nl(left), nr(right), n(std::max(1, (std::max(left, right) + inline_stretch_lines - 1) / inline_stretch_lines)) {}
    static int32_t bound(int32_t count, int32_t k, int32_t n) {
        return static_cast<int32_t>(static_cast<int64_t>(count) * k / n);
    }
    int32_t left_begin(int32_t k) const { return bound(nl, k, n); }
    int32_t right_begin(int32_t k) const { return bound(nr, k, n); }
    // The stretch holding line i of a side of `count` lines.
    int32_t of(int32_t i, int32_t count) const {
        int32_t k = static_cast<int32_t>(static_cast<int64_t>(i) * n / std::max(count, 1));
        while (k + 1 < n && bound(count, k + 1, n) <= i) ++k;
        while (k > 0 && bound(count, k, n) > i) --k;
        return k;
    }
};

bool has_inline_changes(const Block& b) {
    return b.left.kind == DIFF && b.right.kind == DIFF && b.left.has_text() && b.right.has_text();
}

int32_t clamped_size(std::string_view s) {
    return static_cast<int32_t>(std::min(s.size(), static_cast<size_t>(INT32_MAX)));
}

// Hunks in the coordinates of l and r, once made readable: whole words,
// close changes joined, ends on whole characters and escapes.
void make_readable(std::vector<Hunk>& hunks, std::string_view l, std::string_view r) {
    widen_to_words(hunks, l, r);
    merge_close(hunks, 1);
    widen_to_edges(hunks, l, r);
}

// The rest of two lines, both within a piece: their common beginning and end
// set aside, the middles compared whole.
std::vector<Hunk> last_piece(std::string_view l, std::string_view r) {
    const int32_t nl = clamped_size(l), nr = clamped_size(r);
    int32_t prefix = 0;
    while (prefix < nl && prefix < nr && l[static_cast<size_t>(prefix)] == r[static_cast<size_t>(prefix)]) ++prefix;
    int32_t suffix = 0;
    while (suffix < nl - prefix && suffix < nr - prefix &&
           l[static_cast<size_t>(nl - 1 - suffix)] == r[static_cast<size_t>(nr - 1 - suffix)])
        ++suffix;
    const int32_t ml = nl - prefix - suffix, mr = nr - prefix - suffix;
    std::vector<Hunk> hunks;
    if (ml == 0 && mr == 0) return hunks;
    if (!myers_hunks(l.data() + prefix, ml, r.data() + prefix, mr, hunks)) {
        hunks.assign(1, Hunk{0, ml, 0, mr});
    }
    for (Hunk& h : hunks) h.a0 += prefix, h.a1 += prefix, h.b0 += prefix, h.b1 += prefix;
    make_readable(hunks, l, r);
    return hunks;
}

// The end of a piece of `s` from `from`: inline_piece_bytes on, moved out
// to an edge.
int32_t piece_end(std::string_view s, int32_t from) {
    int32_t end = from + std::min(inline_piece_bytes, clamped_size(s) - from);
    while (!is_edge(s, end)) ++end;
    return end;
}

// Where a piece's comparison is cut: the part before is final. The search's
// path from the pieces' starts to their ends is followed to its middle (as
// many bytes of the left piece and the right one behind it as ahead); the
// cut is at an edge of both lines in the equal stretch there, else in the
// next equal stretch. With none, the cut is at the pieces' ends.
struct Cut {
    int32_t a, b;
};
Cut find_cut(const std::vector<Hunk>& hunks, std::string_view l, std::string_view r) {
    const int32_t na = clamped_size(l), nb = clamped_size(r);
    const int32_t middle = (na + nb) / 2;
    // The equal stretches: before each hunk, and after the last.
    // An edge of both lines in the equal stretch of `length` bytes from
    // (a, b), looked for from `from` back, then on; never the pieces' start,
    // so that every piece moves on.
    auto edge_in_stretch = [&](int32_t a, int32_t b, int32_t length, int32_t from) -> std::optional<Cut> {
        for (int32_t k = from; k >= 0; --k)
            if (a + b + 2 * k > 0 && is_edge(l, a + k) && is_edge(r, b + k)) return Cut{a + k, b + k};
        for (int32_t k = from + 1; k <= length; ++k)
            if (is_edge(l, a + k) && is_edge(r, b + k)) return Cut{a + k, b + k};
        return std::nullopt;
    };
    int32_t a = 0, b = 0;
    bool passed_middle = false;
    for (size_t i = 0; i <= hunks.size(); ++i) {
        const int32_t length = i < hunks.size() ? hunks[i].a0 - a : na - a;
        if (passed_middle) {
            if (length > 0)
                if (std::optional<Cut> cut = edge_in_stretch(a, b, length, 0)) return *cut;
        } else if (a + b + 2 * length >= middle) {
            if (std::optional<Cut> cut = edge_in_stretch(a, b, length, std::max(0, (middle - a - b) / 2))) return *cut;
            passed_middle = true;
        }
        if (i == hunks.size()) break;
        a = hunks[i].a1;
        b = hunks[i].b1;
        passed_middle = passed_middle || a + b >= middle;
    }
    return {na, nb};
}

// Appends hunks of a piece that starts at (x, y) to the ranges found so far.
void add_ranges(PairProgress& p, const std::vector<Hunk>& hunks, int32_t x, int32_t y) {
    auto add = [](LineRanges& out, int32_t begin, int32_t end) {
        if (begin == end) return;
        if (!out.empty() && begin <= out.back().end) out.back().end = std::max(out.back().end, end);
        else out.push_back({begin, end});
    };
    for (const Hunk& h : hunks) {
        add(p.left, x + h.a0, x + h.a1);
        add(p.right, y + h.b0, y + h.b1);
    }
}

} // namespace

void compare_piece(PairProgress& p, std::string_view l, std::string_view r) {
    if (p.finished) return;
    const int32_t x = p.left_done, y = p.right_done;
    const int32_t nl = clamped_size(l), nr = clamped_size(r);
    if (nl - x <= inline_piece_bytes && nr - y <= inline_piece_bytes) {
        add_ranges(p, last_piece(l.substr(static_cast<size_t>(x), static_cast<size_t>(nl - x)),
                                 r.substr(static_cast<size_t>(y), static_cast<size_t>(nr - y))),
                   x, y);
        p.left_done = nl;
        p.right_done = nr;
        p.finished = true;
        return;
    }
    // Pieces start at edges, so looking at a piece alone finds the same
    // edges as looking at the whole line.
    const std::string_view a = l.substr(static_cast<size_t>(x), static_cast<size_t>(piece_end(l, x) - x));
    const std::string_view b = r.substr(static_cast<size_t>(y), static_cast<size_t>(piece_end(r, y) - y));
    std::vector<Hunk> hunks;
    if (!myers_hunks(a.data(), clamped_size(a), b.data(), clamped_size(b), hunks))
        hunks.assign(1, Hunk{0, clamped_size(a), 0, clamped_size(b)});
    const Cut cut = find_cut(hunks, a, b);
    if (cut.a < clamped_size(a) || cut.b < clamped_size(b))
        while (!hunks.empty() && hunks.back().a0 >= cut.a && hunks.back().b0 >= cut.b) hunks.pop_back();
    make_readable(hunks, a.substr(0, static_cast<size_t>(cut.a)), b.substr(0, static_cast<size_t>(cut.b)));
    add_ranges(p, hunks, x, y);
    p.left_done = x + cut.a;
    p.right_done = y + cut.b;
}

PairRanges diff_line_pair(std::string_view l, std::string_view r) {
    PairProgress p;
    while (!p.finished) compare_piece(p, l, r);
    return {std::move(p.left), std::move(p.right)};
}

double line_similarity(std::string_view a, std::string_view b) {
    Profile pa, pb;
    make_profile(a, pa);
    make_profile(b, pb);
    return 2.0 * static_cast<double>(common_exactly(pa, pb)) / static_cast<double>(pa.total + pb.total);
}

LinePairing pair_lines(const std::vector<std::string_view>& left, const std::vector<std::string_view>& right) {
    LinePairing out;
    out.left_partner.assign(left.size(), -1);
    out.right_partner.assign(right.size(), -1);
    Stretches st(static_cast<int32_t>(left.size()), static_cast<int32_t>(right.size()));
    for (int32_t k = 0; k < st.n; ++k)
        pair_stretch(Lines{&left, nullptr}, st.left_begin(k), st.left_begin(k + 1), Lines{&right, nullptr},
                     st.right_begin(k), st.right_begin(k + 1),
                     out.left_partner.data() + st.left_begin(k), out.right_partner.data() + st.right_begin(k));
    return out;
}

// One stretch of a Block's lines as the cache keeps it: partners of its
// lines, and per left line with a partner how far the two are compared.
struct InlineStretch {
    int32_t left_begin = 0, right_begin = 0;
    std::vector<int32_t> left_partner, right_partner;   // indices into the whole sides
    std::vector<PairProgress> pairs;                    // per left line
};

struct InlineBlock {
    Stretches stretches;
    Lines left, right;
    std::vector<std::unique_ptr<InlineStretch>> made;

    explicit InlineBlock(const Block& b) : InlineBlock(b.left, b.right) {}
    InlineBlock(const Chunk& l, const Chunk& r)
        : stretches(static_cast<int32_t>(l.dtext.size()), static_cast<int32_t>(r.dtext.size())),
          left{nullptr, &l}, right{nullptr, &r}, made(static_cast<size_t>(stretches.n)) {}

    InlineStretch& stretch(int32_t k) {
        std::unique_ptr<InlineStretch>& s = made[static_cast<size_t>(k)];
        if (!s) {
            s = std::make_unique<InlineStretch>();
            int32_t lb = stretches.left_begin(k), le = stretches.left_begin(k + 1);
            int32_t rb = stretches.right_begin(k), re = stretches.right_begin(k + 1);
            s->left_begin = lb;
            s->right_begin = rb;
            s->left_partner.assign(static_cast<size_t>(le - lb), -1);
            s->right_partner.assign(static_cast<size_t>(re - rb), -1);
            s->pairs.resize(static_cast<size_t>(le - lb));
            pair_stretch(left, lb, le, right, rb, re, s->left_partner.data(), s->right_partner.data());
        }
        return *s;
    }

    // The ranges of a line, complete up to byte `reach` of it, comparing it
    // further with its partner as needed.
    const LineRanges& line(Side side, int32_t i, int32_t reach) {
        static const LineRanges none;
        const int32_t count = side == LEFT ? stretches.nl : stretches.nr;
        if (i < 0 || i >= count) return none;
        InlineStretch& s = stretch(stretches.of(i, count));
        int32_t l = side == LEFT ? i : s.right_partner[static_cast<size_t>(i - s.right_begin)];
        if (l < 0) return none;
        size_t li = static_cast<size_t>(l - s.left_begin);
        int32_t r = s.left_partner[li];
        if (r < 0) return none;
        PairProgress& p = s.pairs[li];
        const std::string_view lt = left[static_cast<size_t>(l)], rt = right[static_cast<size_t>(r)];
        while (!p.finished && (side == LEFT ? p.left_done : p.right_done) < reach) compare_piece(p, lt, rt);
        return side == LEFT ? p.left : p.right;
    }
};

InlineChanges compute_inline_changes(const Block& b) {
    InlineChanges ic;
    ic.ranges[LEFT].resize(b.left.dtext.size());
    ic.ranges[RIGHT].resize(b.right.dtext.size());
    ic.pairing.left_partner.assign(b.left.dtext.size(), -1);
    ic.pairing.right_partner.assign(b.right.dtext.size(), -1);
    if (!has_inline_changes(b)) return ic;
    InlineBlock ib(b);
    for (Side side : {LEFT, RIGHT}) {
        for (size_t i = 0; i < ic.ranges[side].size(); ++i) {
            ic.ranges[side][i] = ib.line(side, static_cast<int32_t>(i), INT32_MAX);
            InlineStretch& s = ib.stretch(ib.stretches.of(static_cast<int32_t>(i), static_cast<int32_t>(ic.ranges[side].size())));
            (side == LEFT ? ic.pairing.left_partner : ic.pairing.right_partner)[i] =
                side == LEFT ? s.left_partner[i - static_cast<size_t>(s.left_begin)]
                             : s.right_partner[i - static_cast<size_t>(s.right_begin)];
        }
    }
    return ic;
}

InlineCache::InlineCache() = default;
InlineCache::~InlineCache() = default;

void InlineCache::clear() { blocks_.clear(); }

// Whether two chunks of a three-way stretch are changed lines to compare.
bool changed_pair(const Chunk& a, const Chunk& b) {
    return a.kind == DIFF && b.kind == DIFF && a.has_text() && b.has_text();
}

const LineRanges& InlineCache::line(const Block& b, Side side, int32_t line, int32_t reach) {
    static const LineRanges none;
    if (b.stretch != StretchKind::same) return three_way_line(b, side, line, reach);
    if (!has_inline_changes(b) || (side != LEFT && side != RIGHT)) return none;
    const Chunk& c = chunk_of(b, side);
    if (line < 0 || static_cast<size_t>(line) >= c.dtext.size()) return none;
    std::unique_ptr<InlineBlock>& entry = blocks_[&b];
    if (!entry) entry = std::make_unique<InlineBlock>(b);
    return entry->line(side, line, reach);
}

// A three-way stretch compares each version with the base: local's lines
// pair with base's (local in the left role), base's with remote's (remote
// in the right role). The base's own lines show their changes against the
// version that changed them, local's when both did.
const LineRanges& InlineCache::three_way_line(const Block& b, Side side, int32_t line, int32_t reach) {
    static const LineRanges none;
    const bool local_pair = side == LEFT || (side == BASE && b.left.kind == DIFF);
    const Chunk& version = local_pair ? b.left : b.right;
    if (side != LEFT && side != RIGHT && side != BASE) return none;
    if (!changed_pair(version, b.base)) return none;
    const Chunk& c = chunk_of(b, side);
    if (line < 0 || static_cast<size_t>(line) >= c.dtext.size()) return none;
    std::unique_ptr<InlineBlock>& entry = blocks_[&version];
    if (!entry) entry = local_pair ? std::make_unique<InlineBlock>(b.left, b.base)
                                   : std::make_unique<InlineBlock>(b.base, b.right);
    // The role of `side` in its pair.
    const Side role = side == BASE ? (local_pair ? RIGHT : LEFT) : side;
    return entry->line(role, line, reach);
}
