// Finding text in both panes: order of places, wrapping round, case, and
// agreement with a plain search of every place on generated comparisons.
#include "blocks.h"
#include "find.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string show(const std::optional<FindMatch>& m) {
    if (!m) return "none";
    return "row " + std::to_string(m->row) + (m->side == LEFT ? " left " : " right ") + std::to_string(m->begin) +
           "-" + std::to_string(m->end) + (m->wrapped ? " wrapped" : "");
}

// Rows: 0-2 unchanged, 3-5 a change (2 lines against 3), 6 a line only on
// the left, 7 unchanged, 8 a line only on the right.
void fill_sample(blocks::Comparison& cmp) {
    cmp.same({"alpha one", "beta two", "gamma three"});
    cmp.change({"delta four", "epsilon"}, {"delta FOUR", "zeta", "eta needle"});
    cmp.left_only({"theta needle"});
    cmp.same({"iota needle iota needle"});
    cmp.right_only({"kappa"});
}

TEST(Find, Table) {
    blocks::Comparison cmp;
    fill_sample(cmp);
    const FindOptions forwards{}, backwards{true, false}, forwards_any_case{false, true},
        backwards_any_case{true, true};
    struct Case {
        const char* needle;
        TextPlace from;
        FindOptions options;
        const char* want;
    };
    const Case cases[] = {
        // Forwards, from one match to the next.
        {"needle", {0, LEFT, 0}, forwards, "row 5 right 4-10"},
        {"needle", {5, RIGHT, 10}, forwards, "row 6 left 6-12"},
        {"needle", {6, LEFT, 12}, forwards, "row 7 left 5-11"},
        {"needle", {7, LEFT, 11}, forwards, "row 7 left 17-23"},
        {"needle", {7, LEFT, 6}, forwards, "row 7 left 17-23"},
        {"needle", {7, LEFT, 5}, forwards, "row 7 left 5-11"},
        // Wrapping round the end, and the start.
        {"needle", {7, LEFT, 23}, forwards, "row 5 right 4-10 wrapped"},
        {"alpha", {0, LEFT, 1}, forwards, "row 0 left 0-5 wrapped"},
        {"needle", {1000, LEFT, 0}, forwards, "row 5 right 4-10 wrapped"},
        {"needle", {-5, RIGHT, 0}, forwards, "row 5 right 4-10"},
        // Backwards.
        {"needle", {7, LEFT, 17}, backwards, "row 7 left 5-11"},
        {"needle", {7, LEFT, 5}, backwards, "row 6 left 6-12"},
        {"needle", {6, LEFT, 6}, backwards, "row 5 right 4-10"},
        {"needle", {8, RIGHT, 0}, backwards, "row 7 left 17-23"},
        {"needle", {5, RIGHT, 4}, backwards, "row 7 left 17-23 wrapped"},
        {"alpha", {0, LEFT, 0}, backwards, "row 0 left 0-5 wrapped"},
        {"kappa", {-1, LEFT, 0}, backwards, "row 8 right 0-5 wrapped"},
        // An unchanged row is one place, its left pane: found once, on the left.
        {"needle", {7, RIGHT, 0}, forwards, "row 5 right 4-10 wrapped"},
        {"iota", {7, RIGHT, 0}, backwards, "row 7 left 12-16"},
        {"beta", {0, LEFT, 0}, forwards, "row 1 left 0-4"},
        // In a changed row the left pane comes first; a match on the right only.
        {"delta", {3, LEFT, 1}, forwards, "row 3 right 0-5"},
        {"delta", {3, RIGHT, 0}, backwards, "row 3 left 0-5"},
        {"zeta", {0, LEFT, 0}, forwards, "row 4 right 0-4"},
        {"eta", {4, RIGHT, 2}, forwards, "row 5 right 0-3"},
        {"eta", {4, RIGHT, 2}, backwards, "row 4 right 1-4"},
        {"eta", {4, RIGHT, 1}, backwards, "row 1 left 1-4"},
        {"kappa", {0, LEFT, 0}, forwards, "row 8 right 0-5"},
        // Case.
        {"four", {0, LEFT, 0}, forwards, "row 3 left 6-10"},
        {"FOUR", {0, LEFT, 0}, forwards, "row 3 right 6-10"},
        {"Four", {0, LEFT, 0}, forwards, "none"},
        {"Four", {0, LEFT, 0}, forwards_any_case, "row 3 left 6-10"},
        {"four", {3, LEFT, 7}, forwards_any_case, "row 3 right 6-10"},
        {"ALPHA", {3, LEFT, 0}, backwards_any_case, "row 0 left 0-5"},
        {"NEEDLE", {0, LEFT, 0}, forwards, "none"},
        // Not found, and needles that can never match.
        {"omega", {0, LEFT, 0}, forwards, "none"},
        {"omega", {4, RIGHT, 2}, backwards_any_case, "none"},
        {"", {0, LEFT, 0}, forwards, "none"},
        {"one\nbeta", {0, LEFT, 0}, forwards, "none"},
        {"onebeta", {0, LEFT, 0}, forwards_any_case, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.needle + "' from row " + std::to_string(c.from.row) +
                     (c.from.side == LEFT ? " left " : " right ") + std::to_string(c.from.column) +
                     (c.options.backwards ? " backwards" : " forwards") + (c.options.ignore_case ? " any case" : ""));
        EXPECT_EQ(show(find_text(cmp.info(), c.needle, c.from, c.options)), c.want);
    }
    // A needle holding a NUL never matches across the end of a line.
    EXPECT_EQ(show(find_text(cmp.info(), std::string_view("one\0beta", 8), {0, LEFT, 0})), "none");
    EXPECT_EQ(show(find_text(cmp.info(), std::string_view("one\0", 4), {0, LEFT, 0})), "none");
}

TEST(Find, FarAway) {
    // Five unchanged stretches of 9,000 rows with changes between them; the
    // only match is near the top, far more rows away than the search takes
    // at a time when it goes backwards.
    blocks::Comparison cmp;
    for (int i = 0; i < 5; ++i) {
        std::vector<std::string> lines(9000, "filler text");
        if (i == 0) lines[100] = "the needle";
        cmp.same(lines);
        cmp.change({"left"}, {"right"});
    }
    const int32_t last = cmp.info().nrows - 1;
    const FindOptions backwards{true, false};
    EXPECT_EQ(show(find_text(cmp.info(), "needle", {last, RIGHT, 0}, backwards)), "row 100 left 4-10");
    EXPECT_EQ(show(find_text(cmp.info(), "needle", {8999, LEFT, 0}, backwards)), "row 100 left 4-10");
    EXPECT_EQ(show(find_text(cmp.info(), "needle", {100, LEFT, 4}, backwards)), "row 100 left 4-10 wrapped");
    EXPECT_EQ(show(find_text(cmp.info(), "needle", {101, LEFT, 0})), "row 100 left 4-10 wrapped");
    EXPECT_EQ(show(find_text(cmp.info(), "right", {last, RIGHT, 1}, backwards)), "row 45004 right 0-5");
    EXPECT_EQ(show(find_text(cmp.info(), "right", {last, LEFT, 0}, backwards)), "row 36003 right 0-5");
}

TEST(Find, EmptyComparison) {
    DiffInfo empty;
    EXPECT_EQ(show(find_text(empty, "x", {0, LEFT, 0})), "none");
}

// Every match of every place, in the order of places, found the slow way.
struct Place {
    int32_t row;
    Side side;
    int32_t begin;
    bool operator<(const TextPlace& p) const {
        return std::tie(row, side, begin) < std::tie(p.row, p.side, p.column);
    }
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::vector<Place> all_matches(const DiffInfo& info, const std::string& needle, bool ignore_case) {
    std::vector<Place> out;
    for (const Block* b = info.first; b; b = b->next) {
        for (int32_t r = 0; r < b->nrows; ++r) {
            for (Side side : {LEFT, RIGHT}) {
                const Chunk& c = side == LEFT ? b->left : b->right;
                if (!c.has_text() || r >= c.nlines) continue;
                std::string text(c.dtext[static_cast<size_t>(r)], static_cast<size_t>(c.tlen[static_cast<size_t>(r)]));
                for (size_t at = 0; at + needle.size() <= text.size(); ++at) {
                    bool hit = true;
                    for (size_t k = 0; k < needle.size() && hit; ++k)
                        hit = ignore_case ? lower(text[at + k]) == lower(needle[k]) : text[at + k] == needle[k];
                    if (hit) out.push_back({b->firstrow + r, side, static_cast<int32_t>(at)});
                }
            }
        }
    }
    return out;
}

std::string expected(const std::vector<Place>& matches, const TextPlace& from, const FindOptions& o, size_t len) {
    if (matches.empty()) return "none";
    auto make = [&](const Place& p, bool wrapped) {
        return FindMatch{p.row, p.side, p.begin, p.begin + static_cast<int32_t>(len), wrapped};
    };
    if (!o.backwards) {
        for (const Place& p : matches)
            if (!(p < from)) return show(make(p, false));
        return show(make(matches.front(), true));
    }
    for (auto it = matches.rbegin(); it != matches.rend(); ++it)
        if (*it < from) return show(make(*it, false));
    return show(make(matches.back(), true));
}

struct Rng {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    std::string text(size_t max_len) {
        static const char alphabet[] = "abAB c";
        std::string s;
        for (size_t n = next() % (max_len + 1); n > 0; --n) s += alphabet[next() % 6];
        return s;
    }
    std::vector<std::string> lines(size_t max_count, size_t max_len, size_t at_least = 1) {
        std::vector<std::string> out(at_least + next() % max_count);
        for (std::string& s : out) s = text(max_len);
        return out;
    }
};

TEST(Find, AgreesWithASearchOfEveryPlace) {
    Rng rng{11};
    for (int round = 0; round < 12; ++round) {
        // Mixed Blocks, some long enough to be searched backwards a stretch
        // at a time, some lines stored apart so the scan sees short runs.
        blocks::Comparison cmp;
        bool same_last = false;
        // The first rounds have unchanged stretches of thousands of rows, so
        // a backward search goes through more than one window of Blocks and
        // more than one stretch of lines in a Block.
        bool long_same = round < 1;
        for (int i = 0; i < 14; ++i) {
            bool apart = rng.next() % 3 == 0;
            switch (long_same ? (i % 2 ? 1 + rng.next() % 3 : 0) : rng.next() % 4) {
            case 0:
                if (same_last) continue;
                cmp.same(long_same ? rng.lines(3000, 12, 4100) : rng.lines(40, 70), apart);
                same_last = true;
                continue;
            case 1: cmp.change(rng.lines(4, 40), rng.lines(4, 40), apart); break;
            case 2: cmp.left_only(rng.lines(3, 40)); break;
            default: cmp.right_only(rng.lines(3, 40)); break;
            }
            same_last = false;
        }
        const DiffInfo& info = cmp.info();
        for (int q = 0; q < (long_same ? 200 : 60); ++q) {
            std::string needle = rng.text(3 + q % 20);
            if (needle.empty()) needle = "a";
            FindOptions o{rng.next() % 2 == 0, rng.next() % 2 == 0};
            TextPlace from{static_cast<int32_t>(rng.next() % static_cast<uint32_t>(info.nrows + 2)) - 1,
                           rng.next() % 2 ? LEFT : RIGHT, static_cast<int32_t>(rng.next() % 50)};
            std::vector<Place> matches = all_matches(info, needle, o.ignore_case);
            TextPlace clamped = from;
            if (from.row < 0) clamped = {-1, RIGHT, INT32_MAX};
            if (from.row >= info.nrows) clamped = {info.nrows, LEFT, 0};
            SCOPED_TRACE("round " + std::to_string(round) + " '" + needle + "' from row " + std::to_string(from.row) +
                         (from.side == LEFT ? " left " : " right ") + std::to_string(from.column) +
                         (o.backwards ? " backwards" : " forwards") + (o.ignore_case ? " any case" : ""));
            ASSERT_EQ(show(find_text(info, needle, from, o)), expected(matches, clamped, o, needle.size()));
        }
    }
}

} // namespace
