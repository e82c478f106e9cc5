// Choosing sides: clicks through the server on both panes, the colours of the
// band and of the strip, equal lines and the space below the rows, a scrolled
// view, and the Select menu's operations with all_chosen.
#include "overview_support.h"
#include "current_difference.h"
#include "menus.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using harness::Picture;
using namespace overview_test;

namespace {

// Block numbers of the main fixture.
enum {
    // Each value is the position of its stretch in the list SetUp passes to load_stretches, so the
    // two must change together. The rows are running sums: 3 + 2 + 2 + 3 + 2 + 2 puts same_long at
    // row 14.
    same_top,        // rows 0-2
    change_block,    // rows 3-4: two left lines into one right line
    same_a,          // rows 5-6
    left_insert,     // rows 7-9
    same_b,          // rows 10-11
    right_insert,    // rows 12-13
    same_long,       // rows 14 .. the last fully visible row
    partial_change,  // the row cut by the pane's bottom edge
    same_end,
};

// The program starts once for the suite, but every test gets a freshly loaded comparison, so
// choices made by one test do not reach the next.
class Choose : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness::start_parlox({}); }
    void SetUp() override {
        const int height = harness::height_of(main_widgets().left_text);
        // Integer division counts only whole rows; the remainder is the height of the cut row.
        visible_rows = height / main_view().line_height();
        // Three pixels are enough for a click at height - 2 to land inside the cut row, one pixel
        // below its top edge.
        ASSERT_GE(height % main_view().line_height(), 3) << "the last row must be partly visible";
        // Keeps same_long at seven rows or more, so that its first and last rows are distinct and
        // every earlier block is fully on screen.
        ASSERT_GT(visible_rows, 20);
        load_stretches({same(3), change(2, 1), same(2), left_only(3), same(2), right_only(2),
                        same(visible_rows - 14), change(1, 1), same(10)});
        // The stretches before partial_change add up to 14 + (visible_rows - 14) rows, which makes
        // it start exactly at the first row that does not fit. The tests that click by row number
        // also need the view to start at row 0.
        ASSERT_EQ(block(partial_change)->firstrow, visible_rows);
        ASSERT_EQ(main_view().position().top_row, 0);
    }
    int visible_rows = 0;
};

// The row is counted from the top of the pane. A row of the comparison can be passed directly only
// while the top row is 0.
int row_middle(int row) { return row * main_view().line_height() + main_view().line_height() / 2; }

// The background of a pane's row, right of any text.
unsigned long row_colour(Widget pane, int row) {
    // Turns a comparison row into a screen row: with row 4 at the top, row 4 is read at screen row
    // 0. The row's middle must lie inside the pane.
    return harness::pixel_at(pane, harness::width_of(pane) - 3, row_middle(row - main_view().position().top_row));
}

// Gives the colour of a side that is not chosen; expect_block_shown puts the select colour in its
// place for the chosen side.
unsigned long kind_colour(BlockKind kind) {
    switch (kind) {
    case DIFF: return harness::colour("yellow");
    case SAME: return harness::colour("grey");
    case INSERT: return harness::colour("orange");
    case BLANK: return harness::colour("grey66");
    }
    return 0;
}

unsigned long select_colour() { return harness::colour("light slate blue"); }

// The middle pixel row of a chunk's segment in its side bar's picture.
unsigned long segment_colour(Widget bar, const Chunk& chunk, int file_lines) {
    // The middle line is firstline + nlines / 2; doubling both parts of the fraction avoids
    // rounding that half away. In a picture 400 pixels high, one line at index 10 of 100 gives 400
    // * 21 / 200 = 42. file_lines must not be zero, and the wide type keeps the product from
    // overflowing.
    const Picture picture = background_of(bar);
    const long long row =
        static_cast<long long>(picture.height) * (2LL * chunk.firstline + chunk.nlines) /
        (2LL * file_lines);
    return picture.at(picture.width / 2, static_cast<int>(row));
}

// Both panes and the strip show the Block's choice.
void expect_block_shown(int n) {
    const Block* b = block(n);
    // Only the chosen side takes the select colour; the other side keeps the colour of its kind,
    // and with NEITHER both do.
    const unsigned long left = b->selected == LEFT ? select_colour() : kind_colour(b->left.kind);
    const unsigned long right =
        b->selected == RIGHT ? select_colour() : kind_colour(b->right.kind);
    for (int row = b->firstrow; row < b->firstrow + b->nrows; ++row) {
        // Rows scrolled off the top are skipped, but rows below the pane are not, so callers must
        // pass a block whose rows end within the view.
        if (row < main_view().position().top_row) continue;
        EXPECT_EQ(row_colour(main_widgets().left_text, row), left) << "left pane, row " << row;
        EXPECT_EQ(row_colour(main_widgets().right_text, row), right) << "right pane, row " << row;
    }
    // A side without lines has no segment in its bar to sample, as with the left side of
    // right_insert.
    if (b->left.nlines > 0) {
        EXPECT_EQ(segment_colour(main_widgets().sbl, b->left, session().diff->llines), left) << "left bar";
    }
    if (b->right.nlines > 0) {
        EXPECT_EQ(segment_colour(main_widgets().sbr, b->right, session().diff->rlines), right) << "right bar";
    }
}

// What the band repaint left on the screen equals a repaint from scratch.
void expect_panes_as_full_redraw() {
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
        // The picture must be taken before redraw_pane, which would paint over any stale pixels
        // the partial repaint left behind.
        const Picture shown = harness::grab(pane);
        main_view().redraw_pane(pane);
        harness::settle();
        EXPECT_EQ(shown, harness::grab(pane)) << (pane == main_widgets().left_text ? "left" : "right");
    }
}

// One click and the choice its block must have afterwards. The expected side depends on the clicks
// before it, so the order in a list matters.
struct Click {
    const Widget* pane;
    Side expected;
};

TEST_F(Choose, ClicksCycleTheChoiceOfAChangeAndShowItAtOnce) {
    struct BlockCase {
        const char* what;
        int block;
        // Clicking the side already chosen clears the choice, and clicking the other side switches
        // it directly. Every list ends in NEITHER because it is replayed for each row of the block
        // and must start unchosen again.
        std::vector<Click> clicks;
    };
    const BlockCase cases[] = {
        {"a change, every transition", change_block,
         {{&main_widgets().left_text, LEFT},
          {&main_widgets().left_text, NEITHER},
          {&main_widgets().right_text, RIGHT},
          {&main_widgets().left_text, LEFT},
          {&main_widgets().right_text, RIGHT},
          {&main_widgets().right_text, NEITHER}}},
        {"lines only on the left, chosen on the filler side", left_insert,
         {{&main_widgets().right_text, RIGHT}, {&main_widgets().left_text, LEFT}, {&main_widgets().left_text, NEITHER}}},
        {"lines only on the right", right_insert,
         {{&main_widgets().left_text, LEFT}, {&main_widgets().right_text, RIGHT}, {&main_widgets().right_text, NEITHER}}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Block* b = block(c.block);
        for (int row = b->firstrow; row < b->firstrow + b->nrows; ++row) {
            for (const Click& click : c.clicks) {
                SCOPED_TRACE("clicked row " + std::to_string(row));
                // Starting from the current choices and altering one entry makes the comparison
                // also fail when a click disturbs another block.
                std::vector<Side> expected = choices();
                expected[c.block] = click.expected;
                harness::click(*click.pane, 30, row_middle(row));
                ASSERT_EQ(choices(), expected);
                expect_block_shown(c.block);
            }
        }
        expect_panes_as_full_redraw();
    }
}

TEST_F(Choose, EqualLinesAndTheSpaceBelowTheRowsCannotBeChosen) {
    const std::vector<Side> before = choices();
    const Picture left_before = harness::grab(main_widgets().left_text);
    const Picture right_before = harness::grab(main_widgets().right_text);
    // These rows touch the edges of the equal stretches: 0 and 2 bound same_top, 5 starts same_a,
    // 11 ends same_b, and 14 and visible_rows - 1 bound same_long.
    for (int row : {0, 2, 5, 11, 14, visible_rows - 1}) {
        SCOPED_TRACE("row " + std::to_string(row));
        harness::click(main_widgets().left_text, 30, row_middle(row));
        harness::click(main_widgets().right_text, 30, row_middle(row));
        EXPECT_EQ(choices(), before);
    }
    EXPECT_EQ(harness::grab(main_widgets().left_text), left_before);
    EXPECT_EQ(harness::grab(main_widgets().right_text), right_before);

    // A comparison shorter than the pane: clicks under its last row.
    load_stretches({same(2), change(1, 1), same(2)});
    const std::vector<Side> short_before = choices();
    const int height = harness::height_of(main_widgets().left_text);
    // The comparison has 2 + 1 + 2 = 5 rows, numbered 0 to 4, so y = 5 * line_height is the very
    // first pixel below the last one.
    for (int y : {5 * main_view().line_height(), 5 * main_view().line_height() + 1, height / 2, height - 1}) {
        harness::click(main_widgets().left_text, 30, y);
        harness::click(main_widgets().right_text, 30, y);
        EXPECT_EQ(choices(), short_before) << "y " << y;
    }
    harness::click(main_widgets().right_text, 30, row_middle(2));
    EXPECT_EQ(block(1)->selected, RIGHT) << "the change itself can still be chosen";
}

TEST_F(Choose, ThePartlyVisibleLastRowChoosesTheBlockShownThere) {
    const int height = harness::height_of(main_widgets().left_text);
    harness::click(main_widgets().left_text, 30, height - 2);
    EXPECT_EQ(block(partial_change)->selected, LEFT);
    EXPECT_EQ(harness::pixel_at(main_widgets().left_text, harness::width_of(main_widgets().left_text) - 3, height - 2),
              select_colour());
    // This is the topmost pixel of the cut row, just past the last whole row; an off-by-one in the
    // row lookup would hit same_long and leave the choice at LEFT.
    harness::click(main_widgets().right_text, 30, visible_rows * main_view().line_height());
    EXPECT_EQ(block(partial_change)->selected, RIGHT);
    expect_panes_as_full_redraw();
}

TEST_F(Choose, AScrolledViewCountsTheTopBlockFromItsVisibleRow) {
    // The change's second row is at the top: its band is one row high.
    put_top_row(4);
    // The change covers rows 3 and 4, so with row 4 on top the view starts one row into that
    // block.
    ASSERT_EQ(main_view().position().first_block, block(change_block));
    ASSERT_EQ(main_view().position().block_offset, 1);
    struct ScrolledCase {
        // Add the top row 4 to get the comparison row: screen row 3 is row 7, the first of
        // left_insert, and 5 is row 9, its last. Ignoring block_offset would shift every block by
        // one row.
        int screen_row;
        const Widget* pane;
        int block;          // -1: nothing may change
        Side expected;
    };
    const ScrolledCase cases[] = {
        {0, &main_widgets().left_text, change_block, LEFT},
        {1, &main_widgets().left_text, -1, NEITHER},           // equal lines right under it
        {2, &main_widgets().right_text, -1, NEITHER},
        {3, &main_widgets().right_text, left_insert, RIGHT},   // row 7
        {5, &main_widgets().left_text, left_insert, LEFT},     // row 9
        {0, &main_widgets().right_text, change_block, RIGHT},
    };
    for (const ScrolledCase& c : cases) {
        SCOPED_TRACE("screen row " + std::to_string(c.screen_row));
        // Choices carry over from case to case, so the final click on the right pane switches
        // change_block from LEFT to RIGHT.
        std::vector<Side> expected = choices();
        if (c.block >= 0) expected[c.block] = c.expected;
        harness::click(*c.pane, 30, row_middle(c.screen_row));
        ASSERT_EQ(choices(), expected);
        if (c.block >= 0) expect_block_shown(c.block);
    }
    expect_panes_as_full_redraw();
}

TEST_F(Choose, ChoosingAllAndClearingAllCoverEveryDifference) {
    const std::vector<int> differences = {change_block, left_insert, right_insert,
                                          partial_change};
    EXPECT_FALSE(all_chosen());
    for (Side side : {LEFT, RIGHT}) {
        SCOPED_TRACE(side == LEFT ? "left" : "right");
        choose_all(side);
        harness::settle();
        EXPECT_TRUE(all_chosen());
        // block(n) is null past the last block, which ends the loop.
        for (int n = 0; block(n); ++n) {
            // The left kind alone is enough to tell: equal lines are SAME on both sides, while a
            // difference has changed lines, inserted lines or filler on the left.
            const bool is_difference = block(n)->left.kind != SAME;
            EXPECT_EQ(block(n)->selected, is_difference ? side : NEITHER) << "block " << n;
            // partial_change starts at visible_rows and is left out here, since the middle of its
            // row may lie below the pane.
            if (is_difference && block(n)->firstrow < visible_rows) expect_block_shown(n);
        }
        expect_panes_as_full_redraw();
    }
    // Filler opposite inserted lines takes the select colours too.
    choose_all(LEFT);
    harness::settle();
    // right_insert has no lines of its own on the left, so this row is pure filler.
    EXPECT_EQ(row_colour(main_widgets().left_text, block(right_insert)->firstrow), select_colour());

    clear_choices();
    harness::settle();
    EXPECT_FALSE(all_chosen());
    for (int n : differences) {
        EXPECT_EQ(block(n)->selected, NEITHER);
        if (block(n)->firstrow < visible_rows) expect_block_shown(n);
    }
    expect_panes_as_full_redraw();

    // One difference left without a side is enough to refuse.
    for (int n : differences) {
        SCOPED_TRACE("unchosen block " + std::to_string(n));
        choose_all(RIGHT);
        // Sets the field directly, without a click or repaint, since only all_chosen is under
        // test. choose_all at the start of each pass fills in the block emptied by the previous
        // one.
        block(n)->selected = NEITHER;
        EXPECT_FALSE(all_chosen());
    }
    clear_choices();
}

TEST_F(Choose, AComparisonWithoutDifferencesIsAllChosenFromTheStart) {
    load_stretches({same(12)});
    // With no difference to lack a side, the condition holds whatever choose_all or clear_choices
    // does.
    EXPECT_TRUE(all_chosen());
    choose_all(LEFT);
    EXPECT_EQ(block(0)->selected, NEITHER) << "equal lines never take a side";
    EXPECT_TRUE(all_chosen());
    clear_choices();
    EXPECT_TRUE(all_chosen());
}

}  // namespace

// The choices of the differences of the fixture, as a string: L, R or -.
std::string fixture_choices() {
    std::string text;
    // The characters follow this order, so "LR--" means change_block is left, left_insert is
    // right, and the other two are open.
    for (int n : {change_block, left_insert, right_insert, partial_change}) {
        const Side side = block(n)->selected;
        text += side == LEFT ? 'L' : side == RIGHT ? 'R' : '-';
    }
    return text;
}

TEST_F(Choose, UndoAndRedoTakeBackEveryKindOfChoiceFromTheKeysAndTheMenu) {
    Widget pane = main_widgets().left_text;
    // Undo and redo share the z key; only the added Shift tells them apart.
    const auto undo_key = [pane] { harness::type_key(pane, XK_z, {XK_Control_L}); };
    const auto redo_key = [pane] { harness::type_key(pane, XK_z, {XK_Control_L, XK_Shift_L}); };
    // The menu callback receives its item as a number carried in the client data pointer, so no
    // menu has to be opened.
    const auto undo_item = [] { select_menu_cb(nullptr, reinterpret_cast<XtPointer>(static_cast<intptr_t>(SelectItem::undo)), nullptr); };
    const auto redo_item = [] { select_menu_cb(nullptr, reinterpret_cast<XtPointer>(static_cast<intptr_t>(SelectItem::redo)), nullptr); };
    // A click, the Here item from the keyboard, an Everywhere item, clearing.
    harness::click(pane, 5, row_middle(block(change_block)->firstrow));
    harness::settle();
    // The keyboard command acts on the current difference rather than on a clicked row, so that
    // has to be set first.
    set_current_difference(block(left_insert));
    harness::type_key(pane, XK_r, {XK_Control_L});
    harness::settle();
    ASSERT_EQ(fixture_choices(), "LR--");
    // Each of these changes all four differences but must count as one step. The history now reads
    // "----", "L---", "LR--", "RRRR", "----".
    choose_all(RIGHT);
    clear_choices();
    harness::settle();
    ASSERT_EQ(fixture_choices(), "----");

    // Each entry gives the state after its action, continuing from the entry before. The repeated
    // "----" entries check that running past either end of the history changes nothing, and the
    // last undo leaves "RRRR" for the part that follows.
    const struct Step {
        std::function<void()> act;
        const char* after;
    } steps[] = {
        {undo_key, "RRRR"}, {undo_key, "LR--"}, {undo_item, "L---"}, {undo_key, "----"},
        {undo_key, "----"},  // nothing left to take back
        {redo_key, "L---"}, {redo_item, "LR--"}, {redo_key, "RRRR"}, {redo_key, "----"},
        {redo_key, "----"},  // nothing left to do again
        {undo_key, "RRRR"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        steps[i].act();
        harness::settle();
        EXPECT_EQ(fixture_choices(), steps[i].after);
        expect_block_shown(change_block);
        expect_block_shown(left_insert);
    }
    expect_panes_as_full_redraw();

    // A new choice forgets what was taken back; a new comparison forgets all.
    undo_key();
    harness::settle();
    ASSERT_EQ(fixture_choices(), "LR--");
    // A second click on the chosen left side clears it, which is itself a new choice. If the
    // undone step survived it, the redo below would bring back "RRRR".
    harness::click(pane, 5, row_middle(block(change_block)->firstrow));
    harness::settle();
    ASSERT_EQ(fixture_choices(), "-R--");
    redo_key();
    harness::settle();
    EXPECT_EQ(fixture_choices(), "-R--");
    harness::load_pair("a\nb\n", "a\nc\n");
    harness::settle();
    undo_key();
    harness::settle();
    // The first block is the equal line "a", so the next one is the change from "b" to "c", which
    // an undo left over from the old comparison must not touch.
    EXPECT_EQ(session().diff->first->next->selected, NEITHER);
    // The items are found by widget name, so adding or moving entries in the Select menu can
    // require other numbers here.
    EXPECT_EQ(harness::label_of(XtNameToWidget(main_widgets().select_menu, "button_6")), "Undo Choice");
    EXPECT_EQ(harness::label_of(XtNameToWidget(main_widgets().select_menu, "button_7")), "Redo Choice");
}
