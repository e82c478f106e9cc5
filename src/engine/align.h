// Aligning the two sides of an unchanged stretch, line by line.
//
// Diff reports no change for a stretch it was told to pass over (blank lines
// with -B, lines matching -I), although its two sides need not be the same
// lines. Such a stretch is aligned exactly, so that every line of both files
// is shown once and keeps its place in the merge.
#pragma once

#include "myers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// The right file's lines of a stretch from its first line that is not its
// left partner's twin: copied, since the stream's buffer moves on. Pages
// that never move keep the copies in place however many there are.
class LinePool {
public:
    void add(const char* bytes, size_t len) {
        if (len > room_) {
            size_t size = std::max(len, page_size);
            pages_.emplace_back(new char[size]);
            cursor_ = pages_.back().get();
            room_ = size;
        }
        if (len > 0) std::memcpy(cursor_, bytes, len);
        lines_.emplace_back(cursor_, len);
        cursor_ += len;
        room_ -= len;
    }
    size_t size() const { return lines_.size(); }
    std::string_view operator[](size_t i) const { return lines_[i]; }

private:
    static constexpr size_t page_size = 1 << 20;
    std::vector<std::unique_ptr<char[]>> pages_;
    std::vector<std::string_view> lines_;
    char* cursor_ = nullptr;
    size_t room_ = 0;
};

// The shared runs of the lines `a` and `b` of a stretch, whose first `equal`
// lines are known to be the same, in order and closed by an empty run at the
// end of both sides. The common ends always count as shared; between them, a
// longest common subsequence of equal lines where the sides differ by few
// enough lines, else nothing (the middle then shows as one difference, which
// still keeps every line).
std::vector<CommonRun> align_lines(const std::vector<std::string_view>& a,
                                   const std::vector<std::string_view>& b, size_t equal);
