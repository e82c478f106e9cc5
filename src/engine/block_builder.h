// Turning diff's change commands and the lines of both files into the Blocks
// of a comparison, in file order.
#pragma once

#include "comparison.h"
#include "diff_output.h"
#include "line_folding.h"
#include "line_input.h"

#include <string_view>
#include <vector>

class LinePool;
struct CommonRun;

class BlockBuilder {
public:
    // `folding`: the options by which diff calls lines equal that differ in
    // white space or case, so that an unchanged stretch may pair such lines.
    // `utf8`: lines get UTF-8 display forms.
    BlockBuilder(DiffInfo& info, WholeFile& left, LineStream& right, long long right_lines,
                 const LineFolding& folding, bool utf8)
        : info_(info), left_(left), right_(right), left_lines_(left.lines), right_lines_(right_lines),
          equal_(folding), utf8_(utf8) {}

    long long row() const { return row_; }

    // Turns one change command into Blocks, after checking that it fits the
    // lines consumed so far and the files' lengths. False, with nothing
    // done, for a command that no working diff prints: one that runs
    // backwards, past the end of a file, or contradicts itself.
    bool apply(DiffLineKind kind, long long lf, long long ll, long long rf, long long rl);

    // The lines after the last change. The files may disagree on how many
    // are left (diff passed over some lines, a command was rejected, or diff
    // was stopped); either way they are aligned like the unchanged lines
    // between changes.
    void trailing_stretch();

private:
    // What a change command takes: the unchanged lines before it and its own
    // lines, on each side.
    struct Extent {
        long long left_gap, right_gap, left_count, right_count;
    };
    // What reading an unchanged stretch found: the index of its first right
    // line that is not its left partner's twin (-1 for none), and whether
    // diff calls every other pair equal under its options.
    struct StretchRead {
        long long first_unequal = -1;
        bool folded = false;
    };

    bool extent_of(DiffLineKind kind, long long lf, long long ll, long long rf, long long rl, Extent& e) const;
    bool fits(const Extent& e) const;
    Block& new_block(BlockKind left_kind, BlockKind right_kind);
    void finish_block(Block& b, long long rows, long long left_count, long long right_count);
    void own_lines(Side side, long long n);
    void unchanged_stretch(long long left_n, long long right_n, bool trailing);
    StretchRead read_stretch(Chunk& left, LinePool& right, long long left_n, long long right_n);
    void show_right_text(Block& b, const LinePool& right, long long first_unequal);
    void align_stretch(const Chunk& left, const LinePool& pool, long long first_unequal);
    void blocks_from_runs(const Chunk& left, const std::vector<std::string_view>& right,
                          const std::vector<CommonRun>& runs);
    void gap_block(const Chunk& left, const std::vector<std::string_view>& right,
                   int32_t left_from, int32_t left_count, int32_t right_from, int32_t right_count);
    static void copy_lines(Chunk& c, const Chunk& source, int32_t from, int32_t n);
    void remeasure(size_t first, int32_t maxcols_before, const char* longline_before);
    static void reserve_lines(Chunk& c, long long n);
    void fill_left(Chunk& c, long long n);
    void fill_right(Chunk& c, long long n);
    void add_line(Chunk& c, char* bytes, size_t len, bool in_place);
    void add_line(Chunk& c, char* bytes, size_t len, bool in_place, bool plain);
    void add_utf8_line(Chunk& c, char* bytes, size_t len, bool in_place);
    const char* store_as_is(char* bytes, size_t len, bool in_place);
    void keep_raw(Chunk& c, char* bytes, size_t len, bool in_place);
    void push_line(Chunk& c, const char* text, size_t text_len, int32_t columns);

    DiffInfo& info_;
    WholeFile& left_;
    LineStream& right_;
    long long left_lines_;
    long long right_lines_;
    LineEquality equal_;
    bool utf8_;
    long long nl_ = 1;      // next left line number not yet in a Block
    long long nr_ = 1;
    long long row_ = 0;
};
