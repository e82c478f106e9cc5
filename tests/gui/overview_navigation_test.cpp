// Jumping between differences (View menu and the side bars' page steps) and
// scrolling to a file line from a side bar. Started with no context lines
// from the resources; other context values are set per case.
#include "overview_support.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace overview_test;

namespace {

// Marks the last possible top row in the tables below.
constexpr int LAST = -1;

// One-line differences at rows 0, 2, 10, 20, 60, 150 and 195 of 200.
void load_jump_fixture() {
    // Each difference is one line against one line, so on both sides the row number equals the
    // 0-based line number. The stretches add up to 200 rows.
    load_stretches({change(1, 1), same(1), change(1, 1), same(7), change(1, 1), same(9),
                    change(1, 1), same(39), change(1, 1), same(89), change(1, 1), same(44),
                    change(1, 1), same(4)});
}

// Rows 0-9 equal; 10-14 left only; 15-34 equal; 35-44 right only; 45-144
// equal; 145-149 a change of 5 left into 3 right lines; 150-209 equal.
// Left lines: 200, right lines: 203.
void load_side_fixture() {
    // Rows and lines drift apart from row 10 on. In rows 45 to 144 the left line is row - 10 and
    // the right line row - 5; from row 150 on they are row - 10 and row - 7, because the change
    // leaves two filler rows on the right.
    load_stretches({same(10), left_only(5), same(20), right_only(10), same(100), change(5, 3),
                    same(60)});
}

// Asks for the last top row at call time, since it depends on the comparison loaded. Call it only
// after the fixture is loaded.
int resolve(int row) { return row == LAST ? last_top_row() : row; }

// The program is started once and all the tests share it, so each test loads its own comparison.
// TearDown() puts back the context and the choices even when an ASSERT ends a test early, which
// keeps the start value 0 that the first test checks.
class Navigation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string left = harness::write_file("start_left.txt", "a\nb\n");
        std::string right = harness::write_file("start_right.txt", "a\nc\n");
        harness::start_parlox({"-xrm", "*linesOfContext: 0", left, right});
    }
    void SetUp() override { saved_context = app_resources.lines_of_context; }
    void TearDown() override {
        app_resources.lines_of_context = saved_context;
        clear_choices();
    }
    int saved_context = 0;
};

// Row 0 is itself a difference but is already at the top, so the jump goes on to row 2, which with
// no context becomes the top row.
TEST_F(Navigation, ContextComesFromTheResourceAndZeroJumpsOntoTheDifference) {
    EXPECT_EQ(app_resources.lines_of_context, 0);
    load_jump_fixture();
    ASSERT_EQ(main_view().position().top_row, 0);
    next_difference(nullptr);
    harness::settle();
    EXPECT_EQ(main_view().position().top_row, 2);
    EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNvalue), 2);
}

enum class Jump { next, previous, next_unchosen };

struct JumpCase {
    const char* what;
    int context;
    int from;              // top row before the jump
    Jump jump;
    std::vector<int> chosen_rows;   // differences with a side chosen
    int expected;          // top row after it
};

// The table expects a jump on to take the first difference that starts below top row + context,
// and to place it context rows below the new top, limited to the last top row. A jump back takes
// the last difference that starts above the top row, with the same offset, limited to row 0.
TEST_F(Navigation, JumpsLeaveTheContextRowsAboveTheDifference) {
    // With context 3 and top row 0 the search starts below row 3, so row 10 is the target and 10 -
    // 3 = 7 the new top. From 7, row 10 equals 7 + 3 and is skipped, so row 20 gives 17. From 147
    // the target 195 would need top row 192, hence LAST. Back from 7, row 2 gives -1, which
    // becomes 0.
    const JumpCase cases[] = {
        {"differences at rows 0 to 3 are in view already", 3, 0, Jump::next, {}, 7},
        {"no context", 0, 0, Jump::next, {}, 2},
        {"a difference at exactly top + context is in view", 3, 7, Jump::next, {}, 17},
        {"one step on", 3, 17, Jump::next, {}, 57},
        {"and on", 3, 57, Jump::next, {}, 147},
        {"near the end: the last possible top row", 3, 147, Jump::next, {}, LAST},
        {"context larger than the file: nothing beyond the view", 1000, 0, Jump::next, {}, 0},
        {"no difference far enough below: nothing moves", 100, 100, Jump::next, {}, 100},
        {"chosen differences are passed over", 3, 0, Jump::next_unchosen, {10}, 17},
        {"several chosen in a row", 3, 0, Jump::next_unchosen, {10, 20, 60}, 147},
        {"every later one chosen: nothing moves", 3, 0, Jump::next_unchosen,
         {0, 2, 10, 20, 60, 150, 195}, 0},
        {"unchosen behaves as next when nothing is chosen", 0, 0, Jump::next_unchosen, {}, 2},
        {"previous to row 2 stops at row 0", 3, 7, Jump::previous, {}, 0},
        {"previous without context", 0, 7, Jump::previous, {}, 2},
        {"previous at the top: nothing", 3, 0, Jump::previous, {}, 0},
        {"previous passes over the difference holding the top row", 3, 150, Jump::previous, {},
         57},
        {"previous from inside equal lines", 3, 152, Jump::previous, {}, 147},
        {"previous from the last top row", 0, LAST, Jump::previous, {}, 150},
        {"previous with a large context", 1000, 100, Jump::previous, {}, 0},
    };
    load_jump_fixture();
    ASSERT_EQ(session().diff->nrows, 200);
    // The case near the end aims at 195 - 3 = 192. Only if that is out of reach does it test the
    // limit.
    ASSERT_LT(last_top_row(), 192) << "the window must be too short for the last rows";
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The comparison is loaded once for the whole table, so marks from the case before must go
        // first.
        clear_choices();
        for (int row : c.chosen_rows)
            for (Block* b = session().diff->first; b; b = b->next)
                if (b->firstrow == row && b->left.kind != SAME) b->selected = LEFT;
        put_top_row(resolve(c.from));
        ASSERT_EQ(main_view().position().top_row, resolve(c.from));
        app_resources.lines_of_context = c.context;
        switch (c.jump) {
        case Jump::next: next_difference(nullptr); break;
        case Jump::previous: previous_difference(nullptr); break;
        case Jump::next_unchosen: next_unchosen_difference(); break;
        }
        harness::settle();
        const int expected = resolve(c.expected);
        EXPECT_EQ(main_view().position().top_row, expected);
        EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNvalue), expected);
        // The position is held twice, as a row and as a Block with an offset into it; both must
        // name the same row.
        EXPECT_EQ(main_view().position().first_block->firstrow + main_view().position().block_offset, expected);
        EXPECT_EQ(shown_line(main_widgets().linenuml), main_view().position().top_line[LEFT] + 1);
    }
}

// A real scroll bar action on a side bar: the bar steps its own value first,
// then reports through its page callbacks.
void page_step(Widget bar, const char* action) {
    // The action procedure is called directly, so keyboard focus and translations play no part,
    // but it still gets a key event that names the bar's own display and window.
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = XtDisplay(bar);
    event.xkey.window = XtWindow(bar);
    // Motif's page actions take the direction as a string argument, 0 for vertical; String is a
    // plain char pointer, hence the cast.
    String orientation[1] = {const_cast<String>("0")};
    XtCallActionProc(bar, action, &event, orientation, 1);
    harness::settle();
}

struct PageCase {
    const char* what;
    const Widget* bar;
    const char* action;
    int context;
    int from;
    int expected;
};

// The bar has already stepped when the callback runs, so the jump has to overwrite its value. With
// top row 100 and context 100 a target would have to lie below row 200, so nothing moves, yet the
// bar must still be put back to 100.
TEST_F(Navigation, SideBarPageStepsJumpAndTheBarKeepsShowingTheTopLine) {
    const PageCase cases[] = {
        {"left bar, page down: next difference", &main_widgets().sbl, "PageDownOrRight", 3, 0, 7},
        {"right bar, page down", &main_widgets().sbr, "PageDownOrRight", 3, 7, 17},
        {"right bar, page up: previous difference", &main_widgets().sbr, "PageUpOrLeft", 3, 17, 7},
        {"left bar, page up", &main_widgets().sbl, "PageUpOrLeft", 0, 20, 10},
        {"nothing to jump to: the bar goes back", &main_widgets().sbl, "PageDownOrRight", 100, 100, 100},
        {"nothing further at the end: the bar goes back", &main_widgets().sbr, "PageDownOrRight", 0, LAST,
         LAST},
    };
    load_jump_fixture();
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        put_top_row(resolve(c.from));
        app_resources.lines_of_context = c.context;
        page_step(*c.bar, c.action);
        EXPECT_EQ(main_view().position().top_row, resolve(c.expected));
        EXPECT_EQ(harness::int_resource(main_widgets().sbl, XmNvalue), main_view().position().top_line[LEFT]);
        EXPECT_EQ(harness::int_resource(main_widgets().sbr, XmNvalue), main_view().position().top_line[RIGHT]);
    }
}

struct SideCase {
    const char* what;
    int from;
    const Widget* bar;
    int line;                // 0-based line of the bar's file
    int reason;
    int expected_row;
    // A pane with filler at the top row gives the number of its next real line: at row 38 the left
    // pane has only filler and its field reads 36.
    int left_field, right_field;   // 1-based lines shown above the panes
};

TEST_F(Navigation, SideBarsScrollToTheRowOfTheirLine) {
    const SideCase cases[] = {
        {"left line inside a change", 0, &main_widgets().sbl, 137, XmCR_VALUE_CHANGED, 147, 138, 143},
        {"right line inside an insertion, below filler rows", 0, &main_widgets().sbr, 33, XmCR_VALUE_CHANGED,
         38, 36, 34},
        {"the same line searched backwards", 100, &main_widgets().sbr, 33, XmCR_VALUE_CHANGED, 38, 36, 34},
        {"left line inside a left insertion, backwards", 100, &main_widgets().sbl, 12, XmCR_VALUE_CHANGED,
         12, 13, 11},
        {"right line inside a change of unequal sides", 100, &main_widgets().sbr, 141, XmCR_VALUE_CHANGED,
         146, 137, 142},
        {"a drag report moves the same way", 50, &main_widgets().sbl, 142, XmCR_DRAG, 152, 143, 146},
        {"back to the first line", 100, &main_widgets().sbr, 0, XmCR_VALUE_CHANGED, 0, 1, 1},
        {"a line whose row is exactly the last top row", 0, &main_widgets().sbl, 161, XmCR_VALUE_CHANGED,
         171, 162, 165},
    };
    load_side_fixture();
    ASSERT_EQ(session().diff->nrows, 210);
    ASSERT_EQ(last_top_row(), 171) << "the default window shows 39 rows";
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.what);
        put_top_row(c.from);
        ASSERT_EQ(main_view().position().top_row, c.from);
        Widget bar = *c.bar;
        if (c.reason == XmCR_VALUE_CHANGED) {
            XmScrollBarSetValues(bar, c.line, 1, 1, 1, True);
        } else {
            // Setting the resource calls no callback, so the drag report is made by hand once the
            // bar holds the value it reports.
            XtVaSetValues(bar, XmNvalue, c.line, nullptr);
            XmScrollBarCallbackStruct report{c.reason, nullptr, c.line, 0};
            XtCallCallbacks(bar, XmNdragCallback, &report);
        }
        harness::settle();
        EXPECT_EQ(main_view().position().top_row, c.expected_row);
        EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNvalue), c.expected_row);
        EXPECT_EQ(shown_line(main_widgets().linenuml), c.left_field);
        EXPECT_EQ(shown_line(main_widgets().linenumr), c.right_field);
        EXPECT_EQ(harness::int_resource(bar, XmNvalue), c.line);
    }
}

TEST_F(Navigation, ALineThatCannotComeToTheTopTakesTheViewToTheEnd) {
    load_side_fixture();
    for (int from : {0, 171}) {
        SCOPED_TRACE(from);
        put_top_row(from);
        XmScrollBarSetValues(main_widgets().sbl, 195, 1, 1, 1, True);
        harness::settle();
        EXPECT_EQ(main_view().position().top_row, 171);
        // The bar shows the left line at the top, not the one asked for.
        EXPECT_EQ(harness::int_resource(main_widgets().sbl, XmNvalue), 161);
        EXPECT_EQ(shown_line(main_widgets().linenuml), 162);
    }
}

TEST_F(Navigation, PlainAndCtrlClicksOnASideBarDoNothing) {
    load_jump_fixture();
    // With context 3 a page step from row 0 would go to row 7, so a click that jumped would show
    // in the checks.
    app_resources.lines_of_context = 3;
    put_top_row(0);
    const int bar_height = harness::height_of(main_widgets().sbl);
    ASSERT_GT(bar_height, 200);
    struct ClickCase {
        const char* what;
        const Widget* bar;
        std::vector<KeySym> modifiers;
    };
    const ClickCase cases[] = {
        {"left bar, plain", &main_widgets().sbl, {}},
        {"right bar, plain", &main_widgets().sbr, {}},
        {"left bar with Ctrl", &main_widgets().sbl, {XK_Control_L}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // In the trough well below the slider, where a click would page.
        click_with(*c.bar, 5, bar_height / 2, c.modifiers);
        EXPECT_EQ(main_view().position().top_row, 0);
        EXPECT_EQ(harness::int_resource(main_widgets().sbl, XmNvalue), 0);
        EXPECT_EQ(harness::int_resource(main_widgets().sbr, XmNvalue), 0);
    }
}

// From row 0 the next difference is at row 10, so a jump would end far above the range checked
// here. The exact line depends on how the bar places its slider, but bar and view must agree
// exactly.
TEST_F(Navigation, AMiddleClickInASideBarScrollsToThatLineNotToADifference) {
    load_side_fixture();
    const int bar_height = harness::height_of(main_widgets().sbl);
    for (Widget bar : {main_widgets().sbl, main_widgets().sbr}) {
        SCOPED_TRACE(XtName(bar));
        put_top_row(0);
        harness::click(bar, 5, bar_height / 2, 2);
        const int line = harness::int_resource(bar, XmNvalue);
        // About the middle of the file, wherever the differences are.
        EXPECT_GT(line, 60);
        EXPECT_LT(line, 140);
        EXPECT_EQ(main_view().position().top_line[bar == main_widgets().sbl ? LEFT : RIGHT], line);
        EXPECT_EQ(main_view().position().top_row, harness::int_resource(main_widgets().sb, XmNvalue));
    }
}

TEST_F(Navigation, EverythingFitsSoEveryJumpStaysAtTheTop) {
    load_stretches({same(2), change(1, 2), same(3), right_only(1), same(2)});
    ASSERT_EQ(last_top_row(), 0);
    app_resources.lines_of_context = 0;
    next_difference(nullptr);
    next_unchosen_difference();
    previous_difference(nullptr);
    XmScrollBarSetValues(main_widgets().sbr, 6, 1, 1, 1, True);
    harness::settle();
    EXPECT_EQ(main_view().position().top_row, 0);
    EXPECT_EQ(harness::int_resource(main_widgets().sbr, XmNvalue), 0);
}

}  // namespace
