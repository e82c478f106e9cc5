// Drawing the panes with the default font and colours: the colours of every
// kind in both panes, text and filler, chosen sides, line numbers, labels.
#include "view_support.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using harness::Picture;

namespace {

// Rows: 0-1 same, 2-3 a change of one left and two right lines, 4 same,
// 5-6 only on the left, 7 same, 8 only on the right, 9 same.
const char* const left_text =
    "same 1\nsame 2\nchanged left\nsame 3\nleft only 1\nleft only 2\nsame 4\nsame 5\n";
// Each text has eight lines; two filler rows on each side bring both panes to ten: rows 3 and 8 on
// the left, rows 5 and 6 on the right.
const char* const right_text =
    "same 1\nsame 2\nchanged right\nchanged right 2\nsame 3\nsame 4\nright only\nsame 5\n";

// What one row looks like in each pane: the background colour by name, and whether ink is expected
// on it. A false flag means filler, which must be one flat colour.
struct RowLook {
    const char* left_colour;
    bool left_text;
    const char* right_colour;
    bool right_text;
};

// Indexed by display row, so the entries must stay in step with the two texts. Filler inside a
// change keeps the yellow of the change (row 3, left), while filler opposite a one-sided line is
// grey66 (rows 5, 6 and 8).
const RowLook rows[] = {
    {"grey", true, "grey", true},       {"grey", true, "grey", true},
    {"yellow", true, "yellow", true},   {"yellow", false, "yellow", true},
    {"grey", true, "grey", true},       {"orange", true, "grey66", false},
    {"orange", true, "grey66", false},  {"grey", true, "grey", true},
    {"grey66", false, "orange", true},  {"grey", true, "grey", true},
};

void show_fixture() {
    view_test::ensure_started();
    harness::load_pair(left_text, right_text);
    // The tests address rows by fixed numbers, so a diff that groups the lines differently has to
    // show up here first.
    ASSERT_EQ(session().diff->nrows, 10);
}

// Counts the pixels of a row band that are neither its background.
int ink_in_row(const Picture& picture, int row, unsigned long background) {
    int ink = 0;
    // A row owns the pixels from row * height up to, but not including, the next row's start: with
    // a height of 13, row 2 is y 26 to 38. This holds while the pane is at its top position, as
    // after a load.
    for (int y = row * main_view().line_height(); y < (row + 1) * main_view().line_height(); ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y) != background) ++ink;
    return ink;
}

// Samples one pixel at mid-height, three from the right edge. The row's text must end before that
// point, which is why the fixture's lines are short; otherwise the sample could hit a glyph.
unsigned long row_background(const Picture& picture, int row) {
    return picture.at(picture.width - 3, row * main_view().line_height() + main_view().line_height() / 2);
}

void expect_row(const Picture& picture, int row, const char* colour, bool text,
                const char* pane) {
    SCOPED_TRACE(std::string(pane) + " pane, row " + std::to_string(row));
    unsigned long background = harness::colour(colour);
    EXPECT_EQ(row_background(picture, row), background) << colour;
    // Ink is counted against the colour the row should have, not the one sampled, so a filler row
    // passes when its whole band, edge to edge, is that one colour.
    int ink = ink_in_row(picture, row, background);
    if (text) {
        EXPECT_GT(ink, 0);
    } else {
        EXPECT_EQ(ink, 0);
    }
}

// Finds the block by walking the list from the first one, taking each block as the half-open range
// from firstrow to firstrow + nrows. Row 3 lies in the change that starts at 2 with two rows, as 3
// < 4. A row past the last block gives null.
Block* block_holding_row(int row) {
    for (Block* b = session().diff->first; b; b = b->next)
        if (row >= b->firstrow && row < b->firstrow + b->nrows) return b;
    return nullptr;
}

}  // namespace

TEST(Draw, EveryKindInItsColoursInBothPanes) {
    show_fixture();
    Picture left = harness::grab(main_widgets().left_text);
    Picture right = harness::grab(main_widgets().right_text);
    for (int row = 0; row < 10; ++row) {
        expect_row(left, row, rows[row].left_colour, rows[row].left_text, "left");
        expect_row(right, row, rows[row].right_colour, rows[row].right_text, "right");
    }
    // Below the last row: the pane's own background.
    Pixel background = 0;
    // The area under row 9 belongs to no block, so the expected colour is read from the widget.
    // The left pane's value serves for both pictures, sampled down the middle column at every
    // seventh pixel.
    XtVaGetValues(main_widgets().left_text, XmNbackground, &background, nullptr);
    for (const Picture* picture : {&left, &right})
        for (int y = 10 * main_view().line_height(); y < picture->height; y += 7)
            ASSERT_EQ(picture->at(picture->width / 2, y), background) << y;
}

TEST(Draw, TheRightPaneDrawsEqualLinesFromTheLeftChunk) {
    show_fixture();
    Block* same = session().diff->first;
    ASSERT_EQ(same->right.kind, SAME);
    // The right side of an equal block holds no text of its own, so whatever its pane shows there
    // has to come from the left side. The pixel comparison below relies on this.
    ASSERT_FALSE(same->right.has_text());
    Picture left = harness::grab(main_widgets().left_text);
    Picture right = harness::grab(main_widgets().right_text);
    // The panes may differ in width, so the comparison covers the columns both have.
    int width = std::min(left.width, right.width);
    // These are the fixture's equal rows; the others differ in text or colour between the panes.
    for (int row : {0, 1, 4, 7, 9})
        for (int y = row * main_view().line_height(); y < (row + 1) * main_view().line_height(); ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(left.at(x, y), right.at(x, y)) << "row " << row << " at " << x;
}

TEST(Draw, AChosenSideIsDrawnInTheSelectColours) {
    show_fixture();
    // The row picks the block to choose a side in, and the two colours are then expected over all
    // rows of that block.
    struct Case {
        int row;
        Side side;
        const char* left_colour;
        const char* right_colour;
    } cases[] = {
        {2, LEFT, "light slate blue", "yellow"},
        {2, RIGHT, "yellow", "light slate blue"},
        {5, RIGHT, "orange", "light slate blue"},   // the empty side of an insertion
        {8, LEFT, "light slate blue", "orange"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Block* block = block_holding_row(c.row);
        // The side is set directly in the block, which draws nothing by itself, so both panes are
        // redrawn before they are grabbed.
        block->selected = c.side;
        main_view().redraw_pane(main_widgets().left_text);
        main_view().redraw_pane(main_widgets().right_text);
        harness::settle();
        Picture left = harness::grab(main_widgets().left_text);
        Picture right = harness::grab(main_widgets().right_text);
        // A choice colours the whole block: row 2 stands for rows 2-3, row 5 for rows 5-6, and row
        // 8 for itself.
        for (int row = block->firstrow; row < block->firstrow + block->nrows; ++row) {
            EXPECT_EQ(row_background(left, row), harness::colour(c.left_colour)) << row;
            EXPECT_EQ(row_background(right, row), harness::colour(c.right_colour)) << row;
        }
        // The rows around it keep their own colours.
        EXPECT_EQ(row_background(left, block->firstrow - 1), harness::colour("grey"));
        // Undone before the next case, so that one block at a time has a chosen side.
        block->selected = NEITHER;
    }
    // The panes still show the last choice until they are redrawn; after that, row 2 must be back
    // in yellow with its text.
    main_view().redraw_pane(main_widgets().left_text);
    main_view().redraw_pane(main_widgets().right_text);
    harness::settle();
    expect_row(harness::grab(main_widgets().left_text), 2, "yellow", true, "left");
}

TEST(Draw, RedrawingABandRepaintsOnlyThatBand) {
    show_fixture();
    Picture before = harness::grab(main_widgets().left_text);
    // Paint the pane over, then repaint rows 2-3 only.
    XFillRectangle(XtDisplay(main_widgets().left_text), XtWindow(main_widgets().left_text), main_view().font().fill_gc[SELECT], 0, 0,
                   harness::width_of(main_widgets().left_text), harness::height_of(main_widgets().left_text));
    // Takes a pixel offset and a pixel height, not row numbers: with a line height of 13, y 26 and
    // height 26 cover rows 2 and 3.
    main_view().redraw_rows(main_widgets().left_text, 2 * main_view().line_height(), 2 * main_view().line_height());
    harness::settle();
    Picture after = harness::grab(main_widgets().left_text);
    // The colour the select fill left on the window. Finding it outside the band shows that the
    // redraw did not spill over, and the earlier picture inside the band shows that it was
    // complete.
    unsigned long painted = harness::colour("light slate blue");
    for (int y = 0; y < after.height; ++y) {
        bool in_band = y >= 2 * main_view().line_height() && y < 4 * main_view().line_height();
        for (int x = 0; x < after.width; x += 5)
            ASSERT_EQ(after.at(x, y), in_band ? before.at(x, y) : painted) << x << "," << y;
    }
    // Repaints the rows that still carry the fill, so the window is left as the view would draw
    // it.
    main_view().redraw_pane(main_widgets().left_text);
}

TEST(Draw, LineNumberFieldsFitTheLongerFile) {
    view_test::ensure_started();
    struct Case {
        int left_lines, right_lines;
        int width;
        const char* first;
    } cases[] = {
        {9, 9, 1, "1"},
        {10, 9, 2, " 1"},
        {9, 10, 2, " 1"},
        {100, 3, 3, "  1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left_lines) + "/" + std::to_string(c.right_lines));
        harness::load_pair(harness::numbered_lines("l", c.left_lines),
                             harness::numbered_lines("r", c.right_lines));
        EXPECT_EQ(main_view().number_width(), c.width);
        for (Widget field : {main_widgets().linenuml, main_widgets().linenumr}) {
            // The columns resource is a short, and XtVaGetValues writes through the pointer by the
            // resource's size, so the variable must have that type.
            short columns = 0;
            XtVaGetValues(field, XmNcolumns, &columns, nullptr);
            EXPECT_EQ(columns, c.width);
            // Motif returns an allocated copy, which the caller has to release with XtFree.
            char* text = XmTextFieldGetString(field);
            EXPECT_STREQ(text, c.first);
            XtFree(text);
        }
    }
    // Scrolled down: each field shows its own file's top line.
    harness::load_pair(harness::numbered_lines("same", 30) + harness::numbered_lines("l", 60),
                         harness::numbered_lines("new", 3) + harness::numbered_lines("same", 30));
    view_test::move_bar(main_widgets().sb, 12);
    harness::settle();
    char* left = XmTextFieldGetString(main_widgets().linenuml);
    char* right = XmTextFieldGetString(main_widgets().linenumr);
    // Row 12: the three new right lines come first, as filler on the left.
    EXPECT_STREQ(left, "10");
    EXPECT_STREQ(right, "13");
    XtFree(left);
    XtFree(right);
}

namespace {

// The width at which the label's text just fits: the string measured in the label's own fonts,
// plus the margin on both sides. The label string comes back as a copy and is freed here.
int needed_width(Widget label) {
    XmRenderTable fonts = nullptr;
    Dimension margin = 0;
    XmString text = nullptr;
    XtVaGetValues(label, XmNrenderTable, &fonts, XmNmarginWidth, &margin, XmNlabelString, &text,
                  nullptr);
    int width = XmStringWidth(fonts, text) + 2 * margin;
    XmStringFree(text);
    return width;
}

// The alignment resource is an unsigned char, so it is read into exactly that type.
unsigned char alignment_of(Widget label) {
    unsigned char alignment = 0;
    XtVaGetValues(label, XmNalignment, &alignment, nullptr);
    return alignment;
}

}  // namespace

TEST(Draw, FileNameLabelsAlignToTheirEndOnlyWhenTooNarrow) {
    show_fixture();
    for (Widget label : {main_widgets().fnamel, main_widgets().fnamer}) {
        int needed = needed_width(label);
        ASSERT_GT(needed, 10);
        // The limit is tested from both sides, and returning to the narrow width shows that the
        // alignment can switch back after being centred. A text that fits exactly is centred.
        for (auto [width, expected] : {std::pair{needed - 1, XmALIGNMENT_END},
                                       std::pair{needed, XmALIGNMENT_CENTER},
                                       std::pair{needed - 1, XmALIGNMENT_END},
                                       std::pair{needed + 40, XmALIGNMENT_CENTER}}) {
            // The handler is called directly with a made-up event, so the width it judges by is
            // the event's, while the label keeps its real size.
            XEvent event{};
            event.xconfigure.type = ConfigureNotify;
            event.xconfigure.width = width;
            file_label_event(label, nullptr, &event, nullptr);
            EXPECT_EQ(alignment_of(label), expected) << width;
        }
    }
    // Through the loader and the window's own configure events.
    std::string long_name(100, 'n');
    harness::load_pair(left_text, right_text, long_name + ".l", "r.txt");
    EXPECT_EQ(alignment_of(main_widgets().fnamel), XmALIGNMENT_END);
    EXPECT_EQ(alignment_of(main_widgets().fnamer), XmALIGNMENT_CENTER);
    Dimension label_width = 0;
    XtVaGetValues(main_widgets().fnamel, XmNwidth, &label_width, nullptr);
    EXPECT_LT(label_width, needed_width(main_widgets().fnamel));
    // Wide enough for the 102-character name; the resize reaches the label through real configure
    // events once the loop has settled.
    XtVaSetValues(toplevel, XmNwidth, 2400, nullptr);
    harness::settle();
    XtVaGetValues(main_widgets().fnamel, XmNwidth, &label_width, nullptr);
    ASSERT_GE(label_width, needed_width(main_widgets().fnamel));
    EXPECT_EQ(alignment_of(main_widgets().fnamel), XmALIGNMENT_CENTER);
}
