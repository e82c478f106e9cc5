// The current difference: which one it is after each way of reaching it,
// its frame in both panes and its mark in the strip (drawn in red here, a
// colour nothing else uses), and choosing it from the keyboard.
#include "overview_support.h"
#include "view_support.h"

#include "current_difference.h"
#include "find_in_view.h"
#include "menu_items.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace overview_test;

namespace {

void start() {
    view_test::ensure_started({"-xrm", "*currentFrame: true", "-xrm", "*currentForeground: red",
                               "-xrm", "*linesOfContext: 2"});
}

// Differences: A rows 3-4 (two left lines into one), B rows 25-27 (left
// only), C row 58-60 (one left line into three), D rows 101-102 (right
// only), E row 106; 113 rows, the last page starts at row 74.
void load_fixture() {
    load_stretches({same(3), change(2, 1), same(20), left_only(3), same(30), change(1, 3),
                    same(40), right_only(2), same(3), change(1, 1), same(6)});
    ASSERT_EQ(session().diff->nrows, 113);
    ASSERT_EQ(last_top_row(), 74) << "the default window shows 39 rows";
}

Block* difference_at(int row) {
    for (Block* b = session().diff->first; b; b = b->next)
        if (b->firstrow == row && b->left.kind != SAME) return b;
    return nullptr;
}

// Every pixel of both panes is red exactly where the frame of `b` lies: the
// outline of its rows at the present position, cut at the pane's edges.
void expect_frame_of(const Block* b) {
    const unsigned long red = harness::colour("red");
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
        SCOPED_TRACE(pane == main_widgets().left_text ? "left pane" : "right pane");
        const harness::Picture picture = harness::grab(pane);
        const long long top = b ? (static_cast<long long>(b->firstrow) - main_view().position().top_row) * main_view().line_height() : -1;
        const long long bottom = b ? top + static_cast<long long>(b->nrows) * main_view().line_height() : -1;
        int wrong = 0;
        std::string first_wrong;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const bool inside = y >= top && y < bottom;
                const bool outline = inside && (y == top || y == bottom - 1 || x == 0 ||
                                                x == picture.width - 1);
                if ((picture.at(x, y) == red) != outline && wrong++ == 0)
                    first_wrong = std::to_string(x) + "," + std::to_string(y);
            }
        EXPECT_EQ(wrong, 0) << "first at " << first_wrong;
    }
}

// The middle pixel row of a Block's stretch of one side bar, as the strip
// draws it: the bars share one scale, pixels per line of the longer file.
int bar_middle(const Block* b, Side side) {
    const Widget bar = side == LEFT ? main_widgets().sbl : main_widgets().sbr;
    const long long height = harness::height_of(bar);
    const long long lines = side == LEFT ? session().diff->llines : session().diff->rlines;
    const Chunk& chunk = side == LEFT ? b->left : b->right;
    const long long top = height * chunk.firstline / lines;
    const long long end = height * (chunk.firstline + chunk.nlines) / lines;
    const long long bottom = end > top ? end - 1 : top;
    return static_cast<int>((top + bottom) / 2);
}

// The strip's map shows red only in a small mark at each edge, beside the
// Block's stretch of that side's bar.
void expect_mark_of(const Block* b) {
    const unsigned long red = harness::colour("red");
    const harness::Picture map = harness::grab(main_widgets().dam);
    int left = 0, right = 0, elsewhere = 0;
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            if (map.at(x, y) != red) continue;
            if (b && x < 6 && std::abs(y - bar_middle(b, LEFT)) <= 5)
                ++left;
            else if (b && x >= map.width - 6 && std::abs(y - bar_middle(b, RIGHT)) <= 5)
                ++right;
            else
                ++elsewhere;
        }
    EXPECT_EQ(elsewhere, 0);
    if (b) {
        EXPECT_GT(left, 10);
        EXPECT_GT(right, 10);
        EXPECT_EQ(map.at(0, bar_middle(b, LEFT)), red) << "the left mark points at its bar";
        EXPECT_EQ(map.at(map.width - 1, bar_middle(b, RIGHT)), red);
    }
}

void expect_panes_as_full_redraw() {
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
        const harness::Picture shown = harness::grab(pane);
        EXPECT_EQ(view_test::first_difference(shown, view_test::full_redraw(pane)), "")
            << (pane == main_widgets().left_text ? "left pane" : "right pane");
    }
}

void ctrl(KeySym key) {
    harness::type_key(main_widgets().left_text, key, {XK_Control_L});
}

// A first-button click on display row `row` of a pane.
void click_row(Widget pane, int row) {
    harness::click(pane, 40, (row - main_view().position().top_row) * main_view().line_height() + main_view().line_height() / 2);
}

// A menu item picked with the mouse: its callback without a key event.
template <typename Item>
void activate_in(Widget menu, Item item) {
    Widget button = item_widget(menu, item);
    ASSERT_NE(button, nullptr);
    XmPushButtonCallbackStruct report{};
    report.reason = XmCR_ACTIVATE;
    XtCallCallbacks(button, XmNactivateCallback, &report);
    harness::settle();
}

void activate(SelectItem item) {
    activate_in(main_widgets().select_menu, item);
}

struct Step {
    const char* what;
    std::function<void()> act;
    int difference;   // first row of the current difference afterwards
    int top;          // top row afterwards
    bool reached;
};

TEST(CurrentDifference, EachWayOfReachingItFramesItInBothPanesAndMarksItInTheStrip) {
    start();
    load_fixture();
    const Step steps[] = {
        {"at first: the first difference on screen", [] {}, 3, 0, false},
        {"scrolled past it: the first one on screen then", [] { put_top_row(10); }, 25, 10,
         false},
        {"Next Difference (Ctrl+N)", [] { ctrl(XK_n); }, 25, 23, true},
        {"Next again", [] { ctrl(XK_n); }, 58, 56, true},
        {"Previous Difference (Ctrl+P)", [] { ctrl(XK_p); }, 25, 23, true},
        {"scrolling away keeps the one reached", [] { put_top_row(40); }, 25, 40, true},
        {"a click that chooses", [] { click_row(main_widgets().right_text, 59); }, 58, 40,
         true},
        {"Next Unchosen (Ctrl+U) passes over the chosen one", [] { ctrl(XK_u); }, 101, 74,
         true},
        {"at the end the view stays and Next goes on from the current one",
         [] { ctrl(XK_n); }, 106, 74, true},
        {"and Previous steps back the same way", [] { ctrl(XK_p); }, 101, 74, true},
        {"and on out of the last page", [] { ctrl(XK_p); }, 58, 56, true},
        {"found on a row of a difference", [] { set_current_difference_at_row(4); }, 3, 56,
         true},
        {"a found row of equal lines changes nothing",
         [] { set_current_difference_at_row(50); }, 3, 56, true},
        {"back at the top its frame shows", [] { put_top_row(0); }, 3, 0, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        harness::settle();
        ASSERT_EQ(main_view().position().top_row, s.top);
        Block* expected = difference_at(s.difference);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(current_difference(), expected) << "at row " << current_difference()->firstrow;
        EXPECT_EQ(reached_difference() != nullptr, s.reached);
        expect_frame_of(expected);
        expect_mark_of(expected);
        expect_panes_as_full_redraw();
    }
    EXPECT_EQ(difference_at(58)->selected, RIGHT) << "the click chose the right side";
}

// The frame moves with the text on every kind of move, also when the one on
// screen changes as the panes scroll, and a sideways copy leaves no old side.
TEST(CurrentDifference, AnySequenceOfMovesLeavesTheFramedPanesAsAFullRedraw) {
    start();
    std::string left, right;
    view_test::mixed_pair(60, left, right);
    harness::load_pair(left, right);
    const struct {
        const char* parameter;
        KeySym key;
    } moves[] = {{"PageDown", XK_Next}, {"PageUp", XK_Prior}, {"Down", XK_Down},
                 {"Up", XK_Up},         {"Left", XK_Left},    {"Right", XK_Right},
                 {"EndLine", XK_End},   {"BeginLine", XK_Home}};
    view_test::Random random(11);
    for (int step = 0; step < 80; ++step) {
        if (random.below(6) == 0) {
            ctrl(random.below(2) ? XK_n : XK_p);
        } else {
            const auto& move = moves[random.below(8)];
            view_test::scroll(random.below(2) ? main_widgets().left_text : main_widgets().right_text,
                              move.parameter, move.key);
        }
        harness::settle();
        SCOPED_TRACE("step " + std::to_string(step));
        expect_panes_as_full_redraw();
        if (HasFailure()) break;
    }
}

TEST(CurrentDifference, ANewComparisonStartsFromItsFirstDifferenceOnScreen) {
    start();
    load_fixture();
    ctrl(XK_u);
    ctrl(XK_u);
    ASSERT_EQ(current_difference(), difference_at(25));
    load_stretches({same(50), change(1, 1), same(50)});
    EXPECT_EQ(reached_difference(), nullptr);
    EXPECT_EQ(current_difference(), nullptr) << "no difference on screen";
    expect_frame_of(nullptr);
    expect_mark_of(nullptr);
    put_top_row(20);
    EXPECT_EQ(current_difference(), difference_at(50));
    expect_frame_of(difference_at(50));
    expect_mark_of(difference_at(50));
    expect_panes_as_full_redraw();
}

// The middle of a row of a pane, clear of the frame and the text.
unsigned long row_colour(Widget pane, int row) {
    return harness::pixel_at(pane, harness::width_of(pane) - 5,
                             (row - main_view().position().top_row) * main_view().line_height() + main_view().line_height() / 2);
}

unsigned long bar_colour(const Block* b, Side side) {
    const harness::Picture bar =
        background_of(side == LEFT ? main_widgets().sbl : main_widgets().sbr);
    return bar.at(bar.width / 2, bar_middle(b, side));
}

TEST(CurrentDifference, TheHereItemsChooseItFromTheKeyboard) {
    start();
    load_fixture();
    const unsigned long chosen = harness::colour("light slate blue");
    const unsigned long differs = harness::colour("yellow");
    put_top_row(50);
    Block* c = difference_at(58);
    ASSERT_EQ(current_difference(), c);
    struct Choice {
        const char* what;
        std::function<void()> act;
        Side side;
    } choices[] = {
        {"Choose Left Here (Ctrl+L)", [] { ctrl(XK_l); }, LEFT},
        {"Choose Right Here (Ctrl+R)", [] { ctrl(XK_r); }, RIGHT},
        {"Ctrl+R again keeps it", [] { ctrl(XK_r); }, RIGHT},
        {"Clear Choice Here", [] { activate(SelectItem::clear_here); }, NEITHER},
        {"the menu's Choose Left Here", [] { activate(SelectItem::left_here); }, LEFT},
        {"the menu's Choose Right Here", [] { activate(SelectItem::right_here); }, RIGHT},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.what);
        choice.act();
        EXPECT_EQ(c->selected, choice.side);
        for (Side side : {LEFT, RIGHT}) {
            const unsigned long expected = choice.side == side ? chosen : differs;
            const Widget pane = side == LEFT ? main_widgets().left_text : main_widgets().right_text;
            EXPECT_EQ(row_colour(pane, 58), expected) << "pane of side " << side;
            EXPECT_EQ(bar_colour(c, side), expected) << "strip of side " << side;
        }
        for (Block* b = session().diff->first; b; b = b->next) {
            if (b == c) continue;
            EXPECT_EQ(b->selected, NEITHER) << "row " << b->firstrow;
        }
        expect_frame_of(c);
        expect_panes_as_full_redraw();
    }
}

// A difference reached and chosen, then scrolled out of the panes: a Here
// item brings it back into view as Next Difference would and changes no
// choice; only the next press, with it on screen, chooses.
TEST(CurrentDifference, TheHereItemsNeverChooseADifferenceOffScreen) {
    start();
    const unsigned long chosen = harness::colour("light slate blue");
    struct Item {
        const char* what;
        std::function<void()> act;
        Side side;
    } items[] = {
        {"Choose Left Here (Ctrl+L)", [] { ctrl(XK_l); }, LEFT},
        {"Choose Right Here (Ctrl+R)", [] { ctrl(XK_r); }, RIGHT},
        {"Clear Choice Here", [] { activate(SelectItem::clear_here); }, NEITHER},
    };
    // Reached with Ctrl+N from the top, chosen, then scrolled out of the panes.
    struct Away {
        const char* what;
        int nexts;       // Ctrl+N presses from the top
        int difference;  // the first row of the one reached
        int top;         // the top row Next Difference put it at
        KeySym key;      // with Ctrl, what takes it off screen
    } aways[] = {{"Ctrl+Home, below the panes", 3, 58, 56, XK_Home},
                 {"Ctrl+End, above the panes", 3, 58, 56, XK_End},
                 {"Ctrl+Home from the last page", 4, 101, 74, XK_Home}};
    for (const Away& r : aways)
        for (const Item& item : items) {
            SCOPED_TRACE(std::string(item.what) + " after " + r.what);
            load_fixture();
            for (int i = 0; i < r.nexts; ++i) ctrl(XK_n);
            Block* b = difference_at(r.difference);
            ASSERT_EQ(current_difference(), b);
            ASSERT_EQ(main_view().position().top_row, r.top);
            ctrl(XK_r);
            ASSERT_EQ(b->selected, RIGHT);
            harness::type_key(main_widgets().left_text, r.key, {XK_Control_L});
            harness::settle();
            const int rows_shown = harness::height_of(main_widgets().left_text) / main_view().line_height() + 1;
            ASSERT_TRUE(b->firstrow + b->nrows <= main_view().position().top_row ||
                        b->firstrow >= main_view().position().top_row + rows_shown)
                << "off screen at top row " << main_view().position().top_row;
            const int away_top = main_view().position().top_row;

            item.act();
            harness::settle();
            EXPECT_EQ(b->selected, RIGHT) << "no choice made out of sight";
            for (const Block* other = session().diff->first; other; other = other->next) {
                if (other == b) continue;
                EXPECT_EQ(other->selected, NEITHER) << "row " << other->firstrow;
            }
            EXPECT_NE(main_view().position().top_row, away_top);
            EXPECT_EQ(main_view().position().top_row, r.top) << "shown as Next Difference shows it";
            EXPECT_EQ(current_difference(), b);
            EXPECT_EQ(row_colour(main_widgets().right_text, r.difference), chosen)
                << "its choice as it was, now in sight";
            EXPECT_NE(row_colour(main_widgets().left_text, r.difference), chosen);
            expect_frame_of(b);
            expect_panes_as_full_redraw();

            item.act();
            harness::settle();
            EXPECT_EQ(b->selected, item.side) << "on screen, the item chooses";
            EXPECT_EQ(main_view().position().top_row, r.top);
            for (Side side : {LEFT, RIGHT}) {
                const Widget pane = side == LEFT ? main_widgets().left_text : main_widgets().right_text;
                EXPECT_EQ(row_colour(pane, r.difference) == chosen, item.side == side)
                    << "pane of side " << side;
            }
            if (HasFailure()) return;
        }
}

TEST(CurrentDifference, MovingItRepaintsOnlyTheRowsOfTheOldAndTheNewFrame) {
    start();
    load_fixture();
    Block* a = difference_at(3);
    Block* b = difference_at(25);
    ASSERT_EQ(current_difference(), a);
    struct Move {
        const char* what;
        std::function<void()> act;
        Block* to;
    } moves[] = {
        {"found", [b] { set_current_difference(b); }, b},
        {"clicked", [] { click_row(main_widgets().left_text, 3); }, a},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        const Block* from = current_difference();
        const long long drawn_before = main_view().pixels_drawn();
        m.act();
        ASSERT_EQ(current_difference(), m.to);
        long long rows = from->nrows + m.to->nrows;
        // A click also draws the choice it makes.
        if (m.to->selected != NEITHER) rows += m.to->nrows;
        const long long width = harness::width_of(main_widgets().left_text) +
                                harness::width_of(main_widgets().right_text);
        EXPECT_EQ(main_view().pixels_drawn() - drawn_before, rows * main_view().line_height() * width);
        expect_frame_of(m.to);
        expect_panes_as_full_redraw();
    }
}

TEST(CurrentDifference, NoDifferenceNoChoice) {
    start();
    load_stretches({same(5)});
    EXPECT_EQ(current_difference(), nullptr);
    ctrl(XK_l);
    ctrl(XK_n);
    activate(SelectItem::clear_here);
    EXPECT_EQ(current_difference(), nullptr);
    expect_frame_of(nullptr);
}

// currentFrame: auto, the default. Differences: A rows 1-2, within the
// rows Next keeps above a difference; B rows 25-27; C rows 58-60.
void start_auto() {
    view_test::ensure_started({"-xrm", "*currentForeground: red", "-xrm", "*linesOfContext: 2"});
}

void load_auto_fixture() {
    load_stretches({same(1), change(2, 1), same(22), left_only(3), same(30), change(1, 3),
                    same(60)});
    ASSERT_NE(difference_at(1), nullptr);
}

// A run by mouse alone (clicks that choose and clear, the wheel, the menu's
// Next Difference picked with the mouse) and the scroll keys draw no frame
// and no mark; the first Ctrl+N then frames the difference it reached.
TEST(CurrentDifference, ByDefaultAMouseOnlyRunShowsNoFrameUntilCtrlN) {
    start_auto();
    load_auto_fixture();
    const Step mouse_steps[] = {
        {"a click that chooses", [] { click_row(main_widgets().left_text, 26); }, 25, 0, true},
        {"a click that clears", [] { click_row(main_widgets().left_text, 26); }, 25, 0, true},
        {"the wheel", [] { harness::click(main_widgets().right_text, 40, 40, 5); }, 25, 3, true},
        {"Page Down", [] { harness::type_key(main_widgets().left_text, XK_Next); }, 25, -1, true},
        {"Ctrl+Home", [] { harness::type_key(main_widgets().left_text, XK_Home, {XK_Control_L}); },
         25, 0, true},
        {"Next Difference picked with the mouse",
         [] { activate_in(main_widgets().view_menu, ViewItem::next_difference); }, 25, 23, true},
    };
    for (const Step& s : mouse_steps) {
        SCOPED_TRACE(s.what);
        s.act();
        harness::settle();
        if (s.top >= 0) {
            ASSERT_EQ(main_view().position().top_row, s.top);
        }
        EXPECT_EQ(current_difference(), difference_at(s.difference));
        EXPECT_TRUE(current_frame_awaits_keys());
        expect_frame_of(nullptr);
        expect_mark_of(nullptr);
        expect_panes_as_full_redraw();
    }
    ctrl(XK_n);
    harness::settle();
    EXPECT_FALSE(current_frame_awaits_keys());
    EXPECT_EQ(current_difference(), difference_at(58)) << "Next from the one reached with the mouse";
    expect_frame_of(difference_at(58));
    expect_mark_of(difference_at(58));
    expect_panes_as_full_redraw();
}

// The first key that moves or chooses, or a search, brings the frame and
// the mark; the first Ctrl+N and Ctrl+U reach the difference near the top
// that Next would otherwise pass over unseen, and go on from there.
struct FirstKey {
    const char* what;
    std::function<void()> act;
    int difference;   // framed afterwards
    Side chosen;      // the choice it made
};

void first_key(const FirstKey& key) {
    SCOPED_TRACE(key.what);
    start_auto();
    load_auto_fixture();
    ASSERT_TRUE(current_frame_awaits_keys());
    expect_frame_of(nullptr);
    key.act();
    harness::settle();
    EXPECT_FALSE(current_frame_awaits_keys());
    EXPECT_EQ(main_view().position().top_row, 0) << "it is in view already";
    ASSERT_EQ(current_difference(), difference_at(key.difference));
    EXPECT_EQ(difference_at(1)->selected, key.chosen);
    expect_frame_of(difference_at(key.difference));
    expect_mark_of(difference_at(key.difference));
    expect_panes_as_full_redraw();
    ctrl(XK_n);
    harness::settle();
    EXPECT_EQ(current_difference(), difference_at(25)) << "the next Ctrl+N goes on";
    expect_frame_of(difference_at(25));
}

TEST(CurrentDifference, ByDefaultTheFirstCtrlNFramesTheDifferenceNearTheTop) {
    first_key({"Ctrl+N", [] { ctrl(XK_n); }, 1, NEITHER});
}

TEST(CurrentDifference, ByDefaultTheFirstCtrlUFramesTheDifferenceNearTheTop) {
    first_key({"Ctrl+U", [] { ctrl(XK_u); }, 1, NEITHER});
}

TEST(CurrentDifference, ByDefaultTheFirstCtrlLChoosesAndFramesTheCurrentDifference) {
    first_key({"Ctrl+L", [] { ctrl(XK_l); }, 1, LEFT});
}

TEST(CurrentDifference, ByDefaultFindFramesTheDifferenceItFound) {
    first_key({"Find", [] { find_in_view(FindRequest{"left 1", false}, FindDirection::next); }, 1,
               NEITHER});
}

}  // namespace
