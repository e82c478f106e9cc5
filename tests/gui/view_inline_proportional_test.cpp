// Changes within lines with a proportional view font: the marks stand where
// the font's own widths put the changed characters, also scrolled sideways
// by pixels.
#include "view_support.h"

#include "menus.h"
#include "view.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <string>

// Loads a pair whose second lines differ in one word and checks each pixel column of that row in
// both panes, unscrolled and scrolled by 10. The expected edges come from XTextWidth, as no single
// cell width applies here.
TEST(InlineMarksProportional, MarksFollowTheWidthsOfTheFont) {
    view_test::ensure_started({"-xrm", "*font: -adobe-helvetica-medium-r-normal--12-*-75-75-*-*-iso8859-1",
                               "-xrm", "*inlineHighlight: true"});
    ASSERT_FALSE(main_view().font().fixed_width);
    const std::string left = "the brown fox jumps", right = "the green fox jumps";
    harness::load_pair("same\n" + left + "\n", "same\n" + right + "\n");
    const unsigned long change_bg = harness::colour("orange red");
    for (int offset : {0, 10}) {
        main_view().scroll_to_column(offset);
        harness::settle();
        // The edges below subtract offset, so a scroll that stopped short would make them wrong.
        ASSERT_EQ(main_view().position().h_offset, offset);
        for (Side side : {LEFT, RIGHT}) {
            SCOPED_TRACE(std::string(side == LEFT ? "left" : "right") + " at offset " + std::to_string(offset));
            const std::string& text = side == LEFT ? left : right;
            // The changed word is bytes 4 to 9.
            const int begin = XTextWidth(main_view().font().core, text.data(), 4) - offset;
            // "the " is 4 bytes and "the brown" is 9, so the two prefix widths bound the word.
            // Each side measures its own text, since "brown" and "green" need not be equally wide.
            const int end = XTextWidth(main_view().font().core, text.data(), 9) - offset;
            const harness::Picture picture =
                harness::grab(side == LEFT ? main_widgets().left_text : main_widgets().right_text);
            for (int x = 0; x < picture.width; ++x) {
                int marked = 0;
                // Counts change-coloured pixels in row 1 at this x. One is enough inside the mark,
                // because the letters' ink covers part of the background; outside it none may
                // appear.
                for (int y = main_view().line_height(); y < 2 * main_view().line_height(); ++y) marked += picture.at(x, y) == change_bg;
                if (x >= begin && x < end)
                    EXPECT_GT(marked, 0) << "x " << x;
                else
                    EXPECT_EQ(marked, 0) << "x " << x;
            }
        }
    }
}
