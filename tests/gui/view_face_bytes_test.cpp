// An Xft face without -u8: the panes show what they show in the core font
// (bytes of 128 and above as octal escapes), only in the face.
#include "utf8_support.h"
#include "startup.h"
#include "view.h"

#include <X11/Xft/Xft.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

void start() {
    view_test::ensure_started({"-fa", "DejaVu Sans Mono", "-fs", "11", "-xrm",
                               "*diffForeground: red", "-xrm", "*sameForeground: blue"});
}

TEST(FaceBytes, EscapesAndTextInTheFace) {
    start();
    harness::load_pair("same line\ncaf\xE9 \xCE\xB1 tail\n", "same line\ncaf\\351 \\316\\261 tail\n");
    Display* display = XtDisplay(toplevel);
    XftFont* face = XftFontOpenName(display, DefaultScreen(display), "DejaVu Sans Mono:size=11");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(main_view().line_height(), face->ascent + face->descent);
    // The escapes are the same text as the right side's backslashes and digits.
    const harness::Picture left = utf8_test::row_part(main_widgets().left_text, 1, 0);
    EXPECT_EQ(view_test::first_difference(left, utf8_test::row_part(main_widgets().right_text, 1, 0)), "");
    // Drawn as Xft draws the display text in red over yellow.
    Widget pane = main_widgets().left_text;
    const int width = harness::width_of(pane);
    Pixmap pixmap = XCreatePixmap(display, XtWindow(pane), width, main_view().line_height(),
                                  DefaultDepthOfScreen(XtScreen(pane)));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, harness::colour("yellow"));
    XFillRectangle(display, pixmap, gc, 0, 0, width, main_view().line_height());
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    XftDraw* draw = XftDrawCreate(display, pixmap, visual, colormap);
    XftColor red;
    XftColorAllocName(display, visual, colormap, "red", &red);
    const char* text = "caf\\351 \\316\\261 tail";
    XftDrawString8(draw, &red, face, 0, main_view().line_height() - face->descent,
                   reinterpret_cast<const FcChar8*>(text), static_cast<int>(std::strlen(text)));
    XftDrawDestroy(draw);
    EXPECT_EQ(view_test::first_difference(left, harness::grab_drawable(pixmap, width, main_view().line_height())), "");
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
}

TEST(FaceBytes, ScrollingDrawsWhatAFullRedrawDraws) {
    start();
    std::string left, right;
    view_test::mixed_pair(60, left, right);
    harness::load_pair(left, right);
    utf8_test::NarrowWindow narrow;
    utf8_test::scroll_and_compare(41, 50);
}

}  // namespace
