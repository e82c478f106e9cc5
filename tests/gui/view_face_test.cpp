// The panes in an Xft face (-fa, -fs) with UTF-8 text: the face's metrics,
// rows in the colours of their kinds, characters in their columns, and
// copy-scrolling that draws what a full redraw draws.
#include "utf8_support.h"
#include "startup.h"
#include "view.h"

#include <X11/Xft/Xft.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>


namespace {

const char* const face_name = "DejaVu Sans Mono";
const char* const face_size = "10";

void start() {
    view_test::ensure_started({"-u8", "-fa", face_name, "-fs", face_size, "-xrm",
                               "*diffForeground: red", "-xrm", "*sameForeground: blue"});
}

XftFont* test_face() {
    static XftFont* face = XftFontOpenName(
        XtDisplay(toplevel), DefaultScreen(XtDisplay(toplevel)),
        (std::string(face_name) + ":size=" + face_size).c_str());
    return face;
}

// A row of a pane as Xft draws an ASCII text in the face, in a colour over
// the background of a kind.
harness::Picture reference_row(const char* text, const char* foreground, const char* background) {
    Display* display = XtDisplay(toplevel);
    Widget pane = main_widgets().left_text;
    const int width = harness::width_of(pane);
    Pixmap pixmap = XCreatePixmap(display, XtWindow(pane), width, main_view().line_height(),
                                  DefaultDepthOfScreen(XtScreen(pane)));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, harness::colour(background));
    XFillRectangle(display, pixmap, gc, 0, 0, width, main_view().line_height());
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    XftDraw* draw = XftDrawCreate(display, pixmap, visual, colormap);
    XftColor colour;
    XftColorAllocName(display, visual, colormap, foreground, &colour);
    XftDrawString8(draw, &colour, test_face(), 0, main_view().line_height() - test_face()->descent,
                   reinterpret_cast<const FcChar8*>(text), static_cast<int>(std::strlen(text)));
    XftDrawDestroy(draw);
    harness::Picture picture = harness::grab_drawable(pixmap, width, main_view().line_height());
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    return picture;
}

TEST(FaceView, GeometryFollowsTheFace) {
    start();
    utf8_test::load_aligned_pair();
    ASSERT_NE(test_face(), nullptr);
    EXPECT_EQ(main_view().line_height(), test_face()->ascent + test_face()->descent);
    EXPECT_EQ(main_view().font().descent, test_face()->descent);
    XGlyphInfo m{};
    XftTextExtents8(XtDisplay(toplevel), test_face(), reinterpret_cast<const FcChar8*>("M"), 1, &m);
    EXPECT_EQ(main_view().font().char_width, m.xOff);
    EXPECT_TRUE(main_view().font().fixed_width);
    EXPECT_NE(main_view().line_height(), 13) << "not the core font's rows";
    // The vertical bar's page is the pane's whole rows in the face.
    const int rows = harness::height_of(main_widgets().left_text) / main_view().line_height();
    EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNsliderSize),
              std::min(rows, harness::int_resource(main_widgets().sb, XmNmaximum)));
}

TEST(FaceView, RowsAreDrawnInTheFaceInTheirKindsColours) {
    start();
    utf8_test::load_aligned_pair();
    // Row 0 is the same on both sides; rows 1.. are a change.
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text})
        EXPECT_EQ(view_test::first_difference(utf8_test::row_part(pane, 0, 0),
                                              reference_row(utf8_test::ascii_row, "blue", "grey")),
                  "");
    EXPECT_EQ(view_test::first_difference(utf8_test::row_part(main_widgets().right_text, 2, 0),
                                          reference_row("ZZZZ tail", "red", "yellow")),
              "");
}

// The face has no U+1F600; fontconfig's fallback (DejaVu Sans here) does,
// so the pane shows that glyph, not the face's missing-glyph box.
TEST(FaceView, ACharacterTheFaceLacksComesFromAFallbackFace) {
    start();
    utf8_test::load_aligned_pair();
    Display* display = XtDisplay(toplevel);
    const FcChar32 smile = 0x1F600;
    ASSERT_FALSE(XftCharExists(display, test_face(), smile));
    int row = 0;
    while (std::strcmp(utf8_test::aligned_rows[row].left, "\xF0\x9F\x98\x80 tail") != 0) ++row;
    harness::Picture shown = utf8_test::row_part(main_widgets().left_text, 1 + row, 0);
    harness::Picture box = reference_row("", "red", "yellow");
    Pixmap pixmap = XCreatePixmap(display, XtWindow(main_widgets().left_text), box.width,
                                  main_view().line_height(), DefaultDepthOfScreen(XtScreen(toplevel)));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, harness::colour("yellow"));
    XFillRectangle(display, pixmap, gc, 0, 0, box.width, main_view().line_height());
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    XftDraw* draw = XftDrawCreate(display, pixmap, visual, colormap);
    XftColor red;
    XftColorAllocName(display, visual, colormap, "red", &red);
    XftDrawString32(draw, &red, test_face(), 0, main_view().line_height() - test_face()->descent, &smile, 1);
    XftDrawDestroy(draw);
    box = harness::grab_drawable(pixmap, box.width, main_view().line_height());
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    // Only the character's two columns.
    bool ink = false, other_than_box = false;
    for (int y = 0; y < main_view().line_height(); ++y)
        for (int x = 0; x < 2 * main_view().font().char_width; ++x) {
            ink = ink || shown.at(x, y) != harness::colour("yellow");
            other_than_box = other_than_box || shown.at(x, y) != box.at(x, y);
        }
    EXPECT_TRUE(ink);
    EXPECT_TRUE(other_than_box);
}

// A wide character sits centred in its two columns, however wide its glyph
// (here from a fallback face, narrower than two columns of the face).
TEST(FaceView, AWideCharacterSitsCentredInItsTwoColumns) {
    start();
    // Two fullwidth letters, then a narrow one.
    harness::load_pair("\xEF\xBC\xA1\xEF\xBC\xA2x\n", "y\n");
    const harness::Picture row = utf8_test::row_part(main_widgets().left_text, 0, 0);
    const unsigned long background = row.at(row.width - 1, row.height / 2);
    const int cell = main_view().font().char_width;
    for (int wide = 0; wide < 2; ++wide) {
        SCOPED_TRACE("wide character " + std::to_string(wide));
        const int from = 2 * cell * wide, to = from + 2 * cell;
        int left = to, right = from - 1;
        for (int y = 0; y < row.height; ++y)
            for (int x = from; x < to; ++x)
                if (row.at(x, y) != background) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_LE(left, right) << "the glyph is drawn in its columns";
        const int before = left - from, after = to - 1 - right;
        EXPECT_GT(before + after, 2) << "the glyph is narrower than its columns";
        EXPECT_LE(std::abs(before - after), 2) << before << " pixels before its ink, " << after << " after";
    }
}

TEST(FaceView, EveryCharacterTakesItsColumnsAndBothPanesStayAligned) {
    start();
    utf8_test::load_aligned_pair();
    utf8_test::expect_rows_aligned("at the start");
    utf8_test::expect_aligned_when_scrolled_sideways();
}

TEST(FaceView, ARowOfManyZeroWidthCharactersIsDrawnInFewRequests) {
    start();
    utf8_test::expect_zero_width_run_drawn_in_few_requests();
}

TEST(FaceView, ScrollingDrawsWhatAFullRedrawDraws) {
    start();
    utf8_test::load_tall_pair();
    utf8_test::NarrowWindow narrow;
    utf8_test::scroll_and_compare(29, 60);
    utf8_test::step_rows_and_compare(12);
}

}  // namespace
