// The classifier of diff's output lines and the display form of input lines.
#include "build.h"
#include "diff_output.h"
#include "display_form.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct ClassifyCase {
    std::string line;
    DiffLineKind kind;
    int lf, ll, rf, rl;     // checked only for change commands
};

std::string kind_name(DiffLineKind k) {
    switch (k) {
    case ADD: return "ADD";
    case CHANGE: return "CHANGE";
    case DELETE: return "DELETE";
    case IGNORED: return "IGNORED";
    case OTHER: return "OTHER";
    }
    return "?";
}

const ClassifyCase classify_cases[] = {
    // The eight patterns, in order.
    {"1,2c3,4\n", CHANGE, 1, 2, 3, 4},
    {"1,2c3\n", CHANGE, 1, 2, 3, 3},
    {"1c3,4\n", CHANGE, 1, 1, 3, 4},
    {"7c9\n", CHANGE, 7, 7, 9, 9},
    {"5,8d4\n", DELETE, 5, 8, 4, 4},
    {"1d0\n", DELETE, 1, 1, 0, 0},
    {"3a4,5\n", ADD, 3, 3, 4, 5},
    {"0a1\n", ADD, 0, 0, 1, 1},
    // Numbers of several digits; no newline at all.
    {"1234,5678c91011,121314", CHANGE, 1234, 5678, 91011, 121314},
    // White space before any number, and signs, as "%d" reads them.
    {"  3a4,5\n", ADD, 3, 3, 4, 5},
    {"\t3c 4\n", CHANGE, 3, 3, 4, 4},
    {"3, 4c5\n", CHANGE, 3, 4, 5, 5},
    {"3,4c\n5\n", CHANGE, 3, 4, 5, 5},
    {"+3a+4\n", ADD, 3, 3, 4, 4},
    {" -3d-4\n", DELETE, -3, -3, -4, -4},
    // A letter or comma must follow the number directly.
    {"3 a4\n", OTHER, 0, 0, 0, 0},
    {"3 ,4c5\n", OTHER, 0, 0, 0, 0},
    // Anything after the matched part is not looked at.
    {"3a4 and more\n", ADD, 3, 3, 4, 4},
    {"1,2c3,x\n", CHANGE, 1, 2, 3, 3},
    {"1,2c3,4,5\n", CHANGE, 1, 2, 3, 4},
    {"2d1garbage", DELETE, 2, 2, 1, 1},
    {"4c5d6\n", CHANGE, 4, 4, 5, 5},
    // Quoted lines and separators, and anything else starting so.
    {"< old text\n", IGNORED, 0, 0, 0, 0},
    {"> new text\n", IGNORED, 0, 0, 0, 0},
    {"---\n", IGNORED, 0, 0, 0, 0},
    {"-1,2c3\n", IGNORED, 0, 0, 0, 0},
    {"<\n", IGNORED, 0, 0, 0, 0},
    // Everything else.
    {"\\ No newline at end of file\n", OTHER, 0, 0, 0, 0},
    {"diff: missing operand\n", OTHER, 0, 0, 0, 0},
    {"\n", OTHER, 0, 0, 0, 0},
    {"", OTHER, 0, 0, 0, 0},
    {"3\n", OTHER, 0, 0, 0, 0},
    {"3a\n", OTHER, 0, 0, 0, 0},
    {"3x4\n", OTHER, 0, 0, 0, 0},
    {"a3c4\n", OTHER, 0, 0, 0, 0},
    {"+a1\n", OTHER, 0, 0, 0, 0},
    {"1,c2\n", OTHER, 0, 0, 0, 0},
    {"1,2a3\n", OTHER, 0, 0, 0, 0},     // no "%d,%da" pattern
    {"3e4\n", OTHER, 0, 0, 0, 0},
    // A NUL byte ends the line as a C string would.
    {std::string("3a4\0junk", 8), ADD, 3, 3, 4, 4},
    {std::string("3\0a4\n", 5), OTHER, 0, 0, 0, 0},
    {std::string("\0<", 2), OTHER, 0, 0, 0, 0},
};

TEST(ParseDiffLine, ClassifiesLikeTheScanPatterns) {
    for (const ClassifyCase& c : classify_cases) {
        SCOPED_TRACE("line \"" + c.line + "\"");
        int lf = -99, ll = -99, rf = -99, rl = -99;
        DiffLineKind kind = parse_diff_line(c.line, lf, ll, rf, rl);
        EXPECT_EQ(kind_name(kind), kind_name(c.kind));
        if (c.kind == ADD || c.kind == CHANGE || c.kind == DELETE) {
            EXPECT_EQ(lf, c.lf);
            EXPECT_EQ(ll, c.ll);
            EXPECT_EQ(rf, c.rf);
            EXPECT_EQ(rl, c.rl);
        }
    }
}

TEST(ParseDiffLine, HugeNumbersStayWithinInt) {
    int lf = 0, ll = 0, rf = 0, rl = 0;
    EXPECT_EQ(parse_diff_line("99999999999999999999c1\n", lf, ll, rf, rl), CHANGE);
    EXPECT_EQ(lf, INT_MAX);
    EXPECT_EQ(parse_diff_line("-99999999999999999999x\n", lf, ll, rf, rl), IGNORED);
    EXPECT_EQ(parse_diff_line(" -99999999999999999999d1\n", lf, ll, rf, rl), DELETE);
    EXPECT_EQ(lf, INT_MIN);
}

struct DisplayCase {
    std::string raw;
    std::string display;
    bool differs;
};

const DisplayCase display_cases[] = {
    {"plain text, no tab", "plain text, no tab", false},
    {"", "", false},
    {" ~", " ~", false},
    {"\tx", "        x", true},
    {"a\tb", "a       b", true},
    {"1234567\tx", "1234567 x", true},
    {"12345678\tx", "12345678        x", true},
    {"\t\t", std::string(16, ' '), true},
    {"\x01", "^A", true},
    {"\x1b[0m", "^[[0m", true},
    {"\x7f", "^?", true},
    {"\x1f", "^_", true},
    {"caf\xe9", "caf\\351", true},
    {"\x80\xff", "\\200\\377", true},
    {std::string("a\0b", 3), "a^@b", true},
    {"x\r", "x^M", true},
    // Columns count display characters, so a tab after an escape lines up.
    {"\xe9\tz", "\\351    z", true},
    {"^A\t.", "^A      .", true},
};

TEST(ExpandLine, DisplayForms) {
    for (const DisplayCase& c : display_cases) {
        SCOPED_TRACE("raw \"" + c.raw + "\"");
        bool differs = !c.differs;
        EXPECT_EQ(expand_line(c.raw, &differs), c.display);
        EXPECT_EQ(differs, c.differs);
    }
    // The display form is always at least as long as the raw line.
    EXPECT_EQ(expand_line("a\tb").size(), 9u);
}

// What a message shows: every byte, the control characters as the panes
// show them, the line breaks kept.
TEST(VisibleMessage, ControlCharactersShowAsInThePanesAndLinesStay) {
    const struct {
        std::string raw, shown;
    } cases[] = {
        {"plain text", "plain text"},
        {std::string("before\0after", 12), "before^@after"},
        {std::string("\0\0", 2), "^@^@"},
        {"bell\a, escape\x1b[0m, delete\x7f, return\r", "bell^G, escape^[[0m, delete^?, return^M"},
        {"one\ntwo\n", "one\ntwo\n"},
        {"a\tb", "a       b"},
        // Columns count what is shown, and start again on each line.
        {"^A\t.\n\x01\t.", "^A      .\n^A      ."},
        // Bytes of 128 and above are left to the dialog's font.
        {"Gr\xc3\xbc\xc3\x9f" "e", "Gr\xc3\xbc\xc3\x9f" "e"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(visible_message(c.raw), c.shown) << c.raw.size() << " bytes";
}

} // namespace
