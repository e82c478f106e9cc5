// Changes within lines: the ranges marked in a pair of lines, how the lines
// of a difference are paired, and the cache the view keeps.
#include "blocks.h"
#include "display_form.h"
#include "inline_changes.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string show(const LineRanges& ranges) {
    std::string out;
    for (const CharRange& r : ranges) out += "[" + std::to_string(r.begin) + "," + std::to_string(r.end) + ")";
    return out.empty() ? "none" : out;
}

// "abcd " a thousand times, with bytes replaced at the given places.
std::string long_line(std::vector<std::pair<size_t, char>> changes) {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "abcd ";
    for (auto [at, c] : changes) s[at] = c;
    return s;
}

TEST(InlineChanges, RangesOfLinePairs) {
    struct Case {
        const char* what;
        std::string left, right;
        LineRanges want_left, want_right;
    };
    const Case cases[] = {
        {"one changed character", "int x = 1;", "int x = 2;", {{8, 9}}, {{8, 9}}},
        {"a changed word takes the whole word", "the quick brown fox", "the quick green fox", {{10, 15}}, {{10, 15}}},
        {"a typo in a word stays one character", "colour", "color", {{4, 5}}, {}},
        {"a change inside a long word stays exact", "value1 = 0", "value2 = 0", {{5, 6}}, {{5, 6}}},
        {"inserted text is marked on its side only", "call(a, b)", "call(a, c, b)", {}, {{8, 11}}},
        {"text added at the end", "foo(a)", "foo(a);", {}, {{6, 7}}},
        {"no common characters", "abc", "xyz", {{0, 3}}, {{0, 3}}},
        {"identical lines", "same text", "same text", {}, {}},
        {"both empty", "", "", {}, {}},
        {"one empty", "", "text", {}, {{0, 4}}},
        {"a single common character between changes is marked too", "ab-cd", "xy-zw", {{0, 5}}, {{0, 5}}},
        {"two common characters between changes are not", "ab--cd", "xy--zw", {{0, 2}, {4, 6}}, {{0, 2}, {4, 6}}},
        {"two separate changes", "f(1, x, 2)", "f(3, x, 4)", {{2, 3}, {8, 9}}, {{2, 3}, {8, 9}}},
        {"UTF-8: a common first byte is not split off", "caf\xc3\xa9 noir", "caf\xc3\xa8 noir", {{3, 5}}, {{3, 5}}},
        {"UTF-8: a common last byte is not split off", "x\xce\xa9y", "x\xc3\xa9y", {{1, 3}}, {{1, 3}}},
        {"UTF-8: a three-byte character against a two-byte one", "a \xe2\x82\xac b", "a \xc2\xa3 b", {{2, 5}}, {{2, 4}}},
        {"a long line within the bound keeps its small ranges", long_line({{104, '-'}, {4099, '-'}}),
         long_line({}), {{104, 105}, {4099, 4100}}, {{104, 105}, {4099, 4100}}},
        {"a long line is compared piece by piece: changes far apart stay small",
         long_line({{104, '-'}, {4904, '-'}}), long_line({}), {{104, 105}, {4904, 4905}}, {{104, 105}, {4904, 4905}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PairRanges got = diff_line_pair(c.left, c.right);
        EXPECT_EQ(show(got.left), show(c.want_left));
        EXPECT_EQ(show(got.right), show(c.want_right));
    }
}

TEST(InlineChanges, TooMuchWorkMarksTheMiddle) {
    // Two runs of n bytes replaced, 2n insertions and deletions each: with
    // n = 10 (40 in all) each is marked on its own; with n = 100 (400, more
    // than the search's steps allow) everything between the first and the
    // last change is.
    auto line = [](size_t n, char first, char second) {
        return "<" + std::string(n, first) + " ... " + std::string(n, second) + ">";
    };
    PairRanges within = diff_line_pair(line(10, 'p', 'r'), line(10, 'q', 's'));
    EXPECT_EQ(show(within.left), "[1,11)[16,26)");
    EXPECT_EQ(show(within.right), "[1,11)[16,26)");
    PairRanges over = diff_line_pair(line(100, 'p', 'r'), line(100, 'q', 's'));
    EXPECT_EQ(show(over.left), "[1,206)");
    EXPECT_EQ(show(over.right), "[1,206)");
}

// Small deterministic generator for the property checks.
struct Rng {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
};

// Lines made of whole characters (some of them several bytes of UTF-8);
// the right line is often the left one edited here and there.
std::pair<std::string, std::string> random_pair(Rng& rng) {
    static const std::vector<std::string> alphabet = {"a", "b", "c", " ", "x", "_", ",", "\xc3\xa9", "\xe2\x82\xac"};
    std::vector<std::string> left, right;
    size_t n = rng.next() % 31;
    for (size_t i = 0; i < n; ++i) left.push_back(alphabet[rng.next() % alphabet.size()]);
    if (rng.next() % 4 == 0) {
        size_t m = rng.next() % 31;
        for (size_t i = 0; i < m; ++i) right.push_back(alphabet[rng.next() % alphabet.size()]);
    } else {
        right = left;
        for (uint32_t edits = rng.next() % 5; edits > 0; --edits) {
            size_t at = rng.next() % (right.size() + 1);
            switch (rng.next() % 3) {
            case 0: right.insert(right.begin() + static_cast<std::ptrdiff_t>(at), alphabet[rng.next() % alphabet.size()]); break;
            case 1: if (at < right.size()) right.erase(right.begin() + static_cast<std::ptrdiff_t>(at)); break;
            default: if (at < right.size()) right[at] = alphabet[rng.next() % alphabet.size()]; break;
            }
        }
    }
    std::string l, r;
    for (const std::string& c : left) l += c;
    for (const std::string& c : right) r += c;
    return {l, r};
}

std::string unmarked(const std::string& s, const LineRanges& ranges) {
    std::string out;
    size_t at = 0;
    for (const CharRange& r : ranges) {
        out += s.substr(at, static_cast<size_t>(r.begin) - at);
        at = static_cast<size_t>(r.end);
    }
    return out + s.substr(at);
}

void check_well_formed(const std::string& s, const LineRanges& ranges) {
    int32_t last_end = -1;
    for (const CharRange& r : ranges) {
        EXPECT_GT(r.begin, last_end) << "ranges in order, apart";
        EXPECT_LT(r.begin, r.end);
        EXPECT_LE(r.end, static_cast<int32_t>(s.size()));
        last_end = r.end;
        for (int32_t edge : {r.begin, r.end}) {
            if (edge < static_cast<int32_t>(s.size())) {
                EXPECT_NE(static_cast<unsigned char>(s[static_cast<size_t>(edge)]) & 0xC0, 0x80)
                    << "a range edge inside a UTF-8 character at " << edge;
            }
        }
    }
}

TEST(InlineChanges, WhatIsLeftUnmarkedIsEqualOnBothSides) {
    Rng rng{7};
    for (int i = 0; i < 5000; ++i) {
        auto [left, right] = random_pair(rng);
        SCOPED_TRACE("'" + left + "' against '" + right + "'");
        PairRanges got = diff_line_pair(left, right);
        check_well_formed(left, got.left);
        check_well_formed(right, got.right);
        EXPECT_EQ(unmarked(left, got.left), unmarked(right, got.right));
        EXPECT_EQ(left == right, got.left.empty() && got.right.empty());
    }
}

// A mark covers whole characters and whole escapes on both sides, so that
// what is left unmarked reads the same on both.
TEST(InlineChanges, MarksCoverWholeCharactersAndEscapes) {
    struct Case {
        const char* what;
        std::string left, right;
        LineRanges want_left, want_right;
    };
    const Case cases[] = {
        {"UTF-8: a character against two sharing its first and last bytes", "na\xc3\xafve",
         "na\xc3\x83\xc2\xafve", {{2, 4}}, {{2, 6}}},
        {"UTF-8: a character inserted before one sharing its first byte", "Gr\xc3\xb6\xc3\x9f" "e",
         "Gr\xc3\xb6\xc3\xa9\xc3\x9f" "e", {{4, 6}}, {{4, 8}}},
        {"an escape differing in its last digit", expand_line("caf\xe9"), expand_line("caf\xe8"), {{3, 7}},
         {{3, 7}}},
        {"an escape differing in its middle digit", expand_line("x\xe9y"), expand_line("x\xf1y"), {{1, 5}},
         {{1, 5}}},
        {"a control character against another", expand_line("a\x01 b"), expand_line("a\x02 b"), {{1, 3}},
         {{1, 3}}},
        {"an escape inserted before text that looks like one", expand_line("a\\351"), expand_line("a\xe9\\351"), {},
         {{5, 9}}},
        {"UTF-8: an accent combined with the letter before it", "cafe\xcc\x81", "cafe\xcc\x80", {{3, 6}},
         {{3, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PairRanges got = diff_line_pair(c.left, c.right);
        EXPECT_EQ(show(got.left), show(c.want_left));
        EXPECT_EQ(show(got.right), show(c.want_right));
        EXPECT_EQ(unmarked(c.left, got.left), unmarked(c.right, got.right));
    }
}

// A raw line made of pieces whose display forms are known, with the offsets
// of its display text where a mark may begin or end: between characters and
// escapes, never inside one.
struct DisplayLine {
    std::string text;
    std::vector<bool> edge_ok;   // per offset 0..text.size()
};

DisplayLine display_of(const std::vector<std::string>& pieces, bool utf8) {
    DisplayLine d;
    std::string raw;
    d.edge_ok.push_back(true);
    for (const std::string& piece : pieces) {
        raw += piece;
        // Byte for byte every raw byte is a character of its own; in UTF-8
        // a piece is one character (an invalid byte is one escape).
        std::vector<std::string> units;
        if (utf8) units.push_back(utf8_expand_line(piece));
        else
            for (char c : piece) units.push_back(expand_line(std::string(1, c)));
        for (const std::string& u : units) {
            d.text += u;
            d.edge_ok.resize(d.text.size(), false);
            d.edge_ok.push_back(true);
        }
    }
    EXPECT_EQ(d.text, utf8 ? utf8_expand_line(raw) : expand_line(raw)) << "the pieces make the line's display form";
    return d;
}

TEST(InlineChanges, PropertyMarksKeepCharactersAndEscapesWhole) {
    // Letters, digits, a backslash and a caret that can look like escapes,
    // two- and three-byte characters, one with a combining accent, bytes
    // that are not UTF-8 and control characters.
    static const std::vector<std::string> alphabet = {
        "a", "e", "3", "5", "1", "A", "\\", "^", " ", "\xc3\xa9", "\xc3\xaf", "\xc3\x83", "\xc2\xaf",
        "\xe2\x82\xac", "e\xcc\x81", "\xff", "\xc0", "\x01", "\x1e", "\x7f"};
    Rng rng{2024};
    for (int i = 0; i < 4000; ++i) {
        std::vector<std::string> left, right;
        size_t n = rng.next() % 16;
        for (size_t k = 0; k < n; ++k) left.push_back(alphabet[rng.next() % alphabet.size()]);
        right = left;
        for (uint32_t edits = 1 + rng.next() % 4; edits > 0; --edits) {
            size_t at = rng.next() % (right.size() + 1);
            const std::string& piece = alphabet[rng.next() % alphabet.size()];
            if (rng.next() % 2 == 0 || at == right.size())
                right.insert(right.begin() + static_cast<std::ptrdiff_t>(at), piece);
            else
                right[at] = piece;
        }
        for (bool utf8 : {true, false}) {
            DisplayLine l = display_of(left, utf8), r = display_of(right, utf8);
            SCOPED_TRACE(std::string(utf8 ? "UTF-8 " : "bytes ") + "'" + l.text + "' against '" + r.text + "'");
            PairRanges got = diff_line_pair(l.text, r.text);
            EXPECT_EQ(unmarked(l.text, got.left), unmarked(r.text, got.right));
            for (auto [line, ranges] : {std::pair{&l, &got.left}, std::pair{&r, &got.right}})
                for (const CharRange& range : *ranges) {
                    EXPECT_TRUE(line->edge_ok[static_cast<size_t>(range.begin)]) << "a mark begins inside at " << range.begin;
                    EXPECT_TRUE(line->edge_ok[static_cast<size_t>(range.end)]) << "a mark ends inside at " << range.end;
                }
            if (HasFailure()) return;
        }
    }
}

// The ranges that lie in [0, end), the last one cut there.
std::string show_before(const LineRanges& ranges, int32_t end) {
    LineRanges cut;
    for (const CharRange& r : ranges)
        if (r.begin < end) cut.push_back({r.begin, std::min(r.end, end)});
    return show(cut);
}

// A long pair of display lines over a small alphabet with multi-byte
// characters and escapes, the right one the left edited in a few places or
// in many.
std::pair<DisplayLine, DisplayLine> long_random_pair(Rng& rng, bool utf8) {
    static const std::vector<std::string> alphabet = {"a", "b", " ", "\xc3\xa9", "\xe2\x82\xac", "\xff", "\x01", "e\xcc\x81"};
    std::vector<std::string> left, right;
    const size_t n = 200 + rng.next() % 2500;
    for (size_t k = 0; k < n; ++k) left.push_back(alphabet[rng.next() % alphabet.size()]);
    right = left;
    const uint32_t edits = rng.next() % 2 ? 1 + rng.next() % 8 : 50 + rng.next() % 400;
    for (uint32_t e = 0; e < edits; ++e) {
        size_t at = rng.next() % (right.size() + 1);
        const std::string& piece = alphabet[rng.next() % alphabet.size()];
        switch (rng.next() % 3) {
        case 0: right.insert(right.begin() + static_cast<std::ptrdiff_t>(at), piece); break;
        case 1: if (at < right.size()) right.erase(right.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default: if (at < right.size()) right[at] = piece; break;
        }
    }
    return {display_of(left, utf8), display_of(right, utf8)};
}

TEST(InlineChanges, OneChangedByteAtAnyPlace) {
    // Distinct characters that are not word characters, so that a changed
    // byte is marked alone wherever it falls. The first and last bytes
    // change too, so that the search itself (not the setting aside of a
    // common start and end) finds the middle change: at every place within
    // and across the blocks of bytes it compares at once.
    const std::string base = "!#$%&()*+,-./:;<=>?@[]{}|~";
    for (size_t length = 7; length <= base.size(); ++length)
        for (size_t at = 3; at + 3 < length; ++at) {
            const std::string left = base.substr(0, length);
            std::string right = left;
            right[0] = right[at] = right[length - 1] = '"';
            const PairRanges r = diff_line_pair(left, right);
            const std::string want = "[0,1)[" + std::to_string(at) + "," + std::to_string(at + 1) + ")[" +
                                     std::to_string(length - 1) + "," + std::to_string(length) + ")";
            ASSERT_EQ(show(r.left), want) << length << " " << at;
            ASSERT_EQ(show(r.right), want) << length << " " << at;
        }
}

TEST(InlineChanges, LongLinesPieceByPiece) {
    Rng rng{99};
    for (int i = 0; i < 300; ++i) {
        const bool utf8 = i % 2 == 0;
        auto [l, r] = long_random_pair(rng, utf8);
        SCOPED_TRACE(std::string(utf8 ? "UTF-8" : "bytes") + " pair " + std::to_string(i));
        const PairRanges whole = diff_line_pair(l.text, r.text);
        EXPECT_EQ(unmarked(l.text, whole.left), unmarked(r.text, whole.right));
        for (auto [line, ranges] : {std::pair{&l, &whole.left}, std::pair{&r, &whole.right}})
            for (const CharRange& range : *ranges) {
                EXPECT_TRUE(line->edge_ok[static_cast<size_t>(range.begin)]) << range.begin;
                EXPECT_TRUE(line->edge_ok[static_cast<size_t>(range.end)]) << range.end;
            }
        // Piece by piece: each piece looks at a bounded part of the lines,
        // and what it finds before the point reached is what the whole
        // comparison finds there.
        PairProgress p;
        int pieces = 0;
        while (!p.finished) {
            const int32_t left_before = p.left_done, right_before = p.right_done;
            compare_piece(p, l.text, r.text);
            ++pieces;
            ASSERT_GT(p.left_done + p.right_done, left_before + right_before) << "a piece moves on";
            ASSERT_LE(p.left_done - left_before, inline_piece_bytes + 3);
            ASSERT_LE(p.right_done - right_before, inline_piece_bytes + 3);
            ASSERT_EQ(show_before(p.left, p.left_done), show_before(whole.left, p.left_done)) << "piece " << pieces;
            ASSERT_EQ(show_before(p.right, p.right_done), show_before(whole.right, p.right_done)) << "piece " << pieces;
        }
        EXPECT_EQ(show(p.left), show(whole.left));
        EXPECT_EQ(show(p.right), show(whole.right));
        if (HasFailure()) return;
    }
}

TEST(InlineChanges, TheCacheComparesLongLinesAsFarAsAskedFor) {
    // 100,000 bytes a line, a change every 1,000 bytes.
    std::string left, right;
    for (int i = 0; i < 20000; ++i) left += "abcd ";
    right = left;
    for (size_t at = 500; at < right.size(); at += 1000) right[at] = 'x';
    blocks::Comparison cmp;
    Block& b = cmp.change({left}, {right});
    const PairRanges whole = diff_line_pair(left, right);
    ASSERT_EQ(whole.left.size(), 100u);

    InlineCache cache;
    const LineRanges& near = cache.line(b, LEFT, 0, 300);
    EXPECT_EQ(show_before(near, 300), show_before(whole.left, 300));
    EXPECT_LE(near.size(), 2u) << "only the part asked for is compared";
    EXPECT_EQ(show_before(cache.line(b, RIGHT, 0, 300), 300), show_before(whole.right, 300));
    // Scrolled sideways: further on, and then the whole line.
    EXPECT_EQ(show_before(cache.line(b, RIGHT, 0, 50000), 50000), show_before(whole.right, 50000));
    EXPECT_LE(cache.line(b, LEFT, 0, 50000).size(), 52u);
    EXPECT_EQ(show(cache.line(b, LEFT, 0)), show(whole.left));
    EXPECT_EQ(show(cache.line(b, RIGHT, 0, 10)), show(whole.right)) << "kept once compared";
}

TEST(InlineChanges, Similarity) {
    EXPECT_DOUBLE_EQ(line_similarity("same", "same"), 1.0);
    EXPECT_DOUBLE_EQ(line_similarity("", ""), 1.0);
    EXPECT_DOUBLE_EQ(line_similarity("abc", "xyz"), 0.0);
    EXPECT_GT(line_similarity("int x = 1;", "int x = 2;"), inline_pair_threshold);
    EXPECT_LT(line_similarity("int x = 1;", "// a comment"), inline_pair_threshold);
}

std::vector<std::string_view> views(const std::vector<std::string>& lines) {
    return std::vector<std::string_view>(lines.begin(), lines.end());
}

TEST(InlineChanges, PairingBySimilarity) {
    struct Case {
        const char* what;
        std::vector<std::string> left, right;
        std::vector<int32_t> want_left, want_right;
    };
    const Case cases[] = {
        {"a line inserted at the top",
         {"int total = 0;", "return total * 2;"},
         {"// sum the values", "int total = 1;", "return total * 3;"},
         {1, 2}, {-1, 0, 1}},
        {"a line deleted in the middle",
         {"alpha = 1;", "beta = 2;", "gamma = 3;"},
         {"alpha = 10;", "gamma = 30;"},
         {0, -1, 1}, {0, 2}},
        {"reordered lines: only the closer pair keeps its order",
         {"first line of text here", "second thing completely different"},
         {"second thing completely differenT", "first line of text there"},
         {-1, 0}, {1, -1}},
        {"nothing alike", {"abc"}, {"xyz"}, {-1}, {-1}},
        {"one to one", {"x = f(a);"}, {"x = f(b);"}, {0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinePairing p = pair_lines(views(c.left), views(c.right));
        EXPECT_EQ(p.left_partner, c.want_left);
        EXPECT_EQ(p.right_partner, c.want_right);
    }
}

// The pairing pair_lines must give within one stretch: greatest summed
// similarity by line_similarity, in order, ties going to skipping a left
// line, then a right one, then pairing.
LinePairing reference_pairing(const std::vector<std::string>& left, const std::vector<std::string>& right) {
    const size_t nl = left.size(), nr = right.size();
    std::vector<std::vector<double>> best(nl + 1, std::vector<double>(nr + 1, 0.0));
    std::vector<std::vector<int>> how(nl + 1, std::vector<int>(nr + 1, 0));
    for (size_t i = 1; i <= nl; ++i)
        for (size_t j = 1; j <= nr; ++j) {
            best[i][j] = best[i - 1][j];
            if (best[i][j - 1] > best[i][j]) best[i][j] = best[i][j - 1], how[i][j] = 1;
            const double s = line_similarity(left[i - 1], right[j - 1]);
            if (s >= inline_pair_threshold && best[i - 1][j - 1] + s > best[i][j])
                best[i][j] = best[i - 1][j - 1] + s, how[i][j] = 2;
        }
    LinePairing p;
    p.left_partner.assign(nl, -1);
    p.right_partner.assign(nr, -1);
    for (size_t i = nl, j = nr; i > 0 && j > 0;) {
        if (how[i][j] == 2) {
            p.left_partner[i - 1] = static_cast<int32_t>(j - 1);
            p.right_partner[j - 1] = static_cast<int32_t>(i - 1);
            --i, --j;
        } else if (how[i][j] == 0) {
            --i;
        } else {
            --j;
        }
    }
    return p;
}

TEST(InlineChanges, PropertyPairingFollowsSimilarityOverAnyAlphabet) {
    // Stretches over a few letters (few different pairs in all), over many
    // (more pairs than a stretch counts side by side), and lines longer
    // than the part the similarity looks at.
    struct Case {
        const char* what;
        std::string alphabet;
        size_t longest;
    };
    std::string many;
    for (int c = 33; c < 127; ++c) many += static_cast<char>(c);
    const Case cases[] = {
        {"three letters", "ab ", 80},
        {"five letters, lines of up to 3,000 bytes", "abcd ", 3000},
        {"twelve letters", "abcdefghij ;", 200},
        {"all printable characters", many, 120},
    };
    uint64_t state = 2024;
    auto next = [&] { return state = state * 6364136223846793005ULL + 1442695040888963407ULL, state >> 33; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 30; ++round) {
            std::vector<std::string> left, right;
            const size_t nl = 1 + next() % static_cast<uint64_t>(inline_stretch_lines);
            const size_t nr = 1 + next() % static_cast<uint64_t>(inline_stretch_lines);
            for (size_t i = 0; i < nl; ++i) {
                std::string line(next() % (c.longest + 1), ' ');
                for (char& ch : line) ch = c.alphabet[next() % c.alphabet.size()];
                left.push_back(line);
            }
            for (size_t j = 0; j < nr; ++j) {
                std::string line = left[next() % nl];
                for (char& ch : line)
                    if (next() % 4 == 0) ch = c.alphabet[next() % c.alphabet.size()];
                right.push_back(line);
            }
            const LinePairing want = reference_pairing(left, right);
            const LinePairing got = pair_lines(views(left), views(right));
            ASSERT_EQ(got.left_partner, want.left_partner) << "round " << round;
            ASSERT_EQ(got.right_partner, want.right_partner) << "round " << round;
        }
    }
}

std::vector<std::string> numbered(int n, const char* format) {
    std::vector<std::string> lines;
    char buf[128];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, format, i, i * 7 % 13);
        lines.push_back(buf);
    }
    return lines;
}

TEST(InlineChanges, LargeDifferencesArePairedStretchByStretch) {
    // 600 left lines against 601 right ones: ten stretches of 60 lines (61
    // on the right in the last). Each left line pairs with its own
    // counterpart a line further down, except the last line of a stretch,
    // whose counterpart opens the next stretch.
    std::vector<std::string> left = numbered(600, "entry %d of the table holds the value %d and nothing more");
    std::vector<std::string> right = numbered(600, "entry %d of the table holds the value %d and nothing more!");
    right.insert(right.begin(), "a new first line");
    LinePairing p = pair_lines(views(left), views(right));
    for (int32_t i = 0; i < 600; ++i) {
        bool stretch_end = i % 60 == 59 && i != 599;
        ASSERT_EQ(p.left_partner[static_cast<size_t>(i)], stretch_end ? -1 : i + 1) << i;
    }
    EXPECT_EQ(p.right_partner[0], -1);
    EXPECT_EQ(p.right_partner[600], 599);

    // The cache pairs the same way, stretch by stretch as lines are asked for.
    blocks::Comparison cmp;
    Block& b = cmp.change(left, right);
    InlineCache cache;
    InlineChanges all = compute_inline_changes(b);
    EXPECT_EQ(all.pairing.left_partner, p.left_partner);
    EXPECT_EQ(all.pairing.right_partner, p.right_partner);
    for (int32_t i : {599, 0, 300, 59, 60}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(show(cache.line(b, LEFT, i)), show(all.ranges[LEFT][static_cast<size_t>(i)]));
        EXPECT_EQ(show(cache.line(b, RIGHT, i + 1)), show(all.ranges[RIGHT][static_cast<size_t>(i + 1)]));
    }
    EXPECT_EQ(show(all.ranges[RIGHT][1]), "[55,56)") << "the added '!'";
    EXPECT_EQ(show(all.ranges[LEFT][0]), "none") << "nothing is only on the left";
}

TEST(InlineChanges, ChangesOfABlock) {
    blocks::Comparison cmp;
    cmp.same({"unchanged"});
    Block& b = cmp.change({"int total = 0;", "return total * 2;", "only on the left"},
                          {"// sum the values", "int total = 1;", "return total * 3;"});
    Block& added = cmp.right_only({"added"});

    InlineChanges all = compute_inline_changes(b);
    ASSERT_EQ(all.ranges[LEFT].size(), 3u);
    ASSERT_EQ(all.ranges[RIGHT].size(), 3u);
    EXPECT_EQ(show(all.ranges[LEFT][0]), "[12,13)");
    EXPECT_EQ(show(all.ranges[LEFT][1]), "[15,16)");
    EXPECT_EQ(show(all.ranges[LEFT][2]), "none") << "a line without a partner keeps the plain colour";
    EXPECT_EQ(show(all.ranges[RIGHT][0]), "none");
    EXPECT_EQ(show(all.ranges[RIGHT][1]), "[12,13)");
    EXPECT_EQ(show(all.ranges[RIGHT][2]), "[15,16)");

    InlineChanges none = compute_inline_changes(added);
    ASSERT_EQ(none.ranges[RIGHT].size(), 1u);
    EXPECT_TRUE(none.ranges[RIGHT][0].empty());

    // The cache gives the same ranges, asked line by line in any order.
    InlineCache cache;
    EXPECT_EQ(show(cache.line(b, RIGHT, 2)), "[15,16)");
    EXPECT_EQ(show(cache.line(b, LEFT, 0)), "[12,13)");
    EXPECT_EQ(show(cache.line(b, RIGHT, 0)), "none");
    EXPECT_EQ(show(cache.line(b, LEFT, 1)), "[15,16)");
    EXPECT_EQ(show(cache.line(b, LEFT, 2)), "none");
    EXPECT_EQ(show(cache.line(b, RIGHT, 1)), "[12,13)");
    EXPECT_EQ(show(cache.line(b, LEFT, 3)), "none") << "a row of filler";
    EXPECT_EQ(cache.blocks_held(), 1u);
    // Blocks without changes within lines are answered without an entry.
    EXPECT_EQ(show(cache.line(*cmp.info().first, LEFT, 0)), "none");
    EXPECT_EQ(show(cache.line(added, RIGHT, 0)), "none");
    EXPECT_EQ(cache.blocks_held(), 1u);
    const LineRanges& kept = cache.line(b, LEFT, 0);
    EXPECT_EQ(&kept, &cache.line(b, LEFT, 0)) << "computed once, then kept";
    cache.clear();
    EXPECT_EQ(cache.blocks_held(), 0u);
}

} // namespace
