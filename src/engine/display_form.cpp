// The display form of a line.
#include "display_form.h"

#include "byte_scan.h"

// Turns raw bytes into text in which tabs and control characters can be seen. display_length and
// fill_display apply the same widths, so a change to one must be matched in the other: expand_line
// sizes its string with the first and fills it with the second. visible_message builds its result
// separately, in one pass.
size_t display_length(const char* text, size_t len) {
    size_t col = 0;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t') col = (col / 8 + 1) * 8;
        else if (c >= 128) col += 4;
        else if (c < 32 || c == 127) col += 2;
        else col += 1;
    }
    return col;
}

// Writes at most `limit` characters of the display form of `text` to `out`.
void fill_display(const char* text, size_t len, char* out, size_t limit) {
    size_t col = 0;
    auto put = [&](char ch) {
        // Counting goes on past the limit, since the tab loop ends only at a multiple of 8, which
        // a column stuck at 5 would never reach.
        if (col < limit) out[col] = ch;
        ++col;
    };
    for (size_t i = 0; i < len && col < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            do put(' '); while (col % 8 != 0);
        } else if (c >= 128) {
            put('\\');
            // Two bits, then three and three: 233 gives 3, 5, 1.
            put(static_cast<char>('0' + (c >> 6)));
            put(static_cast<char>('0' + ((c >> 3) & 7)));
            put(static_cast<char>('0' + (c & 7)));
        } else if (c < 32 || c == 127) {
            put('^');
            // 1 becomes A, and 127 wraps round to 63, the question mark.
            put(static_cast<char>((c + 64) % 128));
        } else {
            put(static_cast<char>(c));
        }
    }
}

std::string expand_line(std::string_view raw, bool* differs) {
    bool plain = is_plain(raw.data(), raw.size());
    if (differs) *differs = !plain;
    if (plain) return std::string(raw);
    std::string display(display_length(raw.data(), raw.size()), '\0');
    fill_display(raw.data(), raw.size(), display.data(), display.size());
    return display;
}

std::string visible_message(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    size_t column = 0;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            shown += ch;
            column = 0;
        } else if (c == '\t') {
            // Writes at least one space, so a tab at column 8 reaches 16.
            do shown += ' '; while (++column % 8 != 0);
        } else if (c < 32 || c == 127) {
            shown += '^';
            shown += static_cast<char>((c + 64) % 128);
            column += 2;
        } else {
            shown += ch;
            ++column;
        }
    }
    return shown;
}
