// The mouse wheel through the server (XTest buttons 4 to 7): over either pane
// it scrolls both, with Shift sideways and with Ctrl a page; over the
// overview strip it steps from difference to difference. After every step
// the panes look as a full redraw at the same place would.
#include "overview_support.h"
#include "view_support.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One notch of the wheel (a press and release of `button`) over the middle
// of `widget`, with these modifier keys held.
void turn(Widget widget, unsigned button, const std::vector<KeySym>& modifiers = {}) {
    Display* display = XtDisplay(widget);
    // The modifiers go down before the click so that the button event carries their state, and
    // come up after it so that the next turn starts without them.
    for (KeySym modifier : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True, CurrentTime);
    XFlush(display);
    harness::click(widget, harness::width_of(widget) / 2, harness::height_of(widget) / 2, button);
    for (KeySym modifier : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), False, CurrentTime);
    XFlush(display);
    // Callers read the position and grab the panes straight after this returns, so the scroll has
    // to be handled by then.
    harness::settle();
}

void expect_panes_as_full_redraw() {
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
        SCOPED_TRACE(pane == main_widgets().left_text ? "left pane" : "right pane");
        // The picture is taken before full_redraw repaints the pane. Keeping it in a variable
        // fixes that order, which two calls inside one argument list would not.
        const harness::Picture shown = harness::grab(pane);
        EXPECT_EQ(view_test::first_difference(shown, view_test::full_redraw(pane)), "");
    }
}

// Sixty groups give 450 left and 435 right lines, enough for several pages. The second group of
// each four holds a long line, 179 characters in group 1, which leaves room to scroll sideways.
void load_mixed() {
    std::string left, right;
    view_test::mixed_pair(60, left, right);
    harness::load_pair(left, right);
}

// Read from the vertical bar at each call, so the expected page follows the pane's real height.
int page_rows() {
    return harness::int_resource(main_widgets().sb, XmNpageIncrement);
}

struct Step {
    const char* what;
    // Points at the widget's field, and turn gets the widget it holds when the step runs.
    const Widget* pane;
    unsigned button;
    std::vector<KeySym> modifiers;
    int rows;       // the top row's move, or `page`/`-page`
    int columns;    // the sideways move in the bar's increments
};
// A marker, not a distance: the loop replaces it, or its negative, with page_rows(). It must
// differ from any plain row count in the table.
constexpr int page = 10000;

TEST(Wheel, StepsOverEitherPaneScrollBothPanes) {
    view_test::ensure_started();
    load_mixed();
    const Step steps[] = {
        {"down over the left pane: three rows", &main_widgets().left_text, 5, {}, 3, 0},
        {"down over the right pane", &main_widgets().right_text, 5, {}, 3, 0},
        {"up", &main_widgets().left_text, 4, {}, -3, 0},
        {"Ctrl, down: a page", &main_widgets().right_text, 5, {XK_Control_L}, page, 0},
        {"Ctrl, down again", &main_widgets().left_text, 5, {XK_Control_L}, page, 0},
        {"Ctrl, up: a page back", &main_widgets().left_text, 4, {XK_Control_L}, -page, 0},
        {"Shift, down: three columns right", &main_widgets().left_text, 5, {XK_Shift_L}, 0, 3},
        {"Shift, down again", &main_widgets().right_text, 5, {XK_Shift_L}, 0, 3},
        {"Shift, up: three columns left", &main_widgets().right_text, 4, {XK_Shift_L}, 0, -3},
        {"the sideways wheel, right", &main_widgets().left_text, 7, {}, 0, 3},
        {"the sideways wheel, left", &main_widgets().right_text, 6, {}, 0, -3},
        {"down once more", &main_widgets().right_text, 5, {}, 3, 0},
    };
    // The steps build on one another: from row 4 the first three lead to 7, 10 and back to 7, and
    // the sideways ones go 3, 6, 3, 6, 3 from the starting offset. None may run into an end, where
    // the move would be cut short.
    overview_test::put_top_row(4);
    // A page of three rows could not be told from a plain notch.
    ASSERT_GT(page_rows(), 3);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Taken before the turn, so each expectation is relative to where the previous step really
        // ended.
        const int top = main_view().position().top_row;
        const int offset = main_view().position().h_offset;
        turn(*s.pane, s.button, s.modifiers);
        const int rows = s.rows == page ? page_rows() : s.rows == -page ? -page_rows() : s.rows;
        EXPECT_EQ(main_view().position().top_row, top + rows);
        EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNvalue), main_view().position().top_row);
        // The line number display counts from 1, top_line from 0.
        EXPECT_EQ(overview_test::shown_line(main_widgets().linenuml), main_view().position().top_line[LEFT] + 1);
        // With the fixed-width font the offset counts columns, so a notch adds 3 whatever the
        // character width.
        EXPECT_EQ(main_view().position().h_offset, offset + s.columns);
        EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNvalue), main_view().position().h_offset);
        expect_panes_as_full_redraw();
    }
}

TEST(Wheel, StopsAtEitherEnd) {
    view_test::ensure_started();
    load_mixed();
    // From row 1 a notch of three up would give -2 and has to stop at 0; the page and sideways
    // turns that follow start at the limit and must not move.
    overview_test::put_top_row(1);
    turn(main_widgets().left_text, 4);
    EXPECT_EQ(main_view().position().top_row, 0);
    turn(main_widgets().left_text, 4, {XK_Control_L});
    EXPECT_EQ(main_view().position().top_row, 0);
    turn(main_widgets().left_text, 4, {XK_Shift_L});
    EXPECT_EQ(main_view().position().h_offset, 0);

    const int last = overview_test::last_top_row();
    // Two rows short of the end, a notch of three would pass it by one, so the move is shortened
    // to two; the page turn after it then has nowhere to go.
    overview_test::put_top_row(last - 2);
    turn(main_widgets().right_text, 5);
    EXPECT_EQ(main_view().position().top_row, last);
    turn(main_widgets().right_text, 5, {XK_Control_L});
    EXPECT_EQ(main_view().position().top_row, last);
    expect_panes_as_full_redraw();
}

TEST(Wheel, SidewaysWithAProportionalFontMovesThreeCharacterWidths) {
    // The font argument has no effect if an earlier test in the same process started the program;
    // the fixed_width check below then ends the test.
    view_test::ensure_started(
        {"-xrm", "*font: -adobe-helvetica-medium-r-normal--12-*-75-75-*-*-iso8859-1"});
    load_mixed();
    ASSERT_FALSE(main_view().font().fixed_width);
    // Here the offset is in pixels. With a width of 1, three pixels and three character widths
    // would be the same and the checks would prove nothing.
    ASSERT_GT(main_view().font().char_width, 1);
    turn(main_widgets().left_text, 5, {XK_Shift_L});
    EXPECT_EQ(main_view().position().h_offset, 3 * main_view().font().char_width);
    turn(main_widgets().right_text, 5, {XK_Shift_L});
    EXPECT_EQ(main_view().position().h_offset, 6 * main_view().font().char_width);
    turn(main_widgets().right_text, 4, {XK_Shift_L});
    EXPECT_EQ(main_view().position().h_offset, 3 * main_view().font().char_width);
    EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNvalue), main_view().position().h_offset);
    expect_panes_as_full_redraw();
}

TEST(Wheel, OverTheStripTheMapMovesRowsAndEachBarTheLinesOfItsFile) {
    view_test::ensure_started();
    // Rows 0-9 equal, 10-14 left only, 15-99 equal: from row 15 on a right
    // line sits five rows below its number.
    overview_test::load_stretches(
        {overview_test::same(10), overview_test::left_only(5), overview_test::same(85)});
    struct StripStep {
        const char* what;
        const Widget* part;
        unsigned button;
        std::vector<KeySym> modifiers;
        int top;
        int left_line, right_line;   // at the top row, 0-based
    } steps[] = {
        {"down over the map: three rows", &main_widgets().dam, 5, {}, 11, 11, 10},
        {"up over the map", &main_widgets().dam, 4, {}, 8, 8, 8},
        {"down over the right bar: three lines of the right file", &main_widgets().sbr, 5, {},
         16, 16, 11},
        {"down over the left bar: three lines of the left file", &main_widgets().sbl, 5, {}, 19,
         19, 14},
        {"Ctrl, down over the map: a page", &main_widgets().dam, 5, {XK_Control_L}, 19 + 39, 58,
         53},
        {"Ctrl, up over the map", &main_widgets().dam, 4, {XK_Control_L}, 19, 19, 14},
    };
    overview_test::put_top_row(8);
    // The table has 39 written into its page steps, so another window height must stop the test
    // here. Row 19 + 39 = 58 still fits, as 100 rows less 39 leave 61 as the last top row.
    ASSERT_EQ(page_rows(), 39) << "the default window shows 39 rows";
    for (const StripStep& s : steps) {
        SCOPED_TRACE(s.what);
        turn(*s.part, s.button, s.modifiers);
        EXPECT_EQ(main_view().position().top_row, s.top);
        EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNvalue), s.top);
        EXPECT_EQ(main_view().position().top_line[LEFT], s.left_line);
        EXPECT_EQ(main_view().position().top_line[RIGHT], s.right_line);
        // The two side bars follow their own file's line and the main bar follows the row, so past
        // row 15 the right bar stands five below the others.
        EXPECT_EQ(harness::int_resource(main_widgets().sbl, XmNvalue), s.left_line);
        EXPECT_EQ(harness::int_resource(main_widgets().sbr, XmNvalue), s.right_line);
        expect_panes_as_full_redraw();
    }
}

}  // namespace
