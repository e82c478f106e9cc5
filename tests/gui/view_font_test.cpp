// A font the X server lacks: a warning, the default font, and a window that
// works as usual.
#include "harness.h"
#include "view.h"
#include "startup.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {


// Filled by capture_warning once the second test has installed it as the warning handler. That
// test clears the list before each load it checks, so every comparison sees the messages of one
// call, in order.
std::vector<std::string> warnings;
void capture_warning(String message) { warnings.push_back(message); }

// Started once for the whole program, with a font name no server has.
void start_with_missing_font(std::string* errors = nullptr) {
    // These statics make the start happen on the first call and keep what it wrote to stderr, so
    // the first test gets the startup messages even if another test started the program.
    static bool started = false;
    static std::string start_errors;
    if (!started) {
        started = true;
        std::string left = harness::write_file("font_left.txt", "same\nleft\n");
        std::string right = harness::write_file("font_right.txt", "same\nright\n");
        start_errors = harness::stderr_of([&] {
            harness::start_parlox({"-xrm", "Parlox.font: no-such-font", left, right});
        });
    }
    if (errors) *errors = start_errors;
}

TEST(ViewFont, AMissingFontIsWarnedAboutAndTheDefaultFontServes) {
    std::string errors;
    start_with_missing_font(&errors);
    // The whole of stderr is compared, so any further output during the start fails the test too.
    // The "Xt Warning: " prefix comes from Xt's default handler.
    EXPECT_EQ(errors,
              "Xt Warning: Cannot load font \"no-such-font\"; using \"7x13bold\" instead\n");
    // 7x13bold's cells.
    EXPECT_EQ(main_view().line_height(), 13);
    EXPECT_EQ(main_view().font().char_width, 7);
    EXPECT_TRUE(main_view().font().fixed_width);
    ASSERT_TRUE(XtIsRealized(main_widgets().right_text));
    // The panes draw: the changed row shows the difference colour.
    main_view().redraw_pane(main_widgets().right_text);
    harness::settle();
    // The files differ in their second line, so row 1 is looked at: with 13-pixel rows, y is 13 +
    // 6 = 19, the middle of that row.
    EXPECT_EQ(harness::pixel_at(main_widgets().right_text, 2, main_view().line_height() + main_view().line_height() / 2),
              harness::colour("yellow"));
}

TEST(ViewFont, EachMissingFontFallsBackToTheNextUpToFixed) {
    start_with_missing_font();
    // Installed only after the start, whose warning has to reach stderr through the default
    // handler. This handler receives the bare message, without the prefix.
    XtAppSetWarningHandler(app_context, capture_warning);
    Display* display = XtDisplay(toplevel);
    XFontStruct* fixed = XLoadQueryFont(display, "fixed");
    ASSERT_NE(fixed, nullptr);

    warnings.clear();
    // Three names fail but two warnings are expected: the repeated name is reported once, with the
    // next different name as its replacement.
    XFontStruct* font =
        load_font_or_fallback(toplevel, {"no-such-font", "no-such-font", "nor-this-one", "fixed"});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->ascent, fixed->ascent);
    EXPECT_EQ(font->descent, fixed->descent);
    EXPECT_EQ(font->max_bounds.width, fixed->max_bounds.width);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Cannot load font \"no-such-font\"; using \"nor-this-one\" instead",
                            "Cannot load font \"nor-this-one\"; using \"fixed\" instead"}));

    warnings.clear();
    // When no name in the list loads, the result is null and the last warning names no
    // replacement.
    EXPECT_EQ(load_font_or_fallback(toplevel, {"", "no-such-font"}), nullptr);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Cannot load font \"\"; using \"no-such-font\" instead",
                            "Cannot load font \"no-such-font\""}));
    XFreeFont(display, font);
    XFreeFont(display, fixed);
}

}  // namespace
