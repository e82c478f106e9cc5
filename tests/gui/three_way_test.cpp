// The three-way window: three files on the command line give local, base
// and remote panes with their headers, drawn in the kind colours with the
// automatic choices in the select colour; clicks, the Select items and the
// keys choose in conflicts; the title counts the conflicts left; scrolling
// leaves every pane as a full redraw.
#include "current_difference.h"
#include "find_in_view.h"
#include "menus.h"
#include "save_policy.h"
#include "overview.h"
#include "three_way.h"
#include "overview_support.h"
#include "view_support.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

// The stretches of the fixture, in order.
enum {
    same_top,       // rows 0-1
    local_change,   // row 2: local changed base line 2
    same_a,         // row 3
    remote_change,  // row 4: remote changed base line 4
    same_b,         // row 5
    conflict_a,     // rows 6-7: local made two lines of base line 6, remote one other
    same_c,         // rows 8-9
    both_same,      // row 10: both made the same line of base line 10
    same_long,      // 120 rows
    conflict_b,     // row 131: both inserted different lines
    same_end,       // 60 rows
    stretch_count
};

std::string lines(const std::string& prefix, int from, int count) {
    std::string text;
    for (int i = from; i < from + count; ++i) text += prefix + std::to_string(i) + "\n";
    return text;
}

const std::string base_text = lines("s", 0, 2) + "b2\n" + lines("s", 3, 1) + "b4\n" + lines("s", 5, 1) + "b6\n" +
                              lines("s", 7, 2) + "b10\n" + lines("t", 0, 120) + lines("u", 0, 60);
const std::string local_text = lines("s", 0, 2) + "L2\n" + lines("s", 3, 1) + "b4\n" + lines("s", 5, 1) +
                               "L6a\nL6b\n" + lines("s", 7, 2) + "X10\n" + lines("t", 0, 120) + "Lnew\n" +
                               lines("u", 0, 60);
const std::string remote_text = lines("s", 0, 2) + "b2\n" + lines("s", 3, 1) + "R4\n" + lines("s", 5, 1) + "R6\n" +
                                lines("s", 7, 2) + "X10\n" + lines("t", 0, 120) + "Rnew\n" + lines("u", 0, 60);

// The automatic merge with both conflicts given `first` and `second`.
std::string merge_with(const std::string& first, const std::string& second) {
    return lines("s", 0, 2) + "L2\n" + lines("s", 3, 1) + "R4\n" + lines("s", 5, 1) + first + lines("s", 7, 2) +
           "X10\n" + lines("t", 0, 120) + second + lines("u", 0, 60);
}

class ThreeWay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string local = harness::write_file("local.txt", local_text);
        const std::string base = harness::write_file("base.txt", base_text);
        const std::string remote = harness::write_file("remote.txt", remote_text);
        view_test::ensure_started({local, base, remote});
    }
    void SetUp() override {
        ASSERT_TRUE(session().three_way);
        ASSERT_NE(main_widgets().base_text, nullptr);
        ASSERT_EQ(main_view().pane_count(), 3);
        ASSERT_EQ(session().diff->blocks.size(), static_cast<size_t>(stretch_count));
        main_view().scroll_to_row(0);
        harness::settle();
    }
};

Block* stretch(int n) { return &session().diff->blocks[static_cast<size_t>(n)]; }

Widget pane_of(Side side) {
    return side == LEFT ? main_widgets().left_text : side == BASE ? main_widgets().base_text : main_widgets().right_text;
}

int row_middle(int row) {
    return (row - main_view().position().top_row) * main_view().line_height() + main_view().line_height() / 2;
}

// The background of a pane's row, right of any text.
unsigned long row_colour(Side side, int row) {
    Widget pane = pane_of(side);
    return harness::pixel_at(pane, harness::width_of(pane) - 3, row_middle(row));
}

unsigned long named(char c) {
    switch (c) {
    case 'S': return harness::colour("grey");           // lines as the base has them
    case 'D': return harness::colour("yellow");         // changed lines
    case 'B': return harness::colour("grey66");         // no lines
    case 'C': return harness::colour("light slate blue");   // chosen
    }
    return 0;
}

// Each pane's colour of a stretch's rows, local base remote.
void expect_colours(int n, const char* colours, const char* what = "") {
    const Block* b = stretch(n);
    const Side sides[] = {LEFT, BASE, RIGHT};
    for (int i = 0; i < 3; ++i)
        for (int row = b->firstrow; row < b->firstrow + b->nrows; ++row)
            EXPECT_EQ(row_colour(sides[i], row), named(colours[i]))
                << what << ": stretch " << n << ", pane " << i << ", row " << row;
}

void click(Side side, int row) {
    harness::click(pane_of(side), 40, row_middle(row));
    harness::settle();
}

void activate(SelectItem item) {
    Widget button = item_widget(main_widgets().select_menu, item);
    ASSERT_NE(button, nullptr);
    XmPushButtonCallbackStruct report{};
    report.reason = XmCR_ACTIVATE;
    XtCallCallbacks(button, XmNactivateCallback, &report);
    harness::settle();
}

void ctrl(KeySym key, std::vector<KeySym> more = {}) {
    more.insert(more.begin(), XK_Control_L);
    harness::type_key(main_widgets().left_text, key, more);
    harness::settle();
}

std::string title() {
    String text = nullptr;
    XtVaGetValues(toplevel, XtNtitle, &text, nullptr);
    return text ? text : "";
}

std::string merged() { return three_way_merged_text(*session().diff); }

TEST_F(ThreeWay, ThreePanesShowTheFilesInTheKindColoursWithAutomaticChoicesChosen) {
    EXPECT_EQ(harness::label_of(main_widgets().fnamel), harness::write_file("local.txt", local_text));
    EXPECT_EQ(harness::label_of(main_widgets().fnameb), harness::write_file("base.txt", base_text));
    EXPECT_EQ(harness::label_of(main_widgets().fnamer), harness::write_file("remote.txt", remote_text));
    // Three panes side by side, base in the middle, none narrow.
    const int left = harness::width_of(main_widgets().left_text);
    const int base = harness::width_of(main_widgets().base_text);
    const int right = harness::width_of(main_widgets().right_text);
    EXPECT_GT(left, 150);
    EXPECT_LT(std::abs(left - base), 30);
    EXPECT_LT(std::abs(left - right), 30);

    expect_colours(same_top, "SSS");
    expect_colours(local_change, "CDS");
    expect_colours(remote_change, "SDC");
    expect_colours(conflict_a, "DDD");
    expect_colours(both_same, "CDD");
    expect_colours(same_c, "SSS");
    // The line bars of the strip: the base's between the others, each its
    // file's length, the conflict's segments in the change colour.
    EXPECT_EQ(harness::int_resource(main_widgets().sbb, XmNmaximum), session().diff->blines);
    EXPECT_EQ(harness::int_resource(main_widgets().sbl, XmNmaximum), session().diff->llines);
    EXPECT_EQ(harness::int_resource(main_widgets().sbr, XmNmaximum), session().diff->rlines);
    EXPECT_EQ(strip_rows(stretch(conflict_b), BASE).top, strip_rows(stretch(conflict_b), BASE).bottom)
        << "the base has no line there";
    EXPECT_LT(strip_rows(stretch(conflict_a), LEFT).top, strip_rows(stretch(both_same), LEFT).top);
    // Each bar's segments in its file's colours, the chosen ones in the select colour.
    struct Segment {
        Widget bar;
        Side side;
        int stretch;
        char colour;
    } segments[] = {
        {main_widgets().sbl, LEFT, local_change, 'C'},   {main_widgets().sbb, BASE, local_change, 'D'},
        {main_widgets().sbr, RIGHT, remote_change, 'C'}, {main_widgets().sbb, BASE, conflict_a, 'D'},
        {main_widgets().sbl, LEFT, conflict_a, 'D'},     {main_widgets().sbr, RIGHT, same_long, 'S'},
    };
    for (const Segment& s : segments) {
        const harness::Picture picture = overview_test::background_of(s.bar);
        ASSERT_GT(picture.height, 0);
        const StripRows rows = strip_rows(stretch(s.stretch), s.side);
        EXPECT_EQ(picture.at(picture.width / 2, (rows.top + rows.bottom) / 2), named(s.colour))
            << "stretch " << s.stretch << " in the bar of side " << s.side;
    }
}

TEST_F(ThreeWay, ClicksChooseEachPaneOfAConflictAndASecondClickClears) {
    const int row = stretch(conflict_a)->firstrow;
    const std::string unchosen = merge_with("", "");
    ASSERT_EQ(merged(), unchosen);
    struct Step {
        Side pane;
        Side choice;
        const char* colours;
        std::string merged;
    } steps[] = {
        {LEFT, LEFT, "CDD", merge_with("L6a\nL6b\n", "")},
        {LEFT, NEITHER, "DDD", unchosen},
        {BASE, BASE, "DCD", merge_with("b6\n", "")},
        {RIGHT, RIGHT, "DDC", merge_with("R6\n", "")},
        {RIGHT, NEITHER, "DDD", unchosen},
        {BASE, BASE, "DCD", merge_with("b6\n", "")},
        {BASE, NEITHER, "DDD", unchosen},
    };
    for (const Step& s : steps) {
        click(s.pane, row + 1);
        EXPECT_EQ(stretch(conflict_a)->selected, s.choice);
        expect_colours(conflict_a, s.colours, "after a click");
        EXPECT_EQ(merged(), s.merged);
        EXPECT_EQ(current_difference(), stretch(conflict_a));
    }
    // An automatic choice changes the same way: the remote pane of local's
    // change takes it there, a second click leaves it unchosen.
    click(RIGHT, stretch(local_change)->firstrow);
    expect_colours(local_change, "DDC", "an automatic choice moved");
    click(RIGHT, stretch(local_change)->firstrow);
    expect_colours(local_change, "DDS", "an automatic choice cleared");
    EXPECT_EQ(stretch(local_change)->selected, NEITHER);
    // Undo gives it back, then the automatic choice.
    ctrl(XK_z);
    EXPECT_EQ(stretch(local_change)->selected, RIGHT);
    ctrl(XK_z);
    EXPECT_EQ(stretch(local_change)->selected, LEFT);
    expect_colours(local_change, "CDS", "undone");
    ctrl(XK_z, {XK_Shift_L});
    EXPECT_EQ(stretch(local_change)->selected, RIGHT);
    ctrl(XK_z);
    EXPECT_EQ(stretch(local_change)->selected, LEFT);
    // Clicks on unchanged lines choose nothing.
    click(BASE, stretch(same_c)->firstrow);
    EXPECT_EQ(stretch(same_c)->selected, BASE);
    expect_colours(same_c, "SSS");
}

TEST_F(ThreeWay, KeysAndSelectItemsActOnTheCurrentConflict) {
    set_current_difference(stretch(conflict_a));
    harness::settle();
    struct Case {
        const char* what;
        std::function<void()> act;
        Side choice;
        const char* colours;
        std::string merged;
    } cases[] = {
        {"Ctrl+L", [] { ctrl(XK_l); }, LEFT, "CDD", merge_with("L6a\nL6b\n", "")},
        {"Ctrl+R", [] { ctrl(XK_r); }, RIGHT, "DDC", merge_with("R6\n", "")},
        {"Choose Both, Local First", [] { activate(SelectItem::both_left_first); }, LEFT_THEN_RIGHT, "CDC",
         merge_with("L6a\nL6b\nR6\n", "")},
        {"Choose Both, Remote First", [] { activate(SelectItem::both_right_first); }, RIGHT_THEN_LEFT, "CDC",
         merge_with("R6\nL6a\nL6b\n", "")},
        {"Choose Base Here", [] { activate(SelectItem::base_here); }, BASE, "DCD", merge_with("b6\n", "")},
        {"Clear Choice Here", [] { activate(SelectItem::clear_here); }, NEITHER, "DDD", merge_with("", "")},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(stretch(conflict_a)->selected, c.choice) << c.what;
        expect_colours(conflict_a, c.colours, c.what);
        EXPECT_EQ(merged(), c.merged) << c.what;
    }
    for (SelectItem item : {SelectItem::both_left_first, SelectItem::both_right_first, SelectItem::base_here})
        EXPECT_TRUE(XtIsSensitive(item_widget(main_widgets().select_menu, item)));
    // File's open items replace no file of a three-way comparison.
    for (FileItem item : {FileItem::open_both, FileItem::open_left, FileItem::open_right})
        EXPECT_FALSE(XtIsSensitive(item_widget(main_widgets().file_menu, item)));
}

TEST_F(ThreeWay, NextUnchosenGoesFromConflictToConflictAndTheTitleCountsThem) {
    EXPECT_NE(title().find(" - 2 conflicts left"), std::string::npos) << title();
    ctrl(XK_u);
    EXPECT_EQ(current_difference(), stretch(conflict_a)) << "the automatic choices are passed";
    ctrl(XK_l);
    EXPECT_EQ(stretch(conflict_a)->selected, LEFT);
    EXPECT_NE(title().find(" - 1 conflict left"), std::string::npos) << title();
    main_view().scroll_to_row(0);
    harness::settle();
    ctrl(XK_u);
    EXPECT_EQ(current_difference(), stretch(conflict_b)) << "the chosen conflict is passed";
    ctrl(XK_r);
    EXPECT_EQ(stretch(conflict_b)->selected, RIGHT);
    EXPECT_NE(title().find(" - no conflicts left"), std::string::npos) << title();
    EXPECT_EQ(merged(), merge_with("L6a\nL6b\n", "Rnew\n"));
    // Cleared, every change wants a choice again.
    activate(SelectItem::clear);
    EXPECT_NE(title().find(" - 5 conflicts left"), std::string::npos) << title();
}

TEST_F(ThreeWay, EveryPaneAfterScrollsEqualsAFullRedraw) {
    const char* moves[] = {"PageDown", "LineDown", "LineDown", "PageUp", "LineUp", "PageDown", "PageDown"};
    const KeySym keys[] = {XK_Next, XK_Down, XK_Down, XK_Prior, XK_Up, XK_Next, XK_Next};
    for (size_t i = 0; i < sizeof moves / sizeof *moves; ++i) {
        view_test::scroll(main_widgets().left_text, moves[i], keys[i]);
        harness::settle();
        for (Side side : {LEFT, BASE, RIGHT}) {
            const harness::Picture shown = harness::grab(pane_of(side));
            EXPECT_EQ(view_test::first_difference(shown, view_test::full_redraw(pane_of(side))), "")
                << "after " << moves[i] << ", pane " << side;
        }
    }
    ASSERT_GT(main_view().position().top_row, 0);
    // Each line field shows its own file's line at the top: at row 50 local
    // has one line more above it than base and remote.
    main_view().scroll_to_row(50);
    harness::settle();
    const auto field = [](Widget w) {
        char* text = XmTextFieldGetString(w);
        const int n = std::stoi(text);
        XtFree(text);
        return n;
    };
    EXPECT_EQ(field(main_widgets().linenuml), 51);
    EXPECT_EQ(field(main_widgets().linenumb), 50);
    EXPECT_EQ(field(main_widgets().linenumr), 50);
}

// Find reaches the base's pane, and its frame is drawn there.
TEST_F(ThreeWay, FindMarksAMatchInTheBasePane) {
    const FindOutcome found = find_in_view(FindRequest{"b10", false}, FindDirection::next);
    harness::settle();
    ASSERT_TRUE(found.match);
    EXPECT_EQ(found.match->side, BASE);
    EXPECT_EQ(found.match->row, stretch(both_same)->firstrow);
    EXPECT_EQ(found.line, 10);
    Widget pane = main_widgets().base_text;
    const harness::Picture shown = harness::grab(pane);
    EXPECT_EQ(view_test::first_difference(shown, view_test::full_redraw(pane)), "");
    // The frame's top edge runs over the match, just above its row's text.
    const Chunk& c = stretch(both_same)->base;
    const InkBox ink = main_view().text_ink(c.dtext[0], c.tlen[0], found.match->begin, found.match->end);
    const int x = static_cast<int>((ink.left + ink.right) / 2);
    const int y = static_cast<int>(main_view().row_top(found.match->row));
    const unsigned long black = harness::colour("black");
    bool edge = false;
    for (int dy = -2; dy <= 1 && !edge; ++dy) edge = y + dy >= 0 && shown.at(x, y + dy) == black;
    EXPECT_TRUE(edge) << "no frame over the match at " << x << "," << y;
    for (Widget other : {main_widgets().left_text, main_widgets().right_text}) {
        const harness::Picture picture = harness::grab(other);
        EXPECT_EQ(view_test::first_difference(picture, view_test::full_redraw(other)), "");
    }
}

// Save refuses while a conflict has no choice, as it does for an unchosen
// difference.
TEST_F(ThreeWay, SaveSaysSoWhileAConflictIsUnchosen) {
    ASSERT_EQ(harness::find_dialog("Save Error"), nullptr);
    save_chosen_text(toplevel);
    harness::settle();
    EXPECT_NE(harness::find_dialog("Save Error"), nullptr);
}

// With no difference reached, the Here keys act on the first conflict on
// screen, passing the changes above it that have their choice already.
TEST_F(ThreeWay, HereKeysActOnTheFirstConflictOnScreen) {
    ASSERT_EQ(reached_difference(), nullptr);
    ctrl(XK_r);
    EXPECT_EQ(stretch(conflict_a)->selected, RIGHT);
    EXPECT_EQ(stretch(local_change)->selected, LEFT) << "local's change keeps its automatic choice";
}

}  // namespace
