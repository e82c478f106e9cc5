// UTF-8 text: decoding, the text check, widths and the display form.
#include "utf8.h"

#include <algorithm>

namespace {

// Both ends belong to the range, so a single character is stored with first equal to last.
struct CodeRange {
    char32_t first;
    char32_t last;
};

#include "utf8_widths.inc"

// Binary search that relies on the table being sorted by `first`, with no overlaps and at least
// one entry. upper_bound finds the first range that starts after `code`, so only the range just
// before it can hold the code.
template <size_t N>
bool in_table(const CodeRange (&table)[N], char32_t code) {
    // Most useful for codes outside the table's whole span, which skip the search. It also means
    // that the search below cannot stop at the first entry, so `it - 1` is a real range.
    if (code < table[0].first || code > table[N - 1].last) return false;
    const CodeRange* it = std::upper_bound(table, table + N, code,
                                           [](char32_t c, const CodeRange& r) { return c < r.first; });
    return it != table && code <= (it - 1)->last;
}

inline bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

// The lead byte fixes the length and gives the top bits, then each further byte adds six. For E2
// 82 AC the code grows from 2 to 0x82 to 0x20AC. The first byte is read without a check, so the
// caller must not pass an empty range.
Utf8Decoded utf8_decode(const char* p, const char* end) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(p);
    const unsigned char* e = reinterpret_cast<const unsigned char*>(end);
    unsigned char b0 = s[0];
    if (b0 < 0x80) return {Utf8Status::OK, 1, b0};
    int length;
    char32_t code;
    // The range the second byte must fall in: narrower than a plain
    // continuation byte where it rules out overlong forms, surrogates and
    // values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII. Lead bytes
    // from F5 up would exceed U+10FFFF, and 80 to BF are continuation bytes, so these all end in
    // the INVALID branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        code = b0 & 0x0F;
        // Example: ED A0 80 would decode to U+D800, the first surrogate, so after ED the second
        // byte may go no higher than 9F.
        if (b0 == 0xE0) low = 0xA0;
        else if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        code = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        else if (b0 == 0xF4) high = 0x8F;
    } else {
        return {Utf8Status::INVALID, 1, 0};
    }
    for (int i = 1; i < length; ++i) {
        // Tested before the byte is read. The bytes before it have already passed, so a bad byte
        // inside the text gives INVALID even when the sequence would also run past the end.
        if (s + i >= e) return {Utf8Status::TRUNCATED, i, 0};
        unsigned char b = s[i];
        bool ok = i == 1 ? b >= low && b <= high : is_continuation(b);
        // The length is 1, not the bytes examined, so that a caller resumes at the very next byte,
        // which may begin a valid character.
        if (!ok) return {Utf8Status::INVALID, 1, 0};
        code = (code << 6) | (b & 0x3F);
    }
    return {Utf8Status::OK, length, code};
}

bool utf8_text_prefix_ok(const char* bytes, size_t len, bool cut_allowed) {
    const char* p = bytes;
    const char* end = bytes + len;
    while (p < end) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        Utf8Decoded d = utf8_decode(p, end);
        // Truncation can only be met at the end of the bytes, so nothing is left to check and the
        // answer depends on `cut_allowed` alone.
        if (d.status == Utf8Status::TRUNCATED) return cut_allowed;
        if (d.status == Utf8Status::INVALID) return false;
        p += d.length;
    }
    return true;
}

int utf8_char_width(char32_t code) {
    if (code < 0x300) return 1;     // ASCII, Latin-1 and the spacing modifiers: no table entry below
    // Asked before the wide table, so a code found in both would count as zero-width.
    if (in_table(zero_width_ranges, code)) return 0;
    if (in_table(wide_ranges, code)) return 2;
    return 1;
}

// ---------------------------------------------------------------------------
// Display form
//
// One walk over the raw line serves both measuring and filling, so the two
// can never disagree. The sink receives units that are never split: a run of
// bytes kept as they are, a run of spaces for a tab, a caret form, or one
// octal escape.

namespace {

inline bool is_plain_ascii(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// The sink's methods return false to stop the walk. In that case `sink.columns` is not set, so
// only a sink that accepts everything can rely on it.
template <class Sink>
void walk_display(const char* raw, size_t len, Sink& sink) {
    size_t col = 0;
    size_t i = 0;
    while (i < len) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (is_plain_ascii(c)) {
            size_t j = i + 1;
            while (j < len && is_plain_ascii(static_cast<unsigned char>(raw[j]))) ++j;
            // Plain ASCII takes one column per byte, so the run length serves for both. The run is
            // offered whole: ten letters offered to a FillSink with room for six write nothing.
            if (!sink.keep(raw + i, j - i)) return;
            col += j - i;
            i = j;
        } else if (c == '\t') {
            // From column 3 a tab gives 5 spaces, and from column 8 it gives a full 8, never 0.
            // This needs `col` to count screen columns and not bytes.
            size_t n = 8 - col % 8;
            if (!sink.spaces(n)) return;
            col += n;
            ++i;
        } else if (c < 0x80) {
            // Adding 64 modulo 128 maps 1 to 'A' (65) and 127 to '?' (63).
            if (!sink.caret(static_cast<char>((c + 64) % 128))) return;
            col += 2;
            ++i;
        } else {
            Utf8Decoded d = utf8_decode(raw + i, raw + len);
            if (d.status != Utf8Status::OK) {
                // Only one byte is consumed, for a truncated sequence too. A line ending in E2 82
                // therefore shows as \342\202, as the 82 is then met as a stray byte.
                if (!sink.escape(c)) return;
                col += 4;
                ++i;
            } else if (d.code < 0xA0) {
                // A C1 control: shown by its bytes, as any byte of 128 and
                // above is without UTF-8.
                for (int k = 0; k < d.length; ++k) {
                    if (!sink.escape(static_cast<unsigned char>(raw[i + static_cast<size_t>(k)]))) return;
                }
                col += 4 * static_cast<size_t>(d.length);
                i += static_cast<size_t>(d.length);
            } else {
                if (!sink.keep(raw + i, static_cast<size_t>(d.length))) return;
                col += static_cast<size_t>(utf8_char_width(d.code));
                i += static_cast<size_t>(d.length);
            }
        }
    }
    sink.columns = col;
}

// Adds up sizes without writing and accepts every unit, so the walk reaches the end of the line.
// Only `keep` leaves `differs` alone.
struct MeasureSink {
    Utf8Measure m;
    size_t columns = 0;
    bool keep(const char*, size_t n) {
        m.bytes += n;
        return true;
    }
    bool spaces(size_t n) {
        m.bytes += n;
        m.differs = true;
        return true;
    }
    bool caret(char) {
        m.bytes += 2;
        m.differs = true;
        return true;
    }
    bool escape(unsigned char) {
        m.bytes += 4;
        m.differs = true;
        return true;
    }
};

// Writes into the caller's buffer, which gets no closing NUL. A unit that does not fit is refused
// before any of it is written.
struct FillSink {
    char* out;
    size_t limit;
    size_t written = 0;
    size_t columns = 0;
    // `written` never passes `limit`, so the subtraction cannot wrap; `written + n` is avoided
    // because it could.
    bool room(size_t n) const { return n <= limit - written; }
    bool keep(const char* p, size_t n) {
        if (!room(n)) return false;
        std::copy(p, p + n, out + written);
        written += n;
        return true;
    }
    bool spaces(size_t n) {
        if (!room(n)) return false;
        std::fill(out + written, out + written + n, ' ');
        written += n;
        return true;
    }
    bool caret(char letter) {
        if (!room(2)) return false;
        out[written++] = '^';
        out[written++] = letter;
        return true;
    }
    bool escape(unsigned char c) {
        if (!room(4)) return false;
        out[written++] = '\\';
        // The byte is split into 2, 3 and 3 bits: 0xC3 gives 3, 0 and 3, written as \303.
        out[written++] = static_cast<char>('0' + (c >> 6));
        out[written++] = static_cast<char>('0' + ((c >> 3) & 7));
        out[written++] = static_cast<char>('0' + (c & 7));
        return true;
    }
};

} // namespace

Utf8Measure utf8_measure_display(const char* raw, size_t len) {
    MeasureSink sink;
    walk_display(raw, len, sink);
    sink.m.columns = sink.columns;
    return sink.m;
}

size_t utf8_fill_display(const char* raw, size_t len, char* out, size_t limit) {
    FillSink sink{out, limit};
    walk_display(raw, len, sink);
    return sink.written;
}

// Measures first, so the buffer has the exact size before the second walk fills it. Either pointer
// may be null.
std::string utf8_expand_line(std::string_view raw, bool* differs, size_t* columns) {
    Utf8Measure m = utf8_measure_display(raw.data(), raw.size());
    if (differs) *differs = m.differs;
    if (columns) *columns = m.columns;
    // Without a difference the raw bytes are already the display form, which saves the second
    // walk.
    if (!m.differs) return std::string(raw);
    std::string display(m.bytes, '\0');
    display.resize(utf8_fill_display(raw.data(), raw.size(), display.data(), display.size()));
    return display;
}

// ---------------------------------------------------------------------------
// Walking a display text

bool Utf8Glyphs::next(Utf8Glyph& glyph) {
    if (p_ >= end_) return false;
    Utf8Decoded d = utf8_decode(p_, end_);
    glyph.offset = static_cast<size_t>(p_ - begin_);
    if (d.status == Utf8Status::OK) {
        glyph.length = static_cast<size_t>(d.length);
        glyph.code = d.code;
        glyph.width = utf8_char_width(d.code);
    } else {
        // Not in a display text the engine made; taken as one cell per byte.
        glyph.length = 1;
        glyph.code = 0xFFFD;
        glyph.width = 1;
    }
    // For "e", U+0301, "x" the accent gets column 0, that of the "e", and the "x" gets column 1.
    // `base_column_` stays put here, so several marks in a row all land on the same character.
    if (glyph.width == 0) {
        glyph.column = base_column_;
    } else {
        glyph.column = column_;
        base_column_ = column_;
        column_ += static_cast<size_t>(glyph.width);
    }
    p_ += glyph.length;
    return true;
}

size_t utf8_columns(const char* text, size_t len) {
    Utf8Glyphs glyphs(text, len);
    Utf8Glyph g;
    while (glyphs.next(g)) {
    }
    return glyphs.column();
}

// Example: with a three-byte wide character followed by "a", column 1 falls inside the wide one,
// so the result is offset 3 and `at_column` is 2.
size_t utf8_offset_at_column(const char* text, size_t len, size_t column, size_t* at_column) {
    Utf8Glyphs glyphs(text, len);
    Utf8Glyph g;
    while (glyphs.next(g)) {
        // A zero-width character at the very start has nothing before it to
        // go with, so it counts as placed at its column like any other.
        bool with_previous = g.width == 0 && g.offset > 0;
        if (g.column >= column && !with_previous) {
            if (at_column) *at_column = g.column;
            return g.offset;
        }
    }
    if (at_column) *at_column = glyphs.column();
    return len;
}

// A character counts in full as soon as it begins before `offset`, even when `offset` points into
// its middle. An offset at or past the end gives the whole width.
size_t utf8_column_at_offset(const char* text, size_t len, size_t offset) {
    Utf8Glyphs glyphs(text, len);
    Utf8Glyph g;
    // Kept apart from `glyphs.column()`, because the walk has already moved past the character
    // that ends the loop.
    size_t column = 0;
    while (glyphs.next(g) && g.offset < offset) column = glyphs.column();
    return column;
}

// Two bytes are enough for any value up to 0xFF: E9 becomes C3 A9. The reserve is a lower bound,
// and the text can grow to twice the input.
std::string latin1_to_utf8(std::string_view latin1) {
    std::string text;
    text.reserve(latin1.size());
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}
