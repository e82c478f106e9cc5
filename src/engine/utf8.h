// UTF-8 text: strict decoding, the text check of a file's start, the column
// width of a character, the display form of a raw line, and walking a display
// text character by character with the columns it takes. Nothing here
// allocates except utf8_expand_line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class Utf8Status : uint8_t {
    OK,         // a whole, valid sequence
    INVALID,    // the first byte does not begin a valid sequence
    TRUNCATED,  // the bytes run out in the middle of a sequence that was valid so far
};

struct Utf8Decoded {
    Utf8Status status;
    int length;         // bytes of the sequence (OK) or of the valid start (TRUNCATED); 1 when INVALID
    char32_t code;      // the code point; meaningful only when OK
};

// Decodes the character at the start of [p, end), p < end. Strict: overlong
// forms, surrogates (U+D800..U+DFFF), values above U+10FFFF and stray
// continuation bytes are INVALID.
Utf8Decoded utf8_decode(const char* p, const char* end);

// True when the bytes are valid UTF-8. `cut_allowed`: the bytes are the start
// of a longer text, so a sequence cut off at their end counts as valid; a
// text that really ends in the middle of a sequence is not valid. Every ASCII
// byte is valid, NUL and the other control characters included.
bool utf8_text_prefix_ok(const char* bytes, size_t len, bool cut_allowed);

// Latin-1 bytes as UTF-8: each byte of 128 and above becomes the two bytes
// of the character of that number.
std::string latin1_to_utf8(std::string_view latin1);

// Columns a character takes on a character-cell screen: 0 for combining and
// other zero-width characters, 2 for East Asian wide and fullwidth ones, 1
// otherwise (control characters included: the display form never shows them
// as themselves).
int utf8_char_width(char32_t code);

// The UTF-8 display form of a raw line: valid characters are kept as their
// bytes; a tab becomes spaces up to the next column that is a multiple of 8;
// the control characters 0..31 and 127 become "^" and a letter; the C1
// controls U+0080..U+009F and every byte that is not part of a valid
// sequence become a backslash and three octal digits per byte. A zero-width
// character takes no column wherever it stands, also at the start of a line.
struct Utf8Measure {
    size_t bytes = 0;       // length of the display form
    size_t columns = 0;     // columns it takes
    bool differs = false;   // the display form is not the raw bytes themselves
};
Utf8Measure utf8_measure_display(const char* raw, size_t len);

// Writes the display form to `out`, at most `limit` bytes and never part of a
// character or of an escape; returns the bytes written.
size_t utf8_fill_display(const char* raw, size_t len, char* out, size_t limit);

// The display form as a string; `differs` and `columns` as in Utf8Measure.
std::string utf8_expand_line(std::string_view raw, bool* differs = nullptr, size_t* columns = nullptr);

// One character of a display text and where it goes on the screen. A zero-
// width character is placed at the column of the character before it (it is
// drawn over that one), or at column 0 at the start of the text.
struct Utf8Glyph {
    size_t offset = 0;      // of its first byte in the text
    size_t length = 0;      // its bytes
    char32_t code = 0;      // U+FFFD for a byte that is not valid UTF-8
    size_t column = 0;      // the first cell it takes
    int width = 0;          // cells it takes: 0, 1 or 2
};

// Walks a display text from its start, one character at a time.
class Utf8Glyphs {
public:
    Utf8Glyphs(const char* text, size_t len) : p_(text), begin_(text), end_(text + len) {}

    // False at the end of the text.
    bool next(Utf8Glyph& glyph);

    // The column after the characters walked so far.
    size_t column() const { return column_; }

private:
    const char* p_;
    const char* begin_;
    const char* end_;
    size_t column_ = 0;
    size_t base_column_ = 0;
};

// Columns the whole display text takes.
size_t utf8_columns(const char* text, size_t len);

// Byte offset of the first character of the display text that is placed at
// `column` or later (a wide character that begins one column before it is
// passed over; zero-width characters go with the character they are drawn
// over). `at_column`, when given, receives that character's column. At the
// end of the text: `len`, and the text's width in columns.
size_t utf8_offset_at_column(const char* text, size_t len, size_t column, size_t* at_column = nullptr);

// Columns taken by the characters of the display text before `offset`.
size_t utf8_column_at_offset(const char* text, size_t len, size_t offset);
