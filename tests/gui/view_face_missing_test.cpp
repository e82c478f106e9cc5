// A face fontconfig does not have: a warning, and the panes in the core font
// as without a face.
#include "harness.h"
#include "view.h"
#include "startup.h"

#include <string>

namespace {

TEST(FaceMissing, AWarningAndTheCoreFont) {
    const std::string left = harness::write_file("face_left.txt", "same\nleft\n");
    const std::string right = harness::write_file("face_right.txt", "same\nright\n");
    const std::string errors = harness::stderr_of([&] {
        harness::start_parlox({"-fa", "No Such Face Anywhere", "-fs", "big", left, right});
    });
    EXPECT_EQ(errors,
              "Xt Warning: Illegal value specified for \"faceSize\" resource\n"
              "Xt Warning: Cannot open face \"No Such Face Anywhere\"; using the core font\n");
    // 7x13bold's cells.
    EXPECT_EQ(main_view().line_height(), 13);
    EXPECT_EQ(main_view().font().char_width, 7);
    EXPECT_TRUE(main_view().font().fixed_width);
    main_view().redraw_pane(main_widgets().right_text);
    harness::settle();
    EXPECT_EQ(harness::pixel_at(main_widgets().right_text, 2, main_view().line_height() + main_view().line_height() / 2),
              harness::colour("yellow"));
    // The changed row's text is drawn in the core font: ink on the yellow.
    bool ink = false;
    for (int x = 0; x < 5 * main_view().font().char_width && !ink; ++x)
        for (int y = main_view().line_height(); y < 2 * main_view().line_height() && !ink; ++y)
            ink = harness::pixel_at(main_widgets().right_text, x, y) == harness::colour("black");
    EXPECT_TRUE(ink);
}

}  // namespace
