// The panes in a proportional Xft face with UTF-8 text: combining marks over
// the characters they follow, and copy-scrolling that draws what a full
// redraw draws, also for ink that reaches out of its row.
#include "utf8_support.h"

#include "utf8.h"
#include "startup.h"
#include "view.h"

#include <X11/Xft/Xft.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both the program's options and the reference font are built from these two strings, so the panes
// and the reference pictures use the same face and size.
const char* const face_name = "DejaVu Sans";
const char* const face_size = "13";

void start() {
    view_test::ensure_started(
        {"-u8", "-fa", face_name, "-fs", face_size, "-xrm", "*sameForeground: blue"});
}

// Opened on the first call and kept for later ones. It needs the display of toplevel, so start()
// must have run before; a failed open stays null, which the test checks before using the face.
XftFont* test_face() {
    static XftFont* face = XftFontOpenName(
        XtDisplay(toplevel), DefaultScreen(XtDisplay(toplevel)),
        (std::string(face_name) + ":size=" + face_size).c_str());
    return face;
}

// Decodes the text one character at a time, moving on by the bytes each one took. A mark stays a
// code point of its own: "e\xCC\x81" gives U+0065 and U+0301.
std::vector<FcChar32> code_points(const std::string& text) {
    std::vector<FcChar32> codes;
    for (const char* p = text.data(); p < text.data() + text.size();) {
        const Utf8Decoded d = utf8_decode(p, text.data() + text.size());
        codes.push_back(d.code);
        p += d.length;
    }
    return codes;
}

// A row as Xft draws the whole text by itself in the face: each glyph where
// the advances before it leave the pen, as the face's marks expect.
harness::Picture reference_row(const std::string& text) {
    Display* display = XtDisplay(toplevel);
    Widget pane = main_widgets().left_text;
    const int width = harness::width_of(pane);
    // As wide as the pane, one row high and of the default depth, so its picture can be compared
    // pixel by pixel with a grabbed row.
    Pixmap pixmap = XCreatePixmap(display, XtWindow(pane), width, main_view().line_height(),
                                  DefaultDepthOfScreen(XtScreen(pane)));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    // A new pixmap has undefined contents, so it is first filled with the background of equal
    // rows.
    XSetForeground(display, gc, harness::colour("grey"));
    XFillRectangle(display, pixmap, gc, 0, 0, width, main_view().line_height());
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    XftDraw* draw = XftDrawCreate(display, pixmap, visual, colormap);
    XftColor colour;
    XftColorAllocName(display, visual, colormap, "blue", &colour);
    const std::vector<FcChar32> codes = code_points(text);
    // The baseline lies the face's descent above the bottom edge: with a height of 20 and a
    // descent of 5, at y 15.
    XftDrawString32(draw, &colour, test_face(), 0, main_view().line_height() - test_face()->descent,
                    codes.data(), static_cast<int>(codes.size()));
    XftDrawDestroy(draw);
    // The pixels must be read back before the pixmap is freed.
    harness::Picture picture = harness::grab_drawable(pixmap, width, main_view().line_height());
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    return picture;
}

TEST(FaceProportional, ACombiningMarkSitsOverTheCharacterBeforeIt) {
    start();
    ASSERT_NE(test_face(), nullptr);
    const struct {
        const char* what;
        const char* text;
    } rows[] = {
        {"an acute after e", "cafe\xCC\x81 au lait"},
        {"a mark below and one above", "Vie\xCC\xA3\xCC\x82t Nam"},
        {"marks in the middle of a word", "nu\xCC\x88\xCC\x8Cn a\xCC\x8A"},
        {"a mark at the start", "\xCC\x81x start"},
    };
    std::string text;
    for (const auto& row : rows) text += std::string(row.text) + "\n";
    // The same text on both sides makes every row an equal one, drawn in blue on grey like the
    // reference.
    harness::load_pair(text, text);
    EXPECT_FALSE(main_view().font().fixed_width);
    for (int r = 0; r < static_cast<int>(sizeof rows / sizeof rows[0]); ++r) {
        SCOPED_TRACE(rows[r].what);
        // The reference draws from this one face, so the comparison needs a glyph there for every
        // code point, marks included.
        for (const auto& codes : code_points(rows[r].text))
            ASSERT_TRUE(XftCharExists(XtDisplay(toplevel), test_face(), codes));
        EXPECT_EQ(view_test::first_difference(utf8_test::row_part(main_widgets().left_text, r, 0),
                                              reference_row(rows[r].text)),
                  "");
    }
}

TEST(FaceProportional, ScrollingDrawsWhatAFullRedrawDraws) {
    start();
    utf8_test::load_tall_pair();
    EXPECT_FALSE(main_view().font().fixed_width);
    // Declared after the load and kept to the end of the test, so both runs below have text to
    // scroll sideways; its destructor restores the width.
    utf8_test::NarrowWindow narrow;
    // The fixed seed makes the 60 moves the same in each run. The single steps then go on from
    // wherever those moves ended.
    utf8_test::scroll_and_compare(41, 60);
    utf8_test::step_rows_and_compare(12);
}

}  // namespace
