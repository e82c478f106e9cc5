// Diff's judgement of two lines under its white-space and case options.
//
// Diff does not reduce lines to a normal form; it walks both lines together
// and, at the first bytes that differ, applies the one rule its options
// select. The rules do not always agree with a normal form (under -E with -Z,
// a space against a tab inside a line is a difference however the tabs
// expand), so the walk is done here the same way, byte for byte. The end of
// a line reads as a newline, as diff sees it.
#include "line_folding.h"

#include <ctype.h>
#include <locale.h>

namespace {

// The character classes diff uses: it takes its locale from the
// environment, and loading fails as a whole where any part cannot be found.
void load_classes(std::array<bool, 256>& space, std::array<unsigned char, 256>& lower) {
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    for (int c = 0; c < 256; ++c) {
        if (locale) {
            space[static_cast<size_t>(c)] = isspace_l(c, locale) != 0;
            lower[static_cast<size_t>(c)] = static_cast<unsigned char>(tolower_l(c, locale));
        } else {
            space[static_cast<size_t>(c)] = c == ' ' || (c >= '\t' && c <= '\r');
            lower[static_cast<size_t>(c)] =
                static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    if (locale) freelocale(locale);
}

// The byte at `i` of a line, the newline past its end.
inline unsigned char byte_at(std::string_view s, size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : static_cast<unsigned char>('\n');
}

// --strip-trailing-cr drops a carriage return only where a newline follows.
std::string_view as_read(DiffLine line, bool strip_trailing_cr) {
    std::string_view text = line.text;
    if (strip_trailing_cr && line.complete && !text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

} // namespace

LineEquality::LineEquality(const LineFolding& folding) : folding_(folding) {
    if (folding.ignore_all_space) white_space_ = WhiteSpace::all_space;
    else if (folding.ignore_space_change) white_space_ = WhiteSpace::space_change;
    else if (folding.ignore_tab_expansion && folding.ignore_trailing_space)
        white_space_ = WhiteSpace::tab_expansion_and_trailing;
    else if (folding.ignore_trailing_space) white_space_ = WhiteSpace::trailing;
    else if (folding.ignore_tab_expansion) white_space_ = WhiteSpace::tab_expansion;
    else white_space_ = WhiteSpace::exact;
    if (folding_.tab_size == 0) folding_.tab_size = 8;
    if (folding.any()) load_classes(space_, lower_);
}

bool LineEquality::same(DiffLine left, DiffLine right) const {
    std::string_view a = as_read(left, folding_.strip_trailing_cr);
    std::string_view b = as_read(right, folding_.strip_trailing_cr);
    if (a == b && left.complete == right.complete) return true;
    if (!folding_.any()) return false;
    // A last line without its newline is a line of its own kind, unless
    // white space at the end of lines is overlooked.
    if (left.complete != right.complete && white_space_ < WhiteSpace::trailing) return false;
    return !texts_differ(a, b);
}

bool LineEquality::texts_differ(std::string_view a, std::string_view b) const {
    const size_t tab = folding_.tab_size;
    size_t i = 0, j = 0;    // the next byte of each line
    size_t column = 0;      // of the byte just read, for -E
    for (;;) {
        unsigned char c1 = byte_at(a, i++);
        unsigned char c2 = byte_at(b, j++);
        if (c1 != c2) {
            bool expand_tabs = false;
            switch (white_space_) {
            case WhiteSpace::all_space:
                while (space(c1) && c1 != '\n') c1 = byte_at(a, i++);
                while (space(c2) && c2 != '\n') c2 = byte_at(b, j++);
                break;
            case WhiteSpace::space_change: {
                // A run of white space reads as one space, as nothing at the
                // end of the line.
                auto squeeze = [this](std::string_view s, size_t& k, unsigned char& c) {
                    if (!space(c)) return;
                    while (c != '\n') {
                        c = byte_at(s, k++);
                        if (!space(c)) {
                            --k;
                            c = ' ';
                            break;
                        }
                    }
                };
                squeeze(a, i, c1);
                squeeze(b, j, c2);
                if (c1 != c2) {
                    // The first test of equal bytes may have stepped into a
                    // run on one side only: that side then starts again at
                    // the byte after its run.
                    if (c2 == ' ' && c1 != '\n' && i > 1 && space(byte_at(a, i - 2))) {
                        --i;
                        continue;
                    }
                    if (c1 == ' ' && c2 != '\n' && j > 1 && space(byte_at(b, j - 2))) {
                        --j;
                        continue;
                    }
                }
                break;
            }
            case WhiteSpace::trailing:
            case WhiteSpace::tab_expansion_and_trailing:
                if (space(c1) && space(c2)) {
                    auto rest_is_space = [this](std::string_view s, size_t k) {
                        unsigned char c;
                        while ((c = byte_at(s, k)) != '\n' && space(c)) ++k;
                        return c == '\n';
                    };
                    if ((c1 != '\n' && !rest_is_space(a, i)) || (c2 != '\n' && !rest_is_space(b, j))) break;
                    return false;
                }
                expand_tabs = white_space_ == WhiteSpace::tab_expansion_and_trailing;
                break;
            case WhiteSpace::tab_expansion:
                expand_tabs = true;
                break;
            case WhiteSpace::exact:
                break;
            }
            if (expand_tabs && ((c1 == ' ' && c2 == '\t') || (c1 == '\t' && c2 == ' '))) {
                // Runs of spaces and tabs are equal where they end in the
                // same column.
                auto column_after_blanks = [tab](std::string_view s, size_t& k, unsigned char& c, size_t col) {
                    for (;; c = byte_at(s, k++)) {
                        if (c == ' ') ++col;
                        else if (c == '\t') col += tab - col % tab;
                        else return col;
                    }
                };
                const size_t start = column;
                column = column_after_blanks(a, i, c1, start);
                if (column_after_blanks(b, j, c2, start) != column) return true;
            }
            if (folding_.ignore_case) {
                c1 = lower_[c1];
                c2 = lower_[c2];
            }
            if (c1 != c2) return true;
        }
        if (c1 == '\n') return false;
        column += c1 == '\t' ? tab - column % tab : 1;
    }
}
