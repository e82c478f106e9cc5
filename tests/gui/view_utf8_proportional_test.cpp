// UTF-8 text in a proportional core font: each character where the server's
// own drawing of the whole line puts it, scrolled by pixels, the horizontal
// bar as wide as the longest line's characters, and copy-scrolling that
// draws what a full redraw draws (this font's accented capitals reach above
// their rows).
#include "utf8_support.h"

#include "utf8.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using harness::Picture;

namespace {

// Both names must select the same face at the same size: the program is started with this one,
// while the expected drawing and widths come from the ISO 10646 one below.
const char* const font_name = "-adobe-helvetica-medium-r-normal--12-*-75-75-*-*-iso8859-1";
const char* const unicode_name = "-adobe-helvetica-medium-r-normal--12-120-75-75-p-67-iso10646-1";

// These arguments count only when nothing has started the program earlier in the process, so a
// test checks that the font is proportional before it relies on it.
void start() { view_test::ensure_started({"-u8", "-xrm", std::string("*font: ") + font_name}); }

// The third entry must stay the widest at 53 characters, because the scroll bar check measures
// lines[2]. Literals are split where a hex escape precedes a letter such as e, which would
// otherwise be read as another hex digit.
const std::vector<std::string> lines = {
    "plain ascii, then Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln",
    "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC: \xCE\xBA\xCE\xB1\xCE\xBB\xCE\xB7"
    "\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 \xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5",
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80 and WWWWWWWWWW "
    "mmmmmmmm iiiiiiii \xC3\x85ngstr\xC3\xB6m",
    "short \xC3\xA9",
};

// Turns UTF-8 into the high byte, low byte pairs XDrawString16 takes: CE 95 decodes to U+0395 and
// becomes {0x03, 0x95}. A code above U+FFFF would lose its upper bits, so the texts here stay
// below that.
std::vector<XChar2b> two_byte(const std::string& text) {
    std::vector<XChar2b> codes;
    for (const char* p = text.data(); p < text.data() + text.size();) {
        Utf8Decoded d = utf8_decode(p, text.data() + text.size());
        codes.push_back({static_cast<unsigned char>(d.code >> 8),
                         static_cast<unsigned char>(d.code & 0xFF)});
        p += d.length;
    }
    return codes;
}

// Needs the program started, since it uses the display of toplevel. The result of the first call
// is kept, a null one included, so tests assert it before reference_picture dereferences it.
XFontStruct* unicode_font() {
    static XFontStruct* font = XLoadQueryFont(XtDisplay(toplevel), unicode_name);
    return font;
}

// The pane as the server draws each whole line from x = -h_offset.
Picture reference_picture() {
    Display* display = XtDisplay(toplevel);
    Widget pane = main_widgets().left_text;
    const int width = harness::width_of(pane), height = harness::height_of(pane);
    Pixmap pixmap = XCreatePixmap(display, XtWindow(pane), width, height,
                                  DefaultDepthOfScreen(XtScreen(pane)));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetFont(display, gc, unicode_font()->fid);
    Pixel background = 0;
    XtVaGetValues(pane, XmNbackground, &background, nullptr);
    XSetForeground(display, gc, background);
    XFillRectangle(display, pixmap, gc, 0, 0, width, height);
    XSetForeground(display, gc, harness::colour("grey"));
    // Rows holding text are grey and the rest keeps the pane's background; the minimum stops the
    // grey at the pane's bottom when the lines would reach past it.
    XFillRectangle(display, pixmap, gc, 0, 0, width,
                   std::min<int>(height, static_cast<int>(lines.size()) * main_view().line_height()));
    XSetForeground(display, gc, harness::colour("black"));
    for (size_t r = 0; r < lines.size(); ++r) {
        std::vector<XChar2b> codes = two_byte(lines[r]);
        // The baseline is the row's bottom edge less the descent. One request per line leaves the
        // advances to the server, and at an offset of 37 the line starts at x = -37, its beginning
        // clipped by the pixmap.
        XDrawString16(display, pixmap, gc, -main_view().position().h_offset,
                      static_cast<int>(r + 1) * main_view().line_height() - main_view().font().descent, codes.data(),
                      static_cast<int>(codes.size()));
    }
    Picture picture = harness::grab_drawable(pixmap, width, height);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    return picture;
}

TEST(Utf8Proportional, CharactersStandWhereTheServerPutsThemAndScrollByPixels) {
    start();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    harness::load_pair(text, text);
    ASSERT_NE(unicode_font(), nullptr);
    EXPECT_FALSE(main_view().font().fixed_width);
    Dimension width = 0;
    // The window outlives this test, so its width is saved here and put back at the end.
    XtVaGetValues(toplevel, XmNwidth, &width, nullptr);
    XtVaSetValues(toplevel, XmNwidth, 360, nullptr);
    harness::settle();

    // The widest line in columns is the Cyrillic one; the bar spans its pixels.
    std::vector<XChar2b> widest = two_byte(lines[2]);
    EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNmaximum),
              XTextWidth16(unicode_font(), widest.data(), static_cast<int>(widest.size())));
    // The offsets go both ways, in long and short moves, and need not fall on a character's edge.
    for (int offset : {0, 37, 150, 3, 90}) {
        view_test::move_bar(main_widgets().sbh, offset);
        harness::settle();
        // The reference is drawn at the view's own offset, so a bar move that was ignored would
        // still compare equal; this check catches it.
        ASSERT_EQ(main_view().position().h_offset, offset);
        EXPECT_EQ(view_test::first_difference(harness::grab(main_widgets().left_text),
                                              reference_picture()),
                  "")
            << "scrolled by " << offset << " pixels";
    }
    XtVaSetValues(toplevel, XmNwidth, width, nullptr);
    harness::settle();
}

TEST(Utf8Proportional, ScrollingDrawsWhatAFullRedrawDraws) {
    start();
    utf8_test::load_tall_pair();
    ASSERT_NE(unicode_font(), nullptr);
    // Without glyphs that rise above the font's ascent, no ink would cross into the row above and
    // the scrolling comparison would miss that case.
    EXPECT_GT(unicode_font()->max_bounds.ascent, unicode_font()->ascent);
    utf8_test::NarrowWindow narrow;
    utf8_test::scroll_and_compare(23, 60);
    utf8_test::step_rows_and_compare(12);
}

}  // namespace
