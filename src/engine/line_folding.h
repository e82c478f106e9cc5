// Which lines diff calls equal under its options that overlook white space
// and case (-i, -b, -w, -E, -Z, --strip-trailing-cr): the same judgement
// diff makes of two lines, so that lines diff never compared are shown as
// one line only where diff would have paired them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The options, as diff combines them: -w outranks -b, and -b outranks -E and
// -Z, whatever their order.
struct LineFolding {
    bool ignore_case = false;           // -i
    bool ignore_tab_expansion = false;  // -E
    bool ignore_trailing_space = false; // -Z
    bool ignore_space_change = false;   // -b
    bool ignore_all_space = false;      // -w
    bool strip_trailing_cr = false;
    size_t tab_size = 8;                // --tabsize, the columns -E counts

    // Whether diff may call lines equal that are not byte for byte the same.
    bool any() const {
        return ignore_case || ignore_tab_expansion || ignore_trailing_space || ignore_space_change ||
               ignore_all_space || strip_trailing_cr;
    }
};

// One line as diff reads it: its bytes without the newline, and whether a
// newline ended it (only a file's last line can lack one).
struct DiffLine {
    std::string_view text;
    bool complete = true;
};

// Diff's judgement of two lines under a LineFolding. White space and case
// are those of the locale the environment names, as diff itself takes them
// (the C locale where that one cannot be loaded).
class LineEquality {
public:
    explicit LineEquality(const LineFolding& folding);

    bool folds() const { return folding_.any(); }

    // Whether diff calls `left` and `right` equal, as it would judge them
    // alone (the left one first, as diff compares a line with the first
    // line of its kind).
    bool same(DiffLine left, DiffLine right) const;

private:
    enum class WhiteSpace { exact, tab_expansion, trailing, tab_expansion_and_trailing, space_change, all_space };

    bool texts_differ(std::string_view a, std::string_view b) const;
    bool space(unsigned char c) const { return space_[c]; }

    LineFolding folding_;
    WhiteSpace white_space_;
    std::array<bool, 256> space_{};
    std::array<unsigned char, 256> lower_{};
};
