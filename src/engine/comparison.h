// The comparison model shared by every module: one DiffInfo holds a doubly
// linked list of Blocks, each an aligned stretch with a left and a right Chunk
// (and a base one in a three-way comparison).
// This header uses no X library, so the diff engine builds without a display.
#pragma once

#include "fatal.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The kind of one side of a Block; the values index the per-kind colour tables.
enum BlockKind : int32_t { DIFF = 0, SAME = 1, INSERT = 2, BLANK = 3 };
// Colour index of a chunk whose side the user has chosen (not a chunk kind).
constexpr int SELECT = 4;
constexpr int NUM_COLOUR_KINDS = 5;

// Which side of a Block goes into the merged file. A pane shows one side of
// every Block: LEFT or RIGHT, or BASE, the common ancestor in a three-way
// comparison (where LEFT is the local version and RIGHT the remote one).
// The last two values are choices only, of a three-way comparison: both
// versions' lines, the one after the other.
enum Side : int32_t { LEFT = 0, RIGHT = 1, NEITHER = 2, BASE = 3, LEFT_THEN_RIGHT = 4, RIGHT_THEN_LEFT = 5 };

// What happened to a stretch of base lines in a three-way comparison; a
// two-way comparison's Blocks are all `same`.
enum class StretchKind : int32_t {
    same,           // the same bytes in all three files
    local_only,     // changed by local; remote has base's lines
    remote_only,    // changed by remote; local has base's lines
    both_same,      // changed by both in the same way
    conflict,       // changed by both differently, or both inserted different lines here
};

// The raw bytes of one line whose raw text differs from its display form.
// The bytes may contain NUL; `line` is the index within the chunk.
struct RawLine {
    int32_t line;
    std::string_view bytes;
};

// One side of one Block. A chunk that holds no lines of its own (BLANK, or the
// right side of a SAME Block) has empty arrays.
struct Chunk {
    BlockKind kind = SAME;
    int32_t firstline = 0;      // 0-based index of the first line in its own file
    int32_t nlines = 0;
    // Display form of each line, NUL-terminated; stored in the comparison's arena.
    std::vector<const char*> dtext;
    // Display length of each line in bytes: one byte a column, except in UTF-8
    // display forms (utf8.h), where a character takes 1 to 4 bytes.
    std::vector<int32_t> tlen;
    // Raw text of the lines whose raw form differs from the display form, in
    // increasing line order. Lines not listed here are their display text.
    std::vector<RawLine> raw;

    bool has_text() const { return !dtext.empty(); }
};

struct Block {
    Block* prev = nullptr;
    Block* next = nullptr;
    Side selected = NEITHER;
    int32_t firstrow = 0;   // first display row of the Block in the whole comparison
    int32_t nrows = 0;      // the largest of the chunks' nlines
    Chunk left;
    Chunk right;
    // A three-way comparison's base lines and what the versions did to
    // them; in a two-way comparison an empty chunk and `same`.
    Chunk base;
    StretchKind stretch = StretchKind::same;
};

// Backing store for line texts: large pages that are never moved, so the
// pointers kept in the chunks stay valid for the life of the comparison.
class TextArena {
public:
    // Copies `len` bytes and appends a NUL; returns the stored copy.
    const char* store(const char* bytes, size_t len);
    // Reserves room for `len` bytes plus a NUL and returns it for filling.
    char* allocate(size_t len);
    size_t bytes_held() const { return held_; }

private:
    static constexpr size_t page_size = 1 << 20;
    std::vector<std::unique_ptr<char[]>> pages_;
    char* cursor_ = nullptr;
    size_t room_ = 0;
    size_t held_ = 0;
};

// One comparison of two text files.
struct DiffInfo {
    int32_t status = 2;                 // diff's exit status: 0 same, 1 differ, 2 trouble
    std::vector<std::string> errors;    // the error report; empty when there was none
    int32_t nrows = 0;
    int32_t maxcols = 0;                // columns of the widest stored line
    const char* longline = "";          // borrowed: the first line of that width
    int32_t llines = 0;
    int32_t rlines = 0;
    Block* first = nullptr;
    Block* last = nullptr;

    std::deque<Block> blocks;           // owns every Block; first..last link into it
    TextArena text;                     // owns every line text

    // A three-way comparison: left is the local version, right the remote
    // one, and every Block has base lines besides (blines in all). Whether
    // each file (local, base, remote) ends with a line feed, and the texts
    // of the two-way comparisons it was built from.
    bool three_way = false;
    int32_t blines = 0;
    std::array<bool, 3> final_newline{true, true, true};
    std::vector<TextArena> more_text;

    int32_t nerrors() const { return static_cast<int32_t>(errors.size()); }
};

// The chunk of one side of a Block; the sides are indexed by Side, as the
// panes that show them are.
inline const Chunk& chunk_of(const Block& b, Side side) {
    return side == LEFT ? b.left : side == BASE ? b.base : b.right;
}
inline Chunk& chunk_of(Block& b, Side side) {
    return side == LEFT ? b.left : side == BASE ? b.base : b.right;
}

// A Block that differs between the sides: one the user chooses a side of.
inline bool is_difference(const Block& b) { return b.left.kind != SAME || b.stretch != StretchKind::same; }

// Whether a side's lines of a Block go into the merged file.
inline bool is_chosen(const Block& b, Side side) {
    if (b.selected == LEFT_THEN_RIGHT || b.selected == RIGHT_THEN_LEFT) return side == LEFT || side == RIGHT;
    return b.selected == side;
}

// The colour index a side of a Block is drawn in: SELECT once its lines
// are chosen in a difference, else the chunk's kind.
inline int chunk_colour(const Block& b, Side side) {
    return is_difference(b) && is_chosen(b, side) ? SELECT : chunk_of(b, side).kind;
}

// The number of lines of one side's file.
inline int32_t file_lines(const DiffInfo& d, Side side) {
    return side == LEFT ? d.llines : side == BASE ? d.blines : d.rlines;
}

// The text of line i of a chunk as drawn, taken from `opposite` when `c` holds
// no text of its own (the right side of a SAME Block).
inline const Chunk& text_chunk(const Chunk& c, const Chunk& opposite) {
    return c.has_text() ? c : opposite;
}

// The chunk whose text a side of a Block shows: its own, or the other
// side's when it holds none.
inline const Chunk& shown_chunk(const Block& b, Side side) {
    return text_chunk(chunk_of(b, side), chunk_of(b, side == LEFT ? RIGHT : LEFT));
}

// Raw bytes of line i of a chunk that holds text: the raw copy when one was
// kept, otherwise the display text.
std::string_view chunk_raw_line(const Chunk& c, int32_t i);

// Calls `emit` with the bytes of each line of a chunk that holds text, in
// order, as read (raw where the display form differs), until it returns
// false: the walk of chunk_raw_line over a whole chunk.
template <class Emit>
void for_each_raw_line(const Chunk& chunk, Emit emit) {
    PARLOX_ASSERT(chunk.nlines >= 0 && static_cast<size_t>(chunk.nlines) <= chunk.dtext.size());
    size_t raw = 0;
    for (int32_t i = 0; i < chunk.nlines; ++i) {
        std::string_view bytes;
        if (raw < chunk.raw.size() && chunk.raw[raw].line == i) bytes = chunk.raw[raw++].bytes;
        else bytes = std::string_view(chunk.dtext[static_cast<size_t>(i)], static_cast<size_t>(chunk.tlen[static_cast<size_t>(i)]));
        if (!emit(bytes)) return;
    }
}
