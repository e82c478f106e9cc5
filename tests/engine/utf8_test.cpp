// UTF-8 text: decoding, the text check, widths, display forms, walking a
// display text, and comparisons built with UTF-8 display forms.
#include "input_check.h"
#include "merge.h"
#include "build.h"
#include "display_form.h"
#include "support.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using support::check_invariants;
using support::DiffPtr;
using support::read_file;
using support::split_lines;
using support::TempDir;
using support::write_file;

namespace {

// FIXTURES_DIR is a macro the build has to define as a string. The tests append "/name" to it, so
// it needs no slash at its end.
const std::string fixtures = FIXTURES_DIR;

// Turns a status into words so that a failed EXPECT_STREQ prints "INVALID" against "TRUNCATED"
// rather than two numbers. A status without a case here comes out as "?", and two such statuses
// would compare equal, so a new enumerator needs its own case.
const char* status_name(Utf8Status s) {
    switch (s) {
    case Utf8Status::OK: return "OK";
    case Utf8Status::INVALID: return "INVALID";
    case Utf8Status::TRUNCATED: return "TRUNCATED";
    }
    return "?";
}

struct DecodeCase {
    const char* name;
    // A std::string, not a char pointer, so that a case can carry a NUL byte. Such a case has to
    // pass a count, because conversion from a plain literal stops at the first NUL.
    std::string bytes;
    Utf8Status status;
    // For OK, the size of the character in bytes. For INVALID it is 1, so a caller can step over
    // one bad byte and try again at the next. For TRUNCATED it is the number of bytes left: E4 B8
    // gives 2.
    int length;
    char32_t code;     // checked only when OK
};

TEST(Utf8Decode, StrictSequences) {
    using S = Utf8Status;
    // E4 B8 AD carries the bits 4, 38 and 2D (hex), which join to 0x4E2D. TRUNCATED requires that
    // the bytes so far could still begin a valid character: E4 B8 could, but ED A0 already means a
    // surrogate, so it is INVALID although a byte is missing. Literals such as "\xB8" "A" are
    // split because a hex escape swallows any hex digit that follows it.
    const DecodeCase cases[] = {
        {"ASCII", "A", S::OK, 1, 0x41},
        {"NUL", std::string(1, '\0'), S::OK, 1, 0},
        {"DEL", "\x7f", S::OK, 1, 0x7f},
        {"two bytes, lowest", "\xC2\x80", S::OK, 2, 0x80},
        {"e acute", "\xC3\xA9", S::OK, 2, 0xE9},
        {"Greek alpha", "\xCE\xB1", S::OK, 2, 0x3B1},
        {"two bytes, highest", "\xDF\xBF", S::OK, 2, 0x7FF},
        {"three bytes, lowest", "\xE0\xA0\x80", S::OK, 3, 0x800},
        {"CJK", "\xE4\xB8\xAD", S::OK, 3, 0x4E2D},
        {"last before the surrogates", "\xED\x9F\xBF", S::OK, 3, 0xD7FF},
        {"first after the surrogates", "\xEE\x80\x80", S::OK, 3, 0xE000},
        {"byte order mark", "\xEF\xBB\xBF", S::OK, 3, 0xFEFF},
        {"four bytes, lowest", "\xF0\x90\x80\x80", S::OK, 4, 0x10000},
        {"emoji", "\xF0\x9F\x98\x80", S::OK, 4, 0x1F600},
        {"highest code point", "\xF4\x8F\xBF\xBF", S::OK, 4, 0x10FFFF},
        {"only the first character counts", "\xC3\xA9\xC3\xA9", S::OK, 2, 0xE9},
        {"overlong two-byte C0", "\xC0\x80", S::INVALID, 1, 0},
        {"overlong two-byte C1", "\xC1\xBF", S::INVALID, 1, 0},
        {"overlong three-byte", "\xE0\x80\xAF", S::INVALID, 1, 0},
        {"overlong three-byte, highest", "\xE0\x9F\xBF", S::INVALID, 1, 0},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", S::INVALID, 1, 0},
        {"first surrogate", "\xED\xA0\x80", S::INVALID, 1, 0},
        {"last surrogate", "\xED\xBF\xBF", S::INVALID, 1, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", S::INVALID, 1, 0},
        {"lead byte F5", "\xF5\x80\x80\x80", S::INVALID, 1, 0},
        {"byte FE", "\xFE", S::INVALID, 1, 0},
        {"byte FF", "\xFF", S::INVALID, 1, 0},
        {"stray continuation 80", "\x80", S::INVALID, 1, 0},
        {"stray continuation BF", "\xBF" "A", S::INVALID, 1, 0},
        {"Latin-1 e acute before a letter", "\xE9t", S::INVALID, 1, 0},
        {"missing continuation", "\xE4\xB8" "A", S::INVALID, 1, 0},
        {"continuation missing in four", "\xF0\x9F\x98" "A", S::INVALID, 1, 0},
        {"two-byte cut at the end", "\xC3", S::TRUNCATED, 1, 0},
        {"three-byte cut after two", "\xE4\xB8", S::TRUNCATED, 2, 0},
        {"four-byte cut after three", "\xF0\x9F\x98", S::TRUNCATED, 3, 0},
        {"surrogate start is no valid start", "\xED\xA0", S::INVALID, 1, 0},
        {"overlong start is no valid start", "\xE0\x80", S::INVALID, 1, 0},
        {"too high start is no valid start", "\xF4\x90", S::INVALID, 1, 0},
    };
    for (const DecodeCase& c : cases) {
        // The second pointer is one past the last byte. The decoder has to stop there, and running
        // into it in the middle of a character is what separates TRUNCATED from INVALID.
        Utf8Decoded d = utf8_decode(c.bytes.data(), c.bytes.data() + c.bytes.size());
        EXPECT_STREQ(status_name(d.status), status_name(c.status)) << c.name;
        EXPECT_EQ(d.length, c.length) << c.name;
        // The 0 in the rows that fail is a filler: the value of code after a failure is not part
        // of what is tested.
        if (c.status == Utf8Status::OK) {
            EXPECT_EQ(static_cast<uint32_t>(d.code), static_cast<uint32_t>(c.code)) << c.name;
        }
    }
}

TEST(Utf8TextPrefix, ValidTextAndCutsAtTheLimit) {
    struct Case {
        const char* name;
        std::string bytes;
        // True when the bytes may be the start of something longer, so that a character may be cut
        // off by the limit. It excuses only an unfinished character at the very end, and only when
        // its bytes could begin a valid one.
        bool cut_allowed;
        bool ok;
    };
    // Empty input passes here; input_file_problem reports an empty file on its own. The count 7 in
    // the second row takes in the NUL, which would otherwise end the string after "a". The same
    // "abc\xC3" appears with both flags, so those two rows differ in nothing but cut_allowed.
    const Case cases[] = {
        {"empty", "", false, true},
        {"ASCII with controls and NUL", std::string("a\0\x01\x1b\x7f\t\n", 7), false, true},
        {"Latin letters", "Gr\xC3\xBC\xC3\x9F" "e\n", false, true},
        {"Greek, CJK, outside the BMP", "\xCE\xB1 \xE4\xB8\xAD \xF0\x9F\x98\x80\n", false, true},
        {"Latin-1 e acute", "caf\xE9 au lait\n", false, false},
        {"Latin-1 even when cut is allowed", "caf\xE9 au lait\n", true, false},
        {"overlong slash", "a\xC0\xAF", true, false},
        {"surrogate", "a\xED\xA0\x80" "b", true, false},
        {"stray continuation", "a\x80" "b", true, false},
        {"cut two-byte at the end of a file", "abc\xC3", false, false},
        {"cut two-byte at the limit", "abc\xC3", true, true},
        {"cut three-byte at the limit", "abc\xE4\xB8", true, true},
        {"cut four-byte at the limit", "abc\xF0\x9F\x98", true, true},
        {"a cut start must itself be valid", "abc\xED\xA0", true, false},
        {"a bad byte before the cut still counts", "\xFF" "abc\xC3", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8_text_prefix_ok(c.bytes.data(), c.bytes.size(), c.cut_allowed), c.ok) << c.name;
}

// Runs the check on real files, where it must also tell a file that ends inside a character from
// one that merely goes on past the examined bytes.
TEST(Utf8TextCheck, FilesInBothModes) {
    TempDir dir;
    // The check looks at the first 1024 bytes. These fillers put the next byte at offset 1022,
    // 1023 or 1024: two bytes before the limit, one before it, or just past it.
    const std::string a1022(1022, 'a'), a1023(1023, 'a'), a1024(1024, 'a');
    struct Case {
        const char* name;
        std::string bytes;
        bool text_by_default;
        bool text_in_utf8;
    };
    // With a1022, E4 and B8 are the last two bytes examined and AD lies beyond them, so the cut is
    // excused. a1023 + C3 is exactly 1024 bytes long with nothing after it, so the character is
    // really incomplete and the file fails. In the last row the "A" that spoils the character is
    // byte 1025, which is not examined, so the file still passes.
    const Case cases[] = {
        {"ASCII", "plain\n", true, true},
        {"UTF-8 German", "Gr\xC3\xBC\xC3\x9F" "e\n", false, true},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBFtext\n", false, true},
        {"UTF-8 with NUL bytes", std::string("\xCE\xB1\0\xCE\xB2\n", 6), false, true},
        {"emoji", "\xF0\x9F\x98\x80\n", false, true},
        {"Latin-1 e acute before a letter", "caf\xE9t\xE9\n", false, false},
        {"overlong", "\xC0\xAF\n", false, false},
        {"surrogate", "\xED\xA0\x80\n", false, false},
        {"stray continuation", "a\x80\n", false, false},
        {"two-byte cut by the limit", a1023 + "\xC3\xA9 more\n", false, true},
        {"three-byte cut by the limit after two", a1022 + "\xE4\xB8\xAD\n", false, true},
        {"file ends cut at the limit", a1023 + "\xC3", false, false},
        {"file ends cut early", "ab\xE4\xB8", false, false},
        {"bytes after the limit are not examined", a1024 + "\xE9\n", true, true},
        {"invalid just after a cut at the limit", a1023 + "\xC3" "A", false, true},
    };
    for (const Case& c : cases) {
        // The cases share one file name, so each write has to replace the contents left by the
        // case before.
        write_file(dir.file("f"), c.bytes);
        std::string name = dir.file("f");
        EXPECT_EQ(is_text_file(name.c_str()), c.text_by_default) << c.name;
        EXPECT_EQ(is_text_file(name.c_str(), true), c.text_in_utf8) << c.name << " (UTF-8)";
    }
}

// nullopt means that the file can be used; otherwise the text says why not. UTF-8 mode changes the
// verdict on valid UTF-8 but still turns down Latin-1 and empty files.
TEST(Utf8TextCheck, ProblemReportedInUtf8Mode) {
    TempDir dir;
    write_file(dir.file("utf8"), "Gr\xC3\xBC\xC3\x9F" "e\n");
    write_file(dir.file("latin1"), "caf\xE9t\n");
    write_file(dir.file("empty"), "");
    InputFileOptions utf8;
    utf8.utf8 = true;
    EXPECT_EQ(input_file_problem(dir.file("utf8").c_str()), std::optional<std::string>("file is not a text file"));
    EXPECT_EQ(input_file_problem(dir.file("utf8").c_str(), utf8), std::nullopt);
    EXPECT_EQ(input_file_problem(dir.file("latin1").c_str(), utf8),
              std::optional<std::string>("file is not a text file"));
    EXPECT_EQ(input_file_problem(dir.file("empty").c_str(), utf8), std::optional<std::string>("file is empty"));
}

// Bytes 80 to BF become C2 and the same byte; bytes C0 to FF become C3 and the byte less 0x40. So
// E4 turns into C3 A4, and FF into C3 BF. Bytes below 80 stay as they are.
TEST(Latin1ToUtf8, EachHighByteBecomesItsCharacter) {
    const struct {
        std::string latin1, utf8;
    } cases[] = {
        {"", ""},
        {"plain ASCII and DEL \x7F", "plain ASCII and DEL \x7F"},
        {"\xE4\xE9\xDF", "\xC3\xA4\xC3\xA9\xC3\x9F"},                 // äéß
        {"\x80\xBF\xC0\xFF", "\xC2\x80\xC2\xBF\xC3\x80\xC3\xBF"},  // the edges of each half
        {"caf\xE9 au lait", "caf\xC3\xA9 au lait"},
    };
    for (const auto& c : cases) {
        const std::string converted = latin1_to_utf8(c.latin1);
        EXPECT_EQ(converted, c.utf8);
        // The last argument is false, so the result must also end on a whole character.
        EXPECT_TRUE(utf8_text_prefix_ok(converted.data(), converted.size(), false));
    }
}

TEST(Utf8Width, TerminalConventions) {
    // Some zero-width marks lie inside ranges that are otherwise wide: 0x3099 is 0 although 0x3042
    // and 0x4E00 are 2. The test for marks therefore has to win over the test for wide ranges. The
    // pairs around 0x115F and 0x1160, and around 0xFF21 and 0xFF61, pin where a range changes its
    // width.
    const std::pair<char32_t, int> cases[] = {
        {U'A', 1}, {U' ', 1}, {0xE9, 1}, {0xAD, 1},                 // soft hyphen is drawn
        {0x3B1, 1}, {0x416, 1}, {0x5D0, 1},                        // Greek, Cyrillic, Hebrew
        {0x300, 0}, {0x301, 0}, {0x36F, 0}, {0x20DD, 0},           // combining, enclosing
        {0x200B, 0}, {0x200C, 0}, {0x200D, 0}, {0x200F, 0}, {0xFEFF, 0}, {0x2060, 0},
        {0xFE0F, 0}, {0xE0001, 0}, {0xE0100, 0},                   // selectors and tags
        {0x1160, 0}, {0x11FF, 0},                                  // Jamo vowels, finals
        {0x600, 1},                                                // a visible format character
        {0x1100, 2}, {0x115F, 2},                                  // Jamo initials
        {0x2E80, 2}, {0x3000, 2}, {0x3042, 2}, {0x4E00, 2}, {0x4E2D, 2}, {0x9FFF, 2},
        {0x3099, 0}, {0x302A, 0},                                  // marks inside wide blocks
        {0xAC00, 2}, {0xD7A3, 2},                                  // Hangul syllables
        {0xFF01, 2}, {0xFF21, 2}, {0xFFE0, 2},                     // fullwidth forms
        {0xFF61, 1}, {0xFF9F, 1},                                  // halfwidth forms
        {0x1F600, 2}, {0x1F389, 2}, {0x1F1E6, 1},                  // emoji; a regional indicator
        {0x1D11E, 1},                                              // musical symbol
        {0x20000, 2}, {0x2A6DF, 2}, {0x2FFFD, 2}, {0x30000, 2},    // ideographs outside the BMP
        {0xE000, 1}, {0x3FFFE, 1}, {0xFFFFF, 1}, {0x10FFFF, 1},      // private use, unassigned
    };
    // The code is cast and printed in hex so that a failure names the code point in the usual U+
    // form.
    for (const auto& [code, width] : cases)
        EXPECT_EQ(utf8_char_width(code), width) << "U+" << std::hex << static_cast<uint32_t>(code);
}

struct DisplayCase {
    const char* name;
    std::string raw;
    std::string display;
    // Columns on the screen, not bytes: "e" with a combining acute is three bytes but one column,
    // and a CJK character is three bytes but two columns.
    size_t columns;
};

TEST(Utf8Display, FormsAndColumns) {
    // Tab stops are 8 columns apart and counted in display columns: after a wide character (2
    // columns) a tab gives six spaces, and after the escape \351 (4 columns) it gives four. An
    // invalid byte turns into a backslash and three octal digits, one escape for each byte. U+0085
    // is valid UTF-8 but a control character, so both its bytes are escaped. A character cut off
    // at the end of a line gets no leniency here.
    const DisplayCase cases[] = {
        {"ASCII", "hello", "hello", 5},
        {"empty", "", "", 0},
        {"Latin letters", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e", 5},
        {"Greek", "\xCE\xB1\xCE\xB2\xCE\xB3", "\xCE\xB1\xCE\xB2\xCE\xB3", 3},
        {"wide CJK", "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87", 4},
        {"combining mark", "e\xCC\x81", "e\xCC\x81", 1},
        {"combining mark at the start", "\xCC\x81x", "\xCC\x81x", 1},
        {"outside the BMP", "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E", "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E", 4},
        {"tab at the start", "\t\xE4\xB8\xAD", "        \xE4\xB8\xAD", 10},
        {"tab after a wide character", "\xE4\xB8\xAD\tx", "\xE4\xB8\xAD      x", 9},
        {"tab after a two-byte letter", "\xC3\xBC\tx", "\xC3\xBC       x", 9},
        {"tab after a combining mark", "e\xCC\x81\tx", "e\xCC\x81       x", 9},
        {"tab at column 7", "1234567\tx", "1234567 x", 9},
        {"control character", "a\x01" "b", "a^Ab", 4},
        {"escape and delete", "\x1b\x7f", "^[^?", 4},
        {"NUL", std::string("a\0b", 3), "a^@b", 4},
        {"C1 control", "a\xC2\x85" "b", "a\\302\\205b", 10},
        {"no-break space is a character", "a\xC2\xA0" "b", "a\xC2\xA0" "b", 3},
        {"invalid byte in the middle", "caf\xE9 au lait", "caf\\351 au lait", 15},
        {"invalid bytes between characters", "\xCE\xB1\xFF\xCE\xB2", "\xCE\xB1\\377\xCE\xB2", 6},
        {"stray continuation", "a\x80" "b", "a\\200b", 6},
        {"overlong", "\xC0\xAF", "\\300\\257", 8},
        {"surrogate", "\xED\xA0\x80", "\\355\\240\\200", 12},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\\364\\220\\200\\200", 16},
        {"missing continuation", "\xE4\xB8" "A", "\\344\\270A", 9},
        {"cut at the end of the line", "ab\xE4\xB8", "ab\\344\\270", 10},
        {"tab after an escape", "\xE9\tx", "\\351    x", 9},
    };
    for (const DisplayCase& c : cases) {
        // Starts as true so that a line shown unchanged passes only if the function really stores
        // false.
        bool differs = true;
        size_t columns = 0;
        std::string display = utf8_expand_line(c.raw, &differs, &columns);
        EXPECT_EQ(display, c.display) << c.name;
        EXPECT_EQ(columns, c.columns) << c.name;
        // The flag has to be exact in both directions. The build tests below show raw copies kept
        // for lines whose display form differs and none for lines shown as they are.
        EXPECT_EQ(differs, c.raw != c.display) << c.name;
        // Measuring has to give the same sizes as expanding, since a buffer sized by one is meant
        // to hold the text made by the other.
        Utf8Measure m = utf8_measure_display(c.raw.data(), c.raw.size());
        EXPECT_EQ(m.bytes, c.display.size()) << c.name;
        EXPECT_EQ(m.columns, c.columns) << c.name;
        // This one is given the display text, not the raw line: tabs, controls and invalid bytes
        // have already been replaced, so adding up character widths is enough.
        EXPECT_EQ(utf8_columns(display.data(), display.size()), c.columns) << c.name;
    }
}

// Lines without bytes of 128 and above look the same in both modes.
TEST(Utf8Display, AsciiLinesAsWithoutUtf8) {
    const std::string lines[] = {
        "plain", "\tindented", "a\tb\tc", "1234567\t8", std::string("n\0l", 3), "\x01\x1f\x7f", "ctrl\r", "",
    };
    for (const std::string& line : lines) {
        bool differs_utf8 = false, differs_bytes = false;
        size_t columns = 0;
        std::string utf8 = utf8_expand_line(line, &differs_utf8, &columns);
        EXPECT_EQ(utf8, expand_line(line, &differs_bytes)) << line;
        EXPECT_EQ(differs_utf8, differs_bytes) << line;
        // The display form of an ASCII line has one byte for each column: "\tindented" becomes 8
        // spaces and 8 letters, 16 of both.
        EXPECT_EQ(columns, utf8.size()) << line;
    }
}

// A unit is written whole or not at all, and filling ends at the first one that does not fit. The
// units take 3, 4 and 2 bytes, so the output can grow only at limits 3, 7 and 9. At limit 8 there
// is room for one space, but the tab needs two and is left out.
TEST(Utf8Display, FillStopsBeforeAUnitThatDoesNotFit) {
    // A wide character, an escape (to column 6) and a tab of two spaces.
    const std::string raw = "\xE4\xB8\xAD\xE9\t";
    struct Case {
        // Counted in bytes of output, not in columns: the wide character needs a limit of 3
        // although it covers 2 columns.
        size_t limit;
        std::string written;
    };
    const Case cases[] = {
        {0, ""},
        {2, ""},
        {3, "\xE4\xB8\xAD"},
        {6, "\xE4\xB8\xAD"},
        {7, "\xE4\xB8\xAD\\351"},
        {8, "\xE4\xB8\xAD\\351"},
        {9, "\xE4\xB8\xAD\\351  "},
        {12, "\xE4\xB8\xAD\\351  "},
    };
    for (const Case& c : cases) {
        // The buffer is larger than the highest limit and filled with a marker, so a stray write
        // shows up, even one between the returned length and the limit.
        std::string out(20, '#');
        size_t n = utf8_fill_display(raw.data(), raw.size(), out.data(), c.limit);
        EXPECT_EQ(out.substr(0, n), c.written) << "limit " << c.limit;
        EXPECT_EQ(out.substr(n), std::string(20 - n, '#')) << "nothing written past the end, limit " << c.limit;
    }
}

// "a", a wide character with a combining mark on it, "b", an emoji and "c".
const std::string glyph_text = "a\xE4\xB8\xAD\xCC\x81" "b\xF0\x9F\x98\x80" "c";

// Walks the 12 bytes of glyph_text, whose widths 1, 2, 0, 1, 2 and 1 add up to 7 columns. A mark
// reports the column where the character under it starts, here 1, and not the running total of 3.
TEST(Utf8Glyphs, CharactersWithTheirColumns) {
    struct Expected {
        size_t offset, length;
        char32_t code;
        size_t column;
        int width;
    };
    const Expected expected[] = {
        {0, 1, U'a', 0, 1},
        {1, 3, 0x4E2D, 1, 2},
        {4, 2, 0x301, 1, 0},        // drawn over the wide character
        {6, 1, U'b', 3, 1},
        {7, 4, 0x1F600, 4, 2},
        {11, 1, U'c', 6, 1},
    };
    Utf8Glyphs glyphs(glyph_text.data(), glyph_text.size());
    Utf8Glyph g;
    size_t i = 0;
    while (glyphs.next(g)) {
        // Ends the test before the table is read past its end if the walk yields too many
        // characters; the comparison of i after the loop catches too few.
        ASSERT_LT(i, std::size(expected));
        // i moves on here, so the number in the failure messages counts characters from 1.
        const Expected& e = expected[i++];
        EXPECT_EQ(g.offset, e.offset) << i;
        EXPECT_EQ(g.length, e.length) << i;
        EXPECT_EQ(static_cast<uint32_t>(g.code), static_cast<uint32_t>(e.code)) << i;
        EXPECT_EQ(g.column, e.column) << i;
        EXPECT_EQ(g.width, e.width) << i;
    }
    EXPECT_EQ(i, std::size(expected));
    // Once the walk is over, column() is the width of the whole text.
    EXPECT_EQ(glyphs.column(), 7u);
    EXPECT_EQ(utf8_columns(glyph_text.data(), glyph_text.size()), 7u);

    // A combining mark at the start has nothing to go over: column 0, and
    // the character after it takes column 0 too.
    const std::string lone = "\xCC\x81x";
    Utf8Glyphs lone_glyphs(lone.data(), lone.size());
    ASSERT_TRUE(lone_glyphs.next(g));
    EXPECT_EQ(g.column, 0u);
    EXPECT_EQ(g.width, 0);
    ASSERT_TRUE(lone_glyphs.next(g));
    EXPECT_EQ(g.column, 0u);
    EXPECT_EQ(g.width, 1);
    EXPECT_FALSE(lone_glyphs.next(g));
}

// Finds the first character that starts at or after a column. If the column falls in the right
// half of a wide character, the answer is the character after it, and at_column tells where that
// one really starts.
TEST(Utf8Glyphs, OffsetAtColumn) {
    struct Case {
        size_t column;
        size_t offset;
        // May be greater than the column asked for (2 gives 3), and is the full width of the text
        // when the column lies past the end (100 gives 7).
        size_t at_column;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 1, 1},      // the wide character
        {2, 6, 3},      // its right half: the next character, with the wide one's mark passed over
        {3, 6, 3},
        {4, 7, 4},
        {5, 11, 6},     // the emoji's right half
        {6, 11, 6},
        {7, 12, 7},     // the end
        {100, 12, 7},
    };
    for (const Case& c : cases) {
        // 999 matches no expected value, so a call that failed to store the column would be
        // noticed.
        size_t at = 999;
        EXPECT_EQ(utf8_offset_at_column(glyph_text.data(), glyph_text.size(), c.column, &at), c.offset)
            << "column " << c.column;
        EXPECT_EQ(at, c.at_column) << "column " << c.column;
    }
    // Marks go with the character they are drawn over.
    const std::string marks = "e\xCC\x81\xCC\x82x";
    // "e" is one byte and the two marks are two bytes each, so column 1 is the "x" at offset 5,
    // not the first mark at offset 1.
    EXPECT_EQ(utf8_offset_at_column(marks.data(), marks.size(), 1), 5u);
    const std::string leading = "\xCC\x81\xCC\x82x";
    // Column 0 keeps marks that stand at the very start: the answer is offset 0, not the "x" at
    // offset 4. In the next check column 1 is already the end of the text, offset 5.
    EXPECT_EQ(utf8_offset_at_column(leading.data(), leading.size(), 0), 0u);
    EXPECT_EQ(utf8_offset_at_column(leading.data(), leading.size(), 1), 5u);
    EXPECT_EQ(utf8_offset_at_column("", 0, 0), 0u);
}

// Adds up the widths of the characters that start before the offset. Offset 2 lies inside the wide
// character, which counts in full: 1 + 2 = 3. At offset 4, the mark, the result is also 3,
// although the walk gives the mark itself column 1. Offsets past the end give the full width.
TEST(Utf8Glyphs, ColumnAtOffset) {
    const std::pair<size_t, size_t> cases[] = {
        {0, 0}, {1, 1}, {2, 3}, {4, 3}, {6, 3}, {7, 4}, {9, 6}, {11, 6}, {12, 7}, {50, 7},
    };
    for (const auto& [offset, column] : cases)
        EXPECT_EQ(utf8_column_at_offset(glyph_text.data(), glyph_text.size(), offset), column) << "offset " << offset;
}

// ---------------------------------------------------------------------------
// Comparisons with UTF-8 display forms

BuildOptions utf8_options() {
    BuildOptions options;
    options.utf8 = true;
    return options;
}

// Finds the block that covers a display row. Rows count from 0 across both sides, and a block
// covers firstrow up to but not including firstrow + nrows. Returns null for a row past the last
// block; the block still belongs to the DiffInfo.
const Block* block_at_row(const DiffInfo& d, int32_t row) {
    for (const Block* b = d.first; b; b = b->next)
        if (row >= b->firstrow && row < b->firstrow + b->nrows) return b;
    return nullptr;
}

TEST(Utf8Build, MixedScriptsPair) {
    const std::string left = fixtures + "/utf8_left.txt", right = fixtures + "/utf8_right.txt";
    const std::string left_bytes = read_file(left), right_bytes = read_file(right);
    DiffPtr d(build_diff_info("diff", "", left.c_str(), right.c_str(), {}, {}, utf8_options()));
    // Status 1 is what diff returns when the files differ. The checks after it read blocks, so the
    // test stops here on any other status.
    ASSERT_EQ(d->status, 1);
    EXPECT_TRUE(d->errors.empty());
    check_invariants(*d, split_lines(left_bytes), split_lines(right_bytes), support::SameLines::exact, true);
    // Each item is a kind with its line counts on the left and right: A0:1 is a line found only on
    // the right, D1:0 one found only on the left. The rows used below follow from this: the blocks
    // before "S1:1 C1:1 S2:2" fill rows 0 to 8, so the tab line is row 9 and the Latin-1 line row
    // 10.
    EXPECT_EQ(support::shape(*d), "S1:1 C1:1 S2:2 C1:1 S1:1 A0:1 S1:1 D1:0 S1:1 C1:1 S2:2");

    // The widest line in columns: the 21 wide characters (42 columns, 63
    // bytes), not the Greek line of 40 columns and 73 bytes.
    EXPECT_EQ(d->maxcols, 42);
    EXPECT_STREQ(d->longline, "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8B\xE3\x81\xAA\xE4\xBA\xA4\xE3\x81\x98"
                              "\xE3\x82\x8A\xE6\x96\x87\xE3\x82\x92\xE6\xA8\xAA\xE6\x9B\xB8\xE3\x81\x8D"
                              "\xE3\x81\xA7\xE4\xB8\xA6\xE3\x81\xB9\xE3\x82\x8B\xE3\x81\xA8\xE4\xBA\x8C"
                              "\xE5\x88\x97\xE3\x81\x9A\xE3\x81\xA4");

    // Valid characters are their own display form, kept without a raw copy;
    // lengths stay in bytes.
    const Block* greek = block_at_row(*d, 2);
    ASSERT_NE(greek, nullptr);
    ASSERT_EQ(greek->left.kind, SAME);
    EXPECT_TRUE(greek->left.raw.empty());
    // 7 ASCII bytes and 33 two-byte letters make 73 bytes but 40 columns.
    EXPECT_EQ(greek->left.tlen[0], 73);
    // Tabs and invalid bytes get display forms and raw copies.
    const Block* tab = block_at_row(*d, 9);
    ASSERT_NE(tab, nullptr);
    EXPECT_STREQ(tab->left.dtext[0], "tab     after \xE4\xB8\xAD wide");
    ASSERT_EQ(tab->left.raw.size(), 1u);
    const Block* latin1 = block_at_row(*d, 10);
    ASSERT_NE(latin1, nullptr);
    EXPECT_STREQ(latin1->left.dtext[0], "caf\\351 is Latin-1, not UTF-8");
    // E4 B8 starts a three-byte character that is never finished, so its two bytes are escaped one
    // by one, like the FF and FE before them.
    EXPECT_STREQ(latin1->right.dtext[0], "caf\\351 is Latin-1, \\377\\376 \\344\\270 too");

    // Without UTF-8 the same pair shows every byte of 128 and above as an
    // escape, and the widest line is the Greek one: 7 ASCII bytes and 66
    // escaped ones.
    DiffPtr bytes(build_diff_info("diff", "", left.c_str(), right.c_str()));
    check_invariants(*bytes, split_lines(left_bytes), split_lines(right_bytes));
    EXPECT_EQ(bytes->maxcols, 7 + 4 * 66);
    // The block at row 2 holds two lines, but raw has an entry only for the line whose display
    // form differs from its bytes.
    EXPECT_EQ(block_at_row(*bytes, 2)->left.raw.size(), 1u);   // the Greek line, not the ASCII one
}

TEST(Utf8Build, MergesAreTheFilesByteForByte) {
    const std::string left = fixtures + "/utf8_left.txt", right = fixtures + "/utf8_right.txt";
    TempDir dir;
    DiffPtr d(build_diff_info("diff", "", left.c_str(), right.c_str(), {}, {}, utf8_options()));
    ASSERT_EQ(d->status, 1);
    for (Side side : {LEFT, RIGHT}) {
        // The side is set on every block, equal ones included, so the second pass leaves no choice
        // from the first.
        for (Block* b = d->first; b; b = b->next) b->selected = side;
        std::string out = dir.file(side == LEFT ? "merged-left" : "merged-right");
        // The merge has to write the original bytes and not the display forms: a tab must come out
        // as a tab, and \351 as the single byte E9.
        ASSERT_EQ(write_merged(out.c_str(), d->first), 0);
        EXPECT_EQ(read_file(out), read_file(side == LEFT ? left : right)) << (side == LEFT ? "left" : "right");
    }
}

// Trailing equal stretches, lines only on one side and changes all go through
// the same hook; the right file's copies (not in place) too.
TEST(Utf8Build, EveryKindOfStretch) {
    TempDir dir;
    // Neither text ends with a newline, so the last line of both files is an unfinished one.
    const std::string left = "\xCE\xB1\tx\nsame \xE4\xB8\xAD\nold \xC3\xA9\nonly left \xFF\nend \xF0\x9F\x98\x80";
    const std::string right = "\xCE\xB1\tx\nsame \xE4\xB8\xAD\nnew \xC3\xA8\xC2\x85\nend \xF0\x9F\x98\x80";
    write_file(dir.file("l"), left);
    write_file(dir.file("r"), right);
    DiffPtr d(build_diff_info("diff", "", dir.file("l").c_str(), dir.file("r").c_str(), {}, {}, utf8_options()));
    check_invariants(*d, split_lines(left), split_lines(right), support::SameLines::exact, true);
    // The left lines "old" and "only left" face the single right line "new", which makes one
    // change of 2 lines against 1.
    EXPECT_EQ(support::shape(*d), "S2:2 C2:1 S1:1");
    // C3 A8 is a letter and stays as it is, while C2 85 is a control character and is escaped.
    EXPECT_STREQ(d->first->next->right.dtext[0], "new \xC3\xA8\\302\\205");
    EXPECT_EQ(d->maxcols, 14);     // "only left \377"
    for (Side side : {LEFT, RIGHT}) {
        for (Block* b = d->first; b; b = b->next) b->selected = side;
        std::string out = dir.file("merged");
        ASSERT_EQ(write_merged(out.c_str(), d->first), 0);
        // The merge ends its last line with a newline even though the input had none, hence the
        // one added to the expected text.
        EXPECT_EQ(read_file(out), (side == LEFT ? left : right) + "\n");
    }
}

} // namespace
