#include "find.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
bool is_lower_letter(unsigned char c) { return c >= 'a' && c <= 'z'; }

// A rough guess at how often a byte occurs in text and program source: the
// scan filters on the two rarest bytes of the needle, so it stops at as few
// places as possible.
int commonness(unsigned char c) {
    static const char by_frequency[] = "etaoinsrhldcumfpgwybvkxjqz";
    if (c == ' ') return 100;
    if (const char* p = std::strchr(by_frequency, c); p && c)
        return 90 - 3 * static_cast<int>(p - by_frequency);
    if (c >= 'A' && c <= 'Z') return commonness(static_cast<unsigned char>(c + 32)) / 3;
    if (c >= '0' && c <= '9') return 30;
    if (c < 0x80 && std::strchr("_.,;:()=\"'-/*{}[]<>", c) && c) return 20;
    return 5;
}

// The needle, folded to lower case when case is ignored, with the offsets
// of its two rarest bytes.
struct Needle {
    std::string bytes;
    bool ignore_case = false;
    size_t first = 0;
    size_t second = 0;

    Needle(std::string_view text, bool fold_case) : bytes(text), ignore_case(fold_case) {
        auto weight = [&](unsigned char c) {
            if (ignore_case && is_lower_letter(c)) return commonness(c) + commonness(static_cast<unsigned char>(c - 32));
            return commonness(c);
        };
        if (ignore_case)
            for (char& c : bytes) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
        std::vector<size_t> order(bytes.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return weight(static_cast<unsigned char>(bytes[a])) < weight(static_cast<unsigned char>(bytes[b]));
        });
        first = order[0];
        second = order.size() > 1 ? order[1] : order[0];
    }

    bool matches_at(const char* p) const {
        if (!ignore_case) return std::memcmp(p, bytes.data(), bytes.size()) == 0;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (fold(static_cast<unsigned char>(p[i])) != static_cast<unsigned char>(bytes[i])) return false;
        return true;
    }
};

// The first place in [p, end) where the needle begins and ends within the
// range, or null.
const char* scan(const char* p, const char* end, const Needle& nd) {
    const size_t k = nd.bytes.size();
    if (end - p < static_cast<std::ptrdiff_t>(k)) return nullptr;
    const char* last = end - k;  // the last place the needle can begin
    if (k == 1 && !nd.ignore_case) return static_cast<const char*>(std::memchr(p, nd.bytes[0], static_cast<size_t>(end - p)));
#if defined(__SSE2__)
    // Sixteen candidate places at once: the needle's two rarest bytes must
    // both be where they belong. Setting bit 0x20 folds letters to lower
    // case (and a few other bytes onto others, which the full comparison
    // then rejects).
    const unsigned char c1 = static_cast<unsigned char>(nd.bytes[nd.first]);
    const unsigned char c2 = static_cast<unsigned char>(nd.bytes[nd.second]);
    const __m128i want1 = _mm_set1_epi8(static_cast<char>(c1));
    const __m128i want2 = _mm_set1_epi8(static_cast<char>(c2));
    const __m128i fold1 = _mm_set1_epi8(nd.ignore_case && is_lower_letter(c1) ? 0x20 : 0);
    const __m128i fold2 = _mm_set1_epi8(nd.ignore_case && is_lower_letter(c2) ? 0x20 : 0);
    for (; last - p >= 15; p += 16) {
        __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + nd.first)), fold1);
        __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + nd.second)), fold2);
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, want1), _mm_cmpeq_epi8(b, want2))));
        while (mask) {
            const char* q = p + __builtin_ctz(mask);
            if (nd.matches_at(q)) return q;
            mask &= mask - 1;
        }
    }
#endif
    for (; p <= last; ++p)
        if (nd.matches_at(p)) return p;
    return nullptr;
}

struct Hit {
    int32_t line;
    int32_t begin;
};

int32_t line_count(const Chunk& c) { return static_cast<int32_t>(c.dtext.size()); }

// Lines i, i+1, ... of a chunk that lie one after another in memory, each
// followed by its NUL, as the builder leaves the lines of a file read whole,
// can be scanned as one range: the needle holds no NUL, so no match spans
// two lines. Returns the end of the run of lines starting at i, below hi.
int32_t contiguous_run(const Chunk& c, int32_t i, int32_t hi) {
    const char* end = c.dtext[static_cast<size_t>(i)] + c.tlen[static_cast<size_t>(i)];
    int32_t j = i + 1;
    while (j < hi && c.dtext[static_cast<size_t>(j)] == end + 1) {
        end = c.dtext[static_cast<size_t>(j)] + c.tlen[static_cast<size_t>(j)];
        ++j;
    }
    return j;
}

// Which line of the run [i, j) holds the byte at q.
Hit hit_in_run(const Chunk& c, int32_t i, int32_t j, const char* q) {
    auto begin = c.dtext.begin() + i;
    auto it = std::upper_bound(begin, c.dtext.begin() + j, q, std::less<const char*>()) - 1;
    int32_t line = static_cast<int32_t>(it - c.dtext.begin());
    return {line, static_cast<int32_t>(q - *it)};
}

// The first match in lines [lo, hi) of a chunk, from byte `column` of line lo.
std::optional<Hit> first_in(const Chunk& c, int32_t lo, int32_t hi, int32_t column, const Needle& nd) {
    hi = std::min(hi, line_count(c));
    if (lo >= hi) return std::nullopt;
    const char* s = c.dtext[static_cast<size_t>(lo)];
    int32_t len = c.tlen[static_cast<size_t>(lo)];
    if (column < len)
        if (const char* q = scan(s + std::max(column, 0), s + len, nd)) return Hit{lo, static_cast<int32_t>(q - s)};
    for (int32_t i = lo + 1; i < hi;) {
        int32_t j = contiguous_run(c, i, hi);
        const char* start = c.dtext[static_cast<size_t>(i)];
        const char* end = c.dtext[static_cast<size_t>(j - 1)] + c.tlen[static_cast<size_t>(j - 1)];
        if (const char* q = scan(start, end, nd)) return hit_in_run(c, i, j, q);
        i = j;
    }
    return std::nullopt;
}

// The last match in lines [lo, hi) that begins before byte `limit` of line
// hi - 1. Looks at the lines nearest hi first, a stretch at a time (each
// read upwards, see search_backwards), so a match close by is found without
// scanning the whole chunk.
std::optional<Hit> last_in(const Chunk& c, int32_t lo, int32_t hi, int32_t limit, const Needle& nd) {
    if (hi > line_count(c)) {
        hi = line_count(c);
        limit = INT32_MAX;
    }
    if (lo >= hi) return std::nullopt;
    std::optional<Hit> found;
    const char* s = c.dtext[static_cast<size_t>(hi - 1)];
    const char* end = s + c.tlen[static_cast<size_t>(hi - 1)];
    for (const char* q = scan(s, end, nd); q && q - s < limit; q = scan(q + 1, end, nd))
        found = Hit{hi - 1, static_cast<int32_t>(q - s)};
    if (found) return found;
    constexpr int32_t stretch = 4096;
    for (int32_t top = hi - 1; top > lo; top -= stretch) {
        int32_t bottom = std::max(lo, top - stretch);
        for (int32_t i = bottom; i < top;) {
            int32_t j = contiguous_run(c, i, top);
            const char* start = c.dtext[static_cast<size_t>(i)];
            const char* run_end = c.dtext[static_cast<size_t>(j - 1)] + c.tlen[static_cast<size_t>(j - 1)];
            const char* at = nullptr;
            for (const char* q = scan(start, run_end, nd); q; q = scan(q + 1, run_end, nd)) at = q;
            if (at) found = hit_in_run(c, i, j, at);
            i = j;
        }
        if (found) return found;
    }
    return std::nullopt;
}


// The Block holding a row; the first for a row before the start, the last
// for one past the end.
const Block* block_at(const DiffInfo& info, int32_t row) {
    if (!info.first) return nullptr;
    if (row >= info.nrows / 2) {
        const Block* b = info.last;
        while (b->prev && b->firstrow > row) b = b->prev;
        return b;
    }
    const Block* b = info.first;
    while (b->next && b->firstrow + b->nrows <= row) b = b->next;
    return b;
}

// The sides in the order their panes stand, left to right.
std::vector<Side> pane_order(const DiffInfo& info) {
    if (info.three_way) return {LEFT, BASE, RIGHT};
    return {LEFT, RIGHT};
}

// Where a side's pane stands among the panes, for ordering matches on one row.
int rank(Side side) { return side == LEFT ? 0 : side == BASE ? 1 : 2; }

// The first match at or after `from`, in rows up to `stop`.
std::optional<FindMatch> search_forwards(const DiffInfo& info, const TextPlace& from, int32_t stop, const Needle& nd) {
    if (from.row >= info.nrows) return std::nullopt;
    const std::vector<Side> sides = pane_order(info);
    for (const Block* b = block_at(info, from.row); b && b->firstrow <= stop; b = b->next) {
        std::optional<FindMatch> best;
        int32_t best_line = INT32_MAX;
        for (Side side : sides) {
            const Chunk& c = chunk_of(*b, side);
            // A SAME Block's right chunk and a BLANK chunk hold no text.
            if (!c.has_text()) continue;
            int32_t lo = 0, column = 0;
            if (from.row >= b->firstrow) {
                lo = from.row - b->firstrow;
                if (side == from.side) column = from.column;
                else if (rank(side) < rank(from.side)) ++lo;    // this row's pane left of `from`'s comes before it
            }
            // Further right, only a row above the match of a pane to the left can win.
            int32_t hi = std::min(stop - b->firstrow + 1, best_line);
            if (auto h = first_in(c, lo, hi, column, nd)) {
                best = FindMatch{b->firstrow + h->line, side, h->begin,
                                 h->begin + static_cast<int32_t>(nd.bytes.size()), false};
                best_line = h->line;
            }
        }
        if (best) return best;
    }
    return std::nullopt;
}

// The last match in Block b before `from`, in rows from `stop` on.
std::optional<FindMatch> last_in_block(const std::vector<Side>& sides, const Block* b, const TextPlace& from,
                                       int32_t stop, const Needle& nd) {
    std::optional<FindMatch> best;
    int32_t best_line = -1;
    for (auto side_at = sides.rbegin(); side_at != sides.rend(); ++side_at) {
        const Side side = *side_at;
        const Chunk& c = chunk_of(*b, side);
        if (!c.has_text()) continue;
        int32_t hi = line_count(c), limit = INT32_MAX;
        if (from.row < b->firstrow + b->nrows) {
            int32_t r = from.row - b->firstrow;
            if (side == from.side) hi = r + 1, limit = from.column;
            else if (rank(side) < rank(from.side)) hi = r + 1;     // this row's pane left of `from`'s comes before it
            else hi = r;
        }
        // Further left, only a row below the match of a pane to the right can win.
        int32_t lo = std::max({0, stop - b->firstrow, best_line + 1});
        if (auto h = last_in(c, lo, hi, limit, nd)) {
            best = FindMatch{b->firstrow + h->line, side, h->begin, h->begin + static_cast<int32_t>(nd.bytes.size()),
                             false};
            best_line = h->line;
        }
    }
    return best;
}

// The last match before `from`, in rows from `stop` on. Memory is read much
// faster upwards than downwards, so the Blocks are taken a window of some
// thousand rows at a time, from the bottom up, and each window is searched
// from its top down.
std::optional<FindMatch> search_backwards(const DiffInfo& info, const TextPlace& from, int32_t stop, const Needle& nd) {
    if (from.row < 0) return std::nullopt;
    constexpr int32_t window_rows = 16384;
    const std::vector<Side> sides = pane_order(info);
    const Block* bottom = block_at(info, from.row);
    while (bottom && bottom->firstrow + bottom->nrows > stop) {
        const Block* top = bottom;
        int32_t rows = bottom->nrows;
        while (top->prev && rows < window_rows && top->prev->firstrow + top->prev->nrows > stop) {
            top = top->prev;
            rows += top->nrows;
        }
        std::optional<FindMatch> best;
        for (const Block* b = top;; b = b->next) {
            if (auto m = last_in_block(sides, b, from, stop, nd)) best = m;
            if (b == bottom) break;
        }
        if (best) return best;
        bottom = top->prev;
    }
    return std::nullopt;
}

} // namespace

std::optional<FindMatch> find_text(const DiffInfo& info, std::string_view needle, TextPlace from,
                                   FindOptions options) {
    if (needle.empty() || needle.find('\0') != std::string_view::npos ||
        needle.find('\n') != std::string_view::npos || !info.first || info.nrows <= 0)
        return std::nullopt;
    Needle nd(needle, options.ignore_case);
    if (from.row < 0) from = TextPlace{-1, RIGHT, INT32_MAX};
    if (from.row >= info.nrows) from = TextPlace{info.nrows, LEFT, 0};
    if (from.side != LEFT && from.side != RIGHT && !(info.three_way && from.side == BASE)) from.side = RIGHT;
    std::optional<FindMatch> m;
    if (!options.backwards) {
        m = search_forwards(info, from, info.nrows - 1, nd);
        if (!m && from.row >= 0) {
            m = search_forwards(info, TextPlace{0, LEFT, 0}, std::min(from.row, info.nrows - 1), nd);
            if (m) m->wrapped = true;
        }
    } else {
        m = search_backwards(info, from, 0, nd);
        if (!m && from.row < info.nrows) {
            m = search_backwards(info, TextPlace{info.nrows, LEFT, 0}, std::max(from.row, 0), nd);
            if (m) m->wrapped = true;
        }
    }
    return m;
}
