// A comparison made by hand for the engine tests: Blocks appended in order,
// their lines stored as the builder stores display text (each followed by
// its NUL, one after another in the comparison's arena).
#pragma once

#include "comparison.h"

#include <algorithm>
#include <string>
#include <vector>

namespace blocks {

class Comparison {
public:
    // Lines of a SAME Block go on the left only, as the builder keeps them.
    // `apart`: store each line away from the one before it, as the builder
    // does for lines whose display form differs from their raw bytes.
    Block& add(BlockKind left_kind, const std::vector<std::string>& left_lines, BlockKind right_kind,
               const std::vector<std::string>& right_lines, bool apart = false) {
        Block& b = info_.blocks.emplace_back();
        b.left = make_chunk(left_kind, left_lines, apart);
        b.right = make_chunk(right_kind, right_lines, apart);
        if (left_kind == SAME && right_kind == SAME) b.right.nlines = b.left.nlines;
        b.nrows = std::max(b.left.nlines, b.right.nlines);
        b.firstrow = info_.nrows;
        info_.nrows += b.nrows;
        b.prev = info_.last;
        if (info_.last) info_.last->next = &b;
        else info_.first = &b;
        info_.last = &b;
        return b;
    }
    Block& same(const std::vector<std::string>& lines, bool apart = false) { return add(SAME, lines, SAME, {}, apart); }
    Block& change(const std::vector<std::string>& left, const std::vector<std::string>& right, bool apart = false) {
        return add(DIFF, left, DIFF, right, apart);
    }
    Block& left_only(const std::vector<std::string>& lines) { return add(INSERT, lines, BLANK, {}); }
    Block& right_only(const std::vector<std::string>& lines) { return add(BLANK, {}, INSERT, lines); }

    const DiffInfo& info() const { return info_; }

private:
    Chunk make_chunk(BlockKind kind, const std::vector<std::string>& lines, bool apart) {
        Chunk c;
        c.kind = kind;
        for (const std::string& line : lines) {
            if (apart) info_.text.store("#", 1);
            c.dtext.push_back(info_.text.store(line.data(), line.size()));
            c.tlen.push_back(static_cast<int32_t>(line.size()));
        }
        c.nlines = static_cast<int32_t>(lines.size());
        return c;
    }
    DiffInfo info_;
};

} // namespace blocks
