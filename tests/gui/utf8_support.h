// A UTF-8 pair for the view tests of -u8 and of Xft faces: rows whose left
// and right texts take the same columns by different means, so that the
// text after them must stand at the same place in both panes.
#pragma once

#include "view_support.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace utf8_test {

struct AlignedRow {
    const char* what;
    const char* left;
    const char* right;
    int columns;        // taken by the part before " tail"
};

// Each row ends in the same " tail" on both sides.
const AlignedRow aligned_rows[] = {
    {"a wide character", "\xE4\xB8\xAD tail", "ZZ tail", 2},
    {"two wide characters", "\xE6\xBC\xA2\xE5\xAD\x97 tail", "ZZZZ tail", 4},
    {"a combining mark", "e\xCC\x81 tail", "e tail", 1},
    {"a precomposed letter", "\xC3\xA9 tail", "Z tail", 1},
    {"Greek", "\xCE\xB1\xCE\xB2\xCE\xB3 tail", "abc tail", 3},
    {"outside the BMP, narrow", "\xF0\x9D\x84\x9E tail", "Z tail", 1},
    {"outside the BMP, wide", "\xF0\x9F\x98\x80 tail", "ZZ tail", 2},
    {"an invalid byte", "\xCE\xB1\xFF tail", "Z\\377 tail", 1},
    {"a tab after a wide character", "\xE4\xB8\xAD\tx tail", "ZZ      x tail", 2},
};
constexpr int aligned_count = sizeof aligned_rows / sizeof aligned_rows[0];

const char* const ascii_row = "plain ascii line, the same in both files";
// 21 wide characters: 42 columns in 63 bytes, the widest line.
const char* const widest_row =
    "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8B\xE3\x81\xAA\xE4\xBA\xA4\xE3\x81\x98\xE3\x82\x8A\xE6\x96"
    "\x87\xE3\x82\x92\xE6\xA8\xAA\xE6\x9B\xB8\xE3\x81\x8D\xE3\x81\xA7\xE4\xB8\xA6\xE3\x81\xB9\xE3"
    "\x82\x8B\xE3\x81\xA8\xE4\xBA\x8C\xE5\x88\x97\xE3\x81\x9A\xE3\x81\xA4";
constexpr int widest_columns = 42;

// Row 0 the ASCII row (same), rows 1.. the aligned rows (one change), then
// the widest row (same).
inline void load_aligned_pair() {
    std::string left = std::string(ascii_row) + "\n", right = left;
    for (const AlignedRow& row : aligned_rows) {
        left += std::string(row.left) + "\n";
        right += std::string(row.right) + "\n";
    }
    left += std::string(widest_row) + "\n";
    right += std::string(widest_row) + "\n";
    harness::load_pair(left, right);
}

// Rows whose ink reaches out of the row in many faces: above it (Vietnamese
// capitals, pinyin with two marks over a letter, stacked marks above, in
// some core fonts accented capitals) and below it (stacked marks below a
// letter, in some core fonts a cedilla below a capital).
const char* const tall_ink_rows[] = {
    "\xE1\xBA\xA4 \xE1\xBA\xBE \xE1\xBB\x94 Vi\xE1\xBB\x86T",
    "n\xC7\x9A l\xC7\x98 l\xC7\x9C pinyin",
    "A\xCC\x81\xCC\x82\xCC\x83 stacked above",
    "g\xCC\xA3\xCC\xA4\xCC\xA5\xCC\xA7 y\xCC\xB0\xCC\xA3\xCC\xA6 stacked below",
    "\xC3\x80\xC3\x89\xC3\x94 \xC4\xA2\xC4\xB6\xC4\xBB accented capitals",
};
constexpr int tall_ink_count = sizeof tall_ink_rows / sizeof tall_ink_rows[0];

// A taller pair of the same kind of lines, for scrolling, with rows of ink
// that leaves the row among them.
inline void load_tall_pair() {
    std::string left, right;
    for (int group = 0; group < 40; ++group) {
        const std::string n = std::to_string(group);
        left += std::string(ascii_row) + " " + n + "\n";
        right += std::string(ascii_row) + " " + n + "\n";
        const AlignedRow& row = aligned_rows[group % aligned_count];
        left += std::string(row.left) + " " + n + "\n";
        right += std::string(row.right) + " " + n + "\n";
        const std::string tall = tall_ink_rows[group % tall_ink_count];
        left += tall + " " + n + "\n";
        right += (group % 2 ? tall : "_" + tall) + " " + n + "\n";
        if (group % 3 == 0) left += std::string(widest_row) + " only left " + n + "\n";
        if (group % 5 == 0) right += "\xCE\xA9 only right " + n + "\n";
    }
    harness::load_pair(left, right);
}

// The main window made narrow enough for the wide rows to scroll sideways,
// for as long as this lives.
struct NarrowWindow {
    Dimension width = 0;
    NarrowWindow() {
        XtVaGetValues(toplevel, XmNwidth, &width, nullptr);
        XtVaSetValues(toplevel, XmNwidth, 420, nullptr);
        harness::settle();
    }
    ~NarrowWindow() {
        XtVaSetValues(toplevel, XmNwidth, width, nullptr);
        harness::settle();
    }
};

// The part of row `row` of a pane from pixel x `from` to the pane's right
// edge, as the server has it.
inline harness::Picture row_part(Widget pane, int row, int from) {
    const harness::Picture whole = harness::grab(pane);
    harness::Picture part;
    part.width = whole.width - from;
    part.height = main_view().line_height();
    for (int y = row * main_view().line_height(); y < (row + 1) * main_view().line_height(); ++y)
        for (int x = from; x < whole.width; ++x) part.pixels.push_back(whole.at(x, y));
    return part;
}

// True when the part has more than one pixel value: something is drawn there.
inline bool has_ink(const harness::Picture& part) {
    for (unsigned long pixel : part.pixels)
        if (pixel != part.pixels.front()) return true;
    return false;
}

// After " tail" starts at the same column in both panes, the rest of the row
// is the same picture; before it, each pane shows something of its own.
inline void expect_rows_aligned(const std::string& context) {
    for (int i = 0; i < aligned_count; ++i) {
        const AlignedRow& row = aligned_rows[i];
        SCOPED_TRACE(context + ": " + row.what);
        const long long tail = (static_cast<long long>(row.columns) - main_view().position().h_offset) * main_view().font().char_width;
        if (tail < 0) continue;
        const int r = 1 + i - main_view().position().top_row;
        harness::Picture left = row_part(main_widgets().left_text, r, static_cast<int>(tail));
        harness::Picture right = row_part(main_widgets().right_text, r, static_cast<int>(tail));
        EXPECT_TRUE(has_ink(left)) << "the tail is drawn";
        EXPECT_EQ(view_test::first_difference(left, right), "");
    }
}

// The horizontal bar counts columns, and the rows stay aligned with the
// window narrowed and the text scrolled sideways by a column or a few.
inline void expect_aligned_when_scrolled_sideways() {
    EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNmaximum), widest_columns);
    NarrowWindow narrow;
    for (int column : {1, 3}) {
        view_test::move_bar(main_widgets().sbh, column);
        harness::settle();
        ASSERT_EQ(main_view().position().h_offset, column);
        expect_rows_aligned("scrolled by " + std::to_string(column) + " columns");
    }
}

// A row of 70,000 zero-width characters after one letter: a zero-width space
// or a combining mark each, in the left pane; the right has the letter alone.
// The pane draws it in a bounded number of requests (one request per
// character overflowed the connection's count of requests without a reply),
// and the " tail" after it stands where the right pane's does.
inline void expect_zero_width_run_drawn_in_few_requests() {
    const struct {
        const char* what;
        const char* mark;
    } marks[] = {{"zero-width spaces", "\xE2\x80\x8B"}, {"combining acute accents", "\xCC\x81"}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.what);
        std::string left = "x";
        for (int i = 0; i < 70000; ++i) left += m.mark;
        harness::load_pair(std::string(ascii_row) + "\n" + left + " tail\n",
                           std::string(ascii_row) + "\nx tail\n");
        Widget pane = main_widgets().left_text;
        Display* display = XtDisplay(pane);
        const unsigned long first = NextRequest(display);
        main_view().redraw_rows(pane, main_view().line_height(), main_view().line_height());
        const unsigned long requests = NextRequest(display) - first;
        harness::settle();
        EXPECT_LE(requests, 20u);
        harness::Picture left_tail = row_part(pane, 1, 2 * main_view().font().char_width);
        EXPECT_TRUE(has_ink(left_tail)) << "the tail is drawn";
        EXPECT_EQ(view_test::first_difference(left_tail,
                                              row_part(main_widgets().right_text, 1, 2 * main_view().font().char_width)),
                  "");
    }
}

inline void expect_panes_match_full_redraw(const std::string& context) {
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
        harness::Picture scrolled = harness::grab(pane);
        harness::Picture redrawn = view_test::full_redraw(pane);
        ASSERT_EQ(view_test::first_difference(scrolled, redrawn), "")
            << context << " in the " << (pane == main_widgets().left_text ? "left" : "right")
            << " pane";
    }
}

// Random moves of every kind, each checked against a full redraw.
inline void scroll_and_compare(uint64_t seed, int moves) {
    struct Move {
        const char* parameter;
        KeySym key;
    };
    const Move kinds[] = {{"Down", XK_Down}, {"Up", XK_Up},         {"PageDown", XK_Next},
                          {"PageUp", XK_Prior}, {"Right", XK_Right}, {"Left", XK_Left},
                          {"PageRight", XK_Next}, {"PageLeft", XK_Prior}, {"EndLine", XK_End},
                          {"BeginLine", XK_Home}};
    view_test::Random random(seed);
    for (int i = 0; i < moves; ++i) {
        const Move& move = kinds[random.below(sizeof kinds / sizeof kinds[0])];
        view_test::scroll(main_widgets().left_text, move.parameter, move.key);
        harness::settle();
        expect_panes_match_full_redraw(std::string("after move ") + std::to_string(i) + " (" +
                                       move.parameter + ")");
        if (testing::Test::HasFatalFailure()) return;
    }
}

// One row down at a time and back up, each step checked against a full
// redraw: every row comes once to the top and the bottom edge, where ink that
// reaches out of a row meets a band drawn on its own.
inline void step_rows_and_compare(int rows) {
    for (const auto& [parameter, key] : {std::pair{"Down", XK_Down}, std::pair{"Up", XK_Up}})
        for (int i = 0; i < rows; ++i) {
            view_test::scroll(main_widgets().left_text, parameter, key);
            harness::settle();
            expect_panes_match_full_redraw(std::string(parameter) + " to top row " +
                                           std::to_string(main_view().position().top_row));
            if (testing::Test::HasFatalFailure()) return;
        }
}

}  // namespace utf8_test
