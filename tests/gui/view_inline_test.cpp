// Changes within lines: Options → Highlight Changes Within Lines marks the
// characters in which paired lines of a difference differ, in the change
// colours, read back from the panes' pixels. The difference foreground is
// blue here, so that the change foreground (black by default) can be told
// from it.
#include "view_support.h"

#include "dialogs_support.h"

#include "legend.h"
#include "menus.h"
#include "view.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using harness::Picture;

namespace {

void start() {
    view_test::ensure_started({"-xrm", "*diffForeground: blue"});
}

Widget options_item() {
    return XtNameToWidget(main_widgets().options_menu, "button_3");
}

// Options → Highlight Changes Within Lines, with the mouse through the server.
void toggle_from_menu() {
    Widget cascade = XtNameToWidget(main_widgets().menubar, "button_3");
    ASSERT_NE(cascade, nullptr);
    dialogs::click(cascade);
    Widget item = options_item();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(XtIsRealized(XtParent(item)));
    dialogs::click(item);
}

void set_marks(bool on) {
    if (current_options().inline_highlight != on) toggle_from_menu();
    ASSERT_EQ(current_options().inline_highlight, on);
}

// Columns [begin, end) of a pane row expected in the change colours.
struct Mark {
    Side side;
    int row;
    int begin, end;
};

struct Colours {
    unsigned long change_bg = harness::colour("orange red");
    unsigned long change_fg = harness::colour("black");
    unsigned long diff_bg = harness::colour("yellow");
    unsigned long diff_fg = harness::colour("blue");
};

bool expected_marked(const std::vector<Mark>& marks, Side side, int row, int column) {
    for (const Mark& m : marks)
        if (m.side == side && m.row == row && column >= m.begin && column < m.end) return true;
    return false;
}

// Every character cell of every row of a pane, with the fixed-width view
// font: a marked cell holds only the change colours and some of its
// background, any other cell no change colour at all (its ink, where it has
// any, is not the change foreground either, since the pane's own
// foregrounds differ from it or the cell holds no change background).
// Returns the first cell that is wrong, or empty.
std::string check_pane(Widget pane, Side side, const std::vector<Mark>& marks) {
    const Colours c;
    const Picture picture = harness::grab(pane);
    const int rows = picture.height / main_view().line_height();
    const int columns = (picture.width + main_view().font().char_width - 1) / main_view().font().char_width;
    for (int row = 0; row < rows; ++row)
        for (int cell = 0; cell < columns; ++cell) {
            const int column = main_view().position().h_offset + cell;
            const bool marked = expected_marked(marks, side, main_view().position().top_row + row, column);
            int change_bg = 0, change_fg = 0, other = 0;
            for (int y = row * main_view().line_height(); y < (row + 1) * main_view().line_height(); ++y)
                for (int x = cell * main_view().font().char_width; x < std::min((cell + 1) * main_view().font().char_width, picture.width); ++x) {
                    const unsigned long p = picture.at(x, y);
                    if (p == c.change_bg) ++change_bg;
                    else if (p == c.change_fg) ++change_fg;
                    else ++other;
                }
            const std::string where = std::string(side == LEFT ? "left" : "right") + " row " +
                                      std::to_string(main_view().position().top_row + row) + " column " +
                                      std::to_string(column);
            if (marked && (change_bg == 0 || other != 0)) return where + " is not marked";
            if (!marked && change_bg != 0) return where + " is marked";
        }
    return "";
}

int pixels_of(Widget pane, unsigned long colour) {
    int count = 0;
    for (unsigned long p : harness::grab(pane).pixels) count += p == colour;
    return count;
}

struct Case {
    const char* what;
    std::string left, right;     // the lines between a same line above and below
    std::vector<Mark> marks;     // rows of the whole comparison
    std::vector<int> columns;    // sideways positions to look at
};

std::string repeat_to(const std::string& piece, size_t length) {
    std::string text;
    while (text.size() < length) text += piece;
    text.resize(length);
    return text;
}

std::vector<Case> cases() {
    // A line of 5,100 bytes whose only changes are 4,500 bytes apart: long
    // lines are compared piece by piece, so each change is marked on its
    // own, the second one once it is scrolled into view.
    const std::string head = repeat_to("lorem ipsum dolor ", 600);
    const std::string body = repeat_to("sit amet ", 4498);
    const std::string long_left = head + "X" + body + "X tail";
    const std::string long_right = head + "Y" + body + "Y tail";
    // 100,000 bytes, one letter changed every 1,000 bytes.
    const std::string huge_left = repeat_to("abcd ", 100000);
    std::string huge_right = huge_left;
    std::vector<Mark> huge_marks;
    for (int at = 500; at < 100000; at += 1000) {
        huge_right[static_cast<size_t>(at)] = 'x';
        huge_marks.push_back({LEFT, 1, at, at + 1});
        huge_marks.push_back({RIGHT, 1, at, at + 1});
    }
    return {
        {"one changed character", "int colour = 1;\n", "int colour = 2;\n",
         {{LEFT, 1, 13, 14}, {RIGHT, 1, 13, 14}}, {0}},
        {"a changed word", "the brown fox jumps\n", "the green fox jumps\n",
         {{LEFT, 1, 4, 9}, {RIGHT, 1, 4, 9}}, {0}},
        // Paired by position, the first right line would face the left one.
        {"an inserted line above a changed line", "alpha beta gamma\n",
         "inserted here\nalpha beta gamme\n", {{LEFT, 1, 15, 16}, {RIGHT, 2, 15, 16}}, {0}},
        {"no common characters", "abcdef\n", "uvwxyz\n", {}, {0}},
        {"a very long line", long_left + "\n", long_right + "\n",
         {{LEFT, 1, 600, 601}, {RIGHT, 1, 600, 601}, {LEFT, 1, 5099, 5100}, {RIGHT, 1, 5099, 5100}},
         {0, 590, 2000, 5090}},
        {"a line of 100,000 bytes", huge_left + "\n", huge_right + "\n", huge_marks, {0, 49990, 99950, 30000}},
    };
}

void load_case(const Case& c) {
    harness::load_pair("same above\n" + c.left + "same below\n",
                       "same above\n" + c.right + "same below\n");
}

std::string check_both(const std::vector<Mark>& marks) {
    for (Side side : {LEFT, RIGHT}) {
        std::string wrong = check_pane(side == LEFT ? main_widgets().left_text : main_widgets().right_text,
                                       side, marks);
        if (!wrong.empty()) return wrong;
    }
    return "";
}

}  // namespace

TEST(InlineMarks, TheChangedCharactersAndNothingElseTakeTheChangeColours) {
    start();
    set_marks(true);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        load_case(c);
        for (int column : c.columns) {
            main_view().scroll_to_column(column);
            harness::settle();
            ASSERT_EQ(main_view().position().h_offset, column);
            EXPECT_EQ(check_both(c.marks), "") << "at column " << column;
        }
    }
}

TEST(InlineMarks, TheMenuItemSwitchesThemOnAndOff) {
    start();
    set_marks(false);
    const Colours colours;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        load_case(c);
        const int column = c.columns.back();
        main_view().scroll_to_column(column);
        harness::settle();
        EXPECT_EQ(check_both({}), "") << "off";
        EXPECT_FALSE(XmToggleButtonGetState(options_item()));

        toggle_from_menu();
        EXPECT_TRUE(current_options().inline_highlight);
        EXPECT_TRUE(XmToggleButtonGetState(options_item()));
        EXPECT_EQ(main_view().position().h_offset, column);
        EXPECT_EQ(check_both(c.marks), "") << "switched on";

        toggle_from_menu();
        EXPECT_FALSE(current_options().inline_highlight);
        EXPECT_EQ(check_both({}), "") << "switched off again";
        for (Widget pane : {main_widgets().left_text, main_widgets().right_text})
            EXPECT_EQ(pixels_of(pane, colours.change_bg), 0);
    }
}

TEST(InlineMarks, OnceASideIsChosenOnlyThatSideKeepsItsMarks) {
    start();
    set_marks(true);
    const Case c = cases()[1];
    load_case(c);
    const Colours colours;
    const unsigned long select_bg = harness::colour("light slate blue");
    const int row_middle = main_view().line_height() + main_view().line_height() / 2;

    harness::click(main_widgets().left_text, 100, row_middle);
    ASSERT_EQ(session().diff->first->next->selected, LEFT);
    EXPECT_EQ(check_pane(main_widgets().left_text, LEFT, c.marks), "");
    EXPECT_EQ(harness::pixel_at(main_widgets().left_text, 100, row_middle - main_view().line_height() / 2 + 1),
              select_bg)
        << "the rest of the chosen side";
    EXPECT_EQ(check_pane(main_widgets().right_text, RIGHT, {}), "");
    EXPECT_EQ(harness::pixel_at(main_widgets().right_text, 100, row_middle - main_view().line_height() / 2 + 1),
              colours.diff_bg);

    harness::click(main_widgets().right_text, 100, row_middle);
    ASSERT_EQ(session().diff->first->next->selected, RIGHT);
    EXPECT_EQ(check_pane(main_widgets().left_text, LEFT, {}), "");
    EXPECT_EQ(check_pane(main_widgets().right_text, RIGHT, c.marks), "");

    harness::click(main_widgets().right_text, 100, row_middle);
    ASSERT_EQ(session().diff->first->next->selected, NEITHER);
    EXPECT_EQ(check_both(c.marks), "") << "the choice cleared";
}

TEST(InlineMarks, ANewComparisonIsMarkedByItsOwnLines) {
    start();
    set_marks(true);
    // Pairs of the same shape, so that the Blocks of one may well take the
    // places in memory that those of an earlier one left.
    const Case shapes[] = {
        {"first", "value = 100;\n", "value = 900;\n", {{LEFT, 1, 8, 9}, {RIGHT, 1, 8, 9}}, {0}},
        {"second", "value = 100;\n", "value = 190;\n", {{LEFT, 1, 9, 10}, {RIGHT, 1, 9, 10}}, {0}},
        {"third", "value = 100;\n", "value = 109;\n", {{LEFT, 1, 10, 11}, {RIGHT, 1, 10, 11}}, {0}},
    };
    for (int round = 0; round < 3; ++round)
        for (const Case& c : shapes) {
            SCOPED_TRACE(std::string(c.what) + " in round " + std::to_string(round));
            load_case(c);
            EXPECT_EQ(check_both(c.marks), "");
        }
}

TEST(InlineMarks, AnySequenceOfMovesLeavesThePanesAsAFullRedraw) {
    start();
    set_marks(true);
    std::string left, right;
    for (int g = 0; g < 120; ++g) {
        const std::string n = std::to_string(g);
        left += "same " + n + "\nsame again " + n + "\n";
        right += "same " + n + "\nsame again " + n + "\n";
        const std::string wide = g % 3 == 0 ? std::string(70 + g % 50, 'w') : "";
        switch (g % 4) {
        case 0:
            left += wide + "the brown fox " + n + " jumps\n";
            right += wide + "the green fox " + n + " jumps\n";
            break;
        case 1:
            left += "alpha beta " + n + "\nsecond line " + n + "\n";
            right += "inserted " + n + "\nalpha beta " + n + "!\nsecond lime " + n + "\n";
            break;
        case 2:
            left += wide + "int colour = " + n + ";\n";
            right += wide + "int color = " + n + ";\n";
            break;
        default:
            left += "nothing alike " + n + "\n";
            right += "qzqzqzqzqzq\n";
            break;
        }
    }
    harness::load_pair(left, right);
    const unsigned long change_bg = Colours{}.change_bg;
    view_test::Random random(11);
    struct Move {
        KeySym key;
        bool ctrl;
    } const moves[] = {{XK_Down, false}, {XK_Up, false},   {XK_Next, false}, {XK_Prior, false},
                       {XK_Right, false}, {XK_Left, false}, {XK_Next, true},  {XK_Home, false},
                       {XK_End, false},  {XK_Down, false}};
    int marked_pixels = 0;
    for (int step = 0; step < 120; ++step) {
        const Move& move = moves[random.below(static_cast<int>(std::size(moves)))];
        std::vector<KeySym> modifiers;
        if (move.ctrl) modifiers.push_back(XK_Control_L);
        harness::type_key(random.below(2) ? main_widgets().left_text : main_widgets().right_text, move.key,
                          modifiers);
        for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
            const Picture scrolled = harness::grab(pane);
            for (unsigned long p : scrolled.pixels) marked_pixels += p == change_bg;
            ASSERT_EQ(view_test::first_difference(scrolled, view_test::full_redraw(pane)), "")
                << "step " << step << " in the " << (pane == main_widgets().left_text ? "left" : "right")
                << " pane";
        }
    }
    EXPECT_GT(marked_pixels, 0) << "the moves went past marked rows";
}

TEST(InlineMarks, TheLegendListsTheChangeColoursWhileTheyAreShown) {
    start();
    set_marks(false);
    const auto legend = [] { return harness::find_dialog("Parlox Colour Legend"); };
    const auto entry = [](Widget shell, int n) {
        return XtNameToWidget(shell, ("*rc.label" + std::to_string(n)).c_str());
    };
    show_legend(toplevel);
    harness::settle();
    ASSERT_NE(legend(), nullptr);
    EXPECT_NE(entry(legend(), 5), nullptr);
    EXPECT_EQ(entry(legend(), 6), nullptr) << "no change colours while they are not shown";

    // Switched on with the legend up: the window shows the pair, whole,
    // below the other five.
    toggle_from_menu();
    harness::settle();
    Widget shell = legend();
    ASSERT_NE(shell, nullptr);
    Widget label = entry(shell, 6);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(XtIsManaged(label));
    EXPECT_EQ(harness::label_of(label), "Characters that differ within lines");
    Position x = 0, y = 0, above_x = 0, above_y = 0, shell_x = 0, shell_y = 0;
    XtTranslateCoords(label, 0, 0, &x, &y);
    XtTranslateCoords(entry(shell, 5), 0, 0, &above_x, &above_y);
    XtTranslateCoords(shell, 0, 0, &shell_x, &shell_y);
    EXPECT_EQ(x, above_x);
    EXPECT_GT(y, above_y);
    EXPECT_LE(y + harness::height_of(label), shell_y + harness::height_of(shell));
    EXPECT_LE(x + harness::width_of(label), shell_x + harness::width_of(shell));
    const Colours colours;
    const Picture picture = harness::grab(label);
    ASSERT_GT(picture.width, 0);
    EXPECT_EQ(picture.at(1, 1), colours.change_bg);
    int ink = 0;
    for (unsigned long p : picture.pixels) ink += p == colours.change_fg;
    EXPECT_GT(ink, 0) << "the label's text in the change foreground";

    // Switched off: the legend stays up, without the pair.
    toggle_from_menu();
    harness::settle();
    ASSERT_NE(legend(), nullptr);
    EXPECT_EQ(entry(legend(), 6), nullptr);
    EXPECT_NE(entry(legend(), 5), nullptr);

    // Switched on while the legend is hidden: it lists the pair when it shows again.
    dialogs::click(XtNameToWidget(legend(), "*form2a.OK"));
    ASSERT_EQ(legend(), nullptr);
    toggle_from_menu();
    show_legend(toplevel);
    harness::settle();
    ASSERT_NE(legend(), nullptr);
    EXPECT_NE(entry(legend(), 6), nullptr);
}
