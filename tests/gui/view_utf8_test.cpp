// UTF-8 text in the core font (-u8): ASCII rows as without it, every
// character in its columns, scrolling by columns.
#include "utf8_support.h"

#include "pane_font.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

using harness::Picture;

namespace {

void start() { view_test::ensure_started({"-u8"}); }

// A row of a pane as the default font draws a text byte for byte over the
// background of a kind.
Picture reference_row(const char* text, const char* background) {
    Display* display = XtDisplay(toplevel);
    Widget pane = main_widgets().left_text;
    const int width = harness::width_of(pane);
    Pixmap pixmap = XCreatePixmap(display, XtWindow(pane), width, main_view().line_height(),
                                  DefaultDepthOfScreen(XtScreen(pane)));
    XFontStruct* font = XLoadQueryFont(display, "7x13bold");
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetFont(display, gc, font->fid);
    XSetForeground(display, gc, harness::colour(background));
    XFillRectangle(display, pixmap, gc, 0, 0, width, main_view().line_height());
    XSetForeground(display, gc, harness::colour("black"));
    XDrawString(display, pixmap, gc, 0, main_view().line_height() - font->descent, text,
                static_cast<int>(std::strlen(text)));
    Picture picture = harness::grab_drawable(pixmap, width, main_view().line_height());
    XFreeGC(display, gc);
    XFreeFont(display, font);
    XFreePixmap(display, pixmap);
    return picture;
}

TEST(Utf8View, AsciiRowsLookAsWithoutUtf8) {
    start();
    utf8_test::load_aligned_pair();
    // 7x13bold's cells: the ISO 10646 variant has the same.
    EXPECT_EQ(main_view().line_height(), 13);
    EXPECT_EQ(main_view().font().char_width, 7);
    EXPECT_TRUE(main_view().font().fixed_width);
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text})
        EXPECT_EQ(view_test::first_difference(utf8_test::row_part(pane, 0, 0),
                                              reference_row(utf8_test::ascii_row, "grey")),
                  "");
}

TEST(Utf8View, EveryCharacterTakesItsColumnsAndBothPanesStayAligned) {
    start();
    utf8_test::load_aligned_pair();
    utf8_test::expect_rows_aligned("at the start");
    // A character the font lacks shows its default glyph: the wide
    // character's two columns are not empty.
    EXPECT_TRUE(utf8_test::has_ink(utf8_test::row_part(main_widgets().left_text, 1, 0)));
    // The horizontal bar counts columns: the widest row's 42, not its 63 bytes.
    utf8_test::expect_aligned_when_scrolled_sideways();
    utf8_test::NarrowWindow narrow;
    // End shows the widest row's last column at the pane's right edge.
    view_test::scroll(main_widgets().left_text, "EndLine", XK_End);
    harness::settle();
    const int columns = harness::width_of(main_widgets().left_text) / main_view().font().char_width;
    EXPECT_EQ(main_view().position().h_offset, std::max(0, utf8_test::widest_columns - columns));
}

TEST(Utf8View, ScrollingDrawsWhatAFullRedrawDraws) {
    start();
    utf8_test::load_tall_pair();
    utf8_test::NarrowWindow narrow;
    utf8_test::scroll_and_compare(17, 60);
    utf8_test::step_rows_and_compare(12);
}

TEST(Utf8View, ARowOfManyZeroWidthCharactersIsDrawnInFewRequests) {
    start();
    utf8_test::expect_zero_width_run_drawn_in_few_requests();
}

TEST(Utf8View, TheIso10646VariantOfAFontName) {
    const struct {
        const char* name;
        std::optional<std::string> variant;
    } cases[] = {
        {"-misc-fixed-bold-r-normal--13-120-75-75-c-70-iso8859-1",
         "-misc-fixed-bold-r-normal--13-120-75-75-c-70-iso10646-1"},
        {"-Adobe-Helvetica-Medium-R-Normal--12-120-75-75-P-67-ISO8859-15",
         "-Adobe-Helvetica-Medium-R-Normal--12-120-75-75-P-67-iso10646-1"},
        {"-misc-fixed-medium-r-normal-ja-13-120-75-75-c-120-iso10646-1",
         "-misc-fixed-medium-r-normal-ja-13-120-75-75-c-120-iso10646-1"},
        {"7x13bold", std::nullopt},
        {"-misc-fixed-bold-r-normal--13-120-75-75-c-70", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(unicode_font_name(c.name), c.variant) << c.name;
}

}  // namespace
