// Changes within lines: for a difference whose two sides both have lines,
// which characters of a line differ from the line it pairs with on the other
// side. No display is involved; the view asks for the rows it draws and keeps
// the answers in an InlineCache.
#pragma once

#include "comparison.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

// Bytes [begin, end) of a line's display text. Never splits a UTF-8 sequence.
struct CharRange {
    int32_t begin = 0;
    int32_t end = 0;
    bool operator==(const CharRange& o) const { return begin == o.begin && end == o.end; }
};
using LineRanges = std::vector<CharRange>;

// The changed ranges of one pair of lines, on each side, in increasing order,
// neither empty nor touching one another. A side with only deletions from the
// other has no range: there is nothing on it to mark.
struct PairRanges {
    LineRanges left;
    LineRanges right;
};

// Compares two display texts character by character (Myers' algorithm on
// bytes). For readability a single common character between two changes is
// marked with them, and a change inside a word that leaves no more of the
// word unchanged than it changes takes the whole word: "brown" against
// "green" marks both words, not "brow" and "gree", while a typo in a long
// word ("colour", "color") stays one character. A mark covers whole UTF-8
// characters (with the zero-width ones drawn over them) and whole escapes
// ("\351", "^A") on both lines at once, so the unmarked rest of the two
// lines is the same text.
// Work is bounded: lines longer than inline_piece_bytes are compared piece
// by piece from their start (compare_piece); when the search for the
// changes of a piece, or of two lines within a piece with their common
// beginning and end set aside, takes more than inline_max_steps steps
// (about 100 insertions and deletions, fewer where they are spread over a
// long piece), the two are marked whole.
PairRanges diff_line_pair(std::string_view left, std::string_view right);

constexpr int32_t inline_piece_bytes = 1000;
constexpr long long inline_max_steps = 5000;

// How far a pair of lines is compared: the ranges of bytes [0, left_done) of
// the left line and [0, right_done) of the right one are final.
struct PairProgress {
    int32_t left_done = 0, right_done = 0;
    bool finished = false;
    LineRanges left, right;
};

// Compares one more piece of two lines: at most inline_piece_bytes of each
// (moved out to whole characters), cut in the middle of the comparison's
// path at a place where the two are equal, so the work per call is bounded
// whatever the lengths of the lines. When the rest of both lines fits in a
// piece, the rest is compared whole and the comparison is finished. The
// pieces are the same however far the comparison is taken, so ranges once
// found never change.
void compare_piece(PairProgress& progress, std::string_view left, std::string_view right);

// Similarity of two lines between 0 and 1: the Dice coefficient of their
// multisets of adjacent byte pairs, the line's ends counting as bytes. Only
// the first inline_profile_bytes of a line are looked at.
double line_similarity(std::string_view a, std::string_view b);

constexpr int32_t inline_profile_bytes = 500;
// Lines less similar than this are not paired.
constexpr double inline_pair_threshold = 0.5;

// For each line of each side, the index of the line it pairs with on the
// other side, or -1. Pairs keep the order of both sides.
struct LinePairing {
    std::vector<int32_t> left_partner;
    std::vector<int32_t> right_partner;
};

// Pairs the lines of the two sides of a difference by similarity, so that a
// line inserted above a changed line leaves the changed line paired with its
// counterpart: the pairing of greatest summed similarity, found by dynamic
// programming over left against right lines. A difference with more than
// inline_stretch_lines lines on a side is cut into stretches of at most that
// many lines on each side, in proportion to the two sides' lengths, and each
// stretch is paired on its own; so the work per stretch is bounded, a stretch
// is paired only when one of its lines is asked for, and a line near the end
// of a stretch may miss a partner that fell into the next one.
LinePairing pair_lines(const std::vector<std::string_view>& left,
                       const std::vector<std::string_view>& right);

constexpr int32_t inline_stretch_lines = 64;

// The changes within the lines of one Block. `ranges[LEFT][i]` are the
// changed ranges of left line i. A line without a partner (its side of the
// difference has no line similar enough), and every line of a Block that is
// not a DIFF pair with lines on both sides, has no ranges: it keeps the plain
// difference colour.
struct InlineChanges {
    LinePairing pairing;
    std::vector<LineRanges> ranges[2];
};

// Every line of the Block at once.
InlineChanges compute_inline_changes(const Block& b);

struct InlineBlock;

// What the view keeps for one comparison. A stretch of a Block's lines is
// paired when one of its lines is first asked for, and a pair of lines
// compared as far as a line is asked for, so drawing a page costs only that
// page's lines, and of a long line only the part in view. Entries live until
// clear(), which a new comparison needs since Blocks are keyed by address.
class InlineCache {
public:
    InlineCache();
    ~InlineCache();
    InlineCache(const InlineCache&) = delete;
    InlineCache& operator=(const InlineCache&) = delete;

    // The changed ranges of line `line` (0-based within the chunk) of the
    // given side of `b`, complete at least for its bytes [0, reach); ranges
    // further on may be missing until a larger reach is asked for. The
    // reference stays valid until clear(); a later call for the same pair of
    // lines may add ranges to it.
    // In a three-way comparison's stretch each version's lines are compared
    // with the base's, and the base's with the version that changed them.
    const LineRanges& line(const Block& b, Side side, int32_t line, int32_t reach = INT32_MAX);
    void clear();
    size_t blocks_held() const { return blocks_.size(); }

private:
    const LineRanges& three_way_line(const Block& b, Side side, int32_t line, int32_t reach);

    // Keyed by the Block, or in a three-way stretch by the version chunk
    // compared with the base.
    std::unordered_map<const void*, std::unique_ptr<InlineBlock>> blocks_;
};
