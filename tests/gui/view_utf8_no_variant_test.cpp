// -u8 with a core font that has no ISO 10646 variant: a warning, the font
// kept, its own characters drawn and the others as its default character.
#include "harness.h"
#include "view.h"
#include "startup.h"

#include <string>

namespace {

TEST(Utf8NoVariant, TheFontIsKeptWithAWarning) {
    const char* const font = "-sony-fixed-medium-r-normal--16-120-100-100-c-80-iso8859-1";
    const std::string errors = harness::stderr_of(
        [&] { harness::start_parlox({"-u8", "-xrm", std::string("*font: ") + font}); });
    EXPECT_EQ(errors, "Xt Warning: Font \"-Sony-Fixed-Medium-R-Normal--16-120-100-100-C-80-ISO8859-1\" "
                      "has no ISO 10646 variant; characters beyond its own show as its default "
                      "character\n");
    // The Sony font's cells.
    EXPECT_EQ(main_view().line_height(), 16);
    EXPECT_EQ(main_view().font().char_width, 8);
    // Latin-1 comes from the font itself, as its byte for byte drawing
    // shows it; a Greek letter and a character beyond two bytes take their
    // columns as the default character, and the text after them stays in place.
    harness::load_pair("Gr\xC3\xBC\xC3\x9F" "e \xCE\xB1 \xF0\x9F\x98\x80 end\n", "same\n");
    Display* display = XtDisplay(toplevel);
    Widget pane = main_widgets().left_text;
    const int width = harness::width_of(pane);
    Pixmap pixmap = XCreatePixmap(display, XtWindow(pane), width, main_view().line_height(),
                                  DefaultDepthOfScreen(XtScreen(pane)));
    XFontStruct* eight_bit = XLoadQueryFont(display, font);
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetFont(display, gc, eight_bit->fid);
    XSetForeground(display, gc, harness::colour("yellow"));
    XFillRectangle(display, pixmap, gc, 0, 0, width, main_view().line_height());
    XSetForeground(display, gc, harness::colour("black"));
    XDrawString(display, pixmap, gc, 0, main_view().line_height() - eight_bit->descent, "Gr\xFC\xDF" "e", 5);
    XDrawString(display, pixmap, gc, 11 * main_view().font().char_width, main_view().line_height() - eight_bit->descent, "end", 3);
    const harness::Picture reference = harness::grab_drawable(pixmap, width, main_view().line_height());
    const harness::Picture shown = harness::grab(pane);
    for (int column : {0, 1, 2, 3, 4, 11, 12, 13})
        for (int x = column * main_view().font().char_width; x < (column + 1) * main_view().font().char_width; ++x)
            for (int y = 0; y < main_view().line_height(); ++y)
                ASSERT_EQ(shown.at(x, y), reference.at(x, y)) << "column " << column << " at " << x << "," << y;
    XFreeGC(display, gc);
    XFreeFont(display, eight_bit);
    XFreePixmap(display, pixmap);
}

}  // namespace
