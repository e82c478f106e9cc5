// The view with a proportional font and a foreground colour per kind:
// horizontal scrolling by pixels, text placed as a plain whole-line drawing
// would place it, also far out on very long lines.
#include "view_support.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using harness::Picture;
using view_test::move_bar;

namespace {

// The same name goes into the *font resource and into XLoadQueryFont, so expected widths are
// measured with the font that the view is asked to use.
const char* const font_name = "-adobe-helvetica-medium-r-normal--12-*-75-75-*-*-iso8859-1";

// Has to run first in a test: test_font(), main_widgets() and main_view() are used on the strength
// of a started application. The four resources are passed as -xrm pairs, as on a command line.
void start() {
    view_test::ensure_started({"-xrm", std::string("*font: ") + font_name, "-xrm",
                               "*diffForeground: red", "-xrm", "*sameForeground: blue", "-xrm",
                               "*insertForeground: dark green", "-xrm",
                               "*selectForeground: white"});
}

// Loaded on the first call and kept in the static, so toplevel must exist by then to supply the
// display. XLoadQueryFont returns null when the server lacks the font, which the metrics test
// asserts against.
XFontStruct* test_font() {
    static XFontStruct* font = XLoadQueryFont(XtDisplay(toplevel), font_name);
    return font;
}

// The pane as drawn by the simplest possible means: every line of a
// comparison without differences, whole, at x = -h_offset.
Picture reference_picture(const std::vector<std::string>& lines) {
    Display* display = XtDisplay(toplevel);
    Widget pane = main_widgets().left_text;
    int width = harness::width_of(pane), height = harness::height_of(pane);
    // The pixmap takes the size and depth of the left pane, so that its pixels can be compared one
    // to one with a grab of that pane.
    Pixmap pixmap = XCreatePixmap(display, XtWindow(pane), width, height,
                                  DefaultDepthOfScreen(XtScreen(pane)));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetFont(display, gc, test_font()->fid);
    Pixel background = 0;
    XtVaGetValues(pane, XmNbackground, &background, nullptr);
    XSetForeground(display, gc, background);
    // The pane's background goes over the whole area first; it stays visible below the last line
    // when the text ends above the bottom edge.
    XFillRectangle(display, pixmap, gc, 0, 0, width, height);
    // With two equal files one line takes one row, so the number of rows left is the line count
    // minus the top row. A comparison with filler rows would break this sum.
    int rows = static_cast<int>(lines.size()) - main_view().position().top_row;
    XSetForeground(display, gc, harness::colour("grey"));
    XFillRectangle(display, pixmap, gc, 0, 0, width, std::min(height, rows * main_view().line_height()));
    XSetForeground(display, gc, harness::colour("blue"));
    // Stops at the first row that would start at or below the bottom edge. A last row that is cut
    // off by the edge is still drawn, with the pixmap clipping it.
    for (int r = 0; r < rows && r * main_view().line_height() < height; ++r) {
        const std::string& text = lines[main_view().position().top_row + r];
        // y is the baseline: the bottom of row r less the font's descent. With a line height of 14
        // and a descent of 3, row 0 has its baseline at 11. XDrawString paints only the glyphs, so
        // the grey beneath stays.
        XDrawString(display, pixmap, gc, -main_view().position().h_offset, (r + 1) * main_view().line_height() - main_view().font().descent,
                    text.c_str(), static_cast<int>(text.size()));
    }
    // The picture has to be read before the pixmap is freed below.
    Picture picture = harness::grab_drawable(pixmap, width, height);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    return picture;
}

// The leading number makes each line different, and words of wide and narrow glyphs make pixel
// widths differ from character counts.
std::vector<std::string> varied_lines(int count) {
    std::vector<std::string> lines;
    const std::string words[] = {"Wide", "iiii", "MMM", "jig", "fox!", "(x)", "WiW", "..."};
    for (int i = 0; i < count; ++i) {
        std::string line = std::to_string(i) + ":";
        for (int k = 0; k < i % 37 * 3 + 2; ++k) line += " " + words[(i + k) % 8];
        lines.push_back(line);
    }
    return lines;
}

// The last line gets its newline too, so a list of n lines gives a text of n complete lines.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

TEST(Proportional, MetricsComeFromTheFontResource) {
    start();
    ASSERT_NE(test_font(), nullptr);
    EXPECT_FALSE(main_view().font().fixed_width);
    // For a proportional font the view's character width is that of the widest glyph, which the
    // next test also finds as the step of the horizontal bar.
    EXPECT_EQ(main_view().font().char_width, test_font()->max_bounds.width);
    EXPECT_EQ(main_view().line_height(), test_font()->ascent + test_font()->descent);
    EXPECT_EQ(main_view().font().descent, test_font()->descent);
}

// The horizontal bar counts pixels here: its range is the longest line's width, a page is the
// pane's width, and an arrow key moves by char_width.
TEST(Proportional, HorizontalScrollingIsInPixels) {
    start();
    std::vector<std::string> lines = varied_lines(120);
    // Equal texts on both sides leave no difference, so the longest line is the same for both
    // panes.
    harness::load_pair(joined(lines), joined(lines));
    const char* longest = session().diff->longline;
    // Measured by Xlib from the string itself, independently of the width the view has worked out.
    int longest_pixels = XTextWidth(test_font(), longest, static_cast<int>(std::strlen(longest)));
    EXPECT_EQ(main_view().longest_width(), longest_pixels);
    EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNmaximum), longest_pixels);
    EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNincrement), main_view().font().char_width);
    EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNsliderSize), harness::width_of(main_widgets().right_text));
    EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNpageIncrement), harness::width_of(main_widgets().right_text));
    harness::type_key(main_widgets().left_text, XK_Right);
    EXPECT_EQ(main_view().position().h_offset, main_view().font().char_width);
    harness::type_key(main_widgets().left_text, XK_Next, {XK_Control_L});
    // The page is added to the step already taken by the Right key, so the offset is the sum of
    // both and not the pane width alone.
    EXPECT_EQ(main_view().position().h_offset, main_view().font().char_width + harness::width_of(main_widgets().right_text));

    // A new comparison with other lines brings its own range and starts at 0.
    std::vector<std::string> shorter = varied_lines(20);
    harness::load_pair(joined(shorter), joined(shorter));
    EXPECT_EQ(main_view().position().h_offset, 0);
    EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNvalue), 0);
    const char* now_longest = session().diff->longline;
    int shorter_pixels =
        XTextWidth(test_font(), now_longest, static_cast<int>(std::strlen(now_longest)));
    // The new range must be smaller than the old one to tell the two apart, and wider than the
    // pane so that there is still something to scroll.
    EXPECT_LT(shorter_pixels, longest_pixels);
    EXPECT_GT(shorter_pixels, harness::width_of(main_widgets().right_text));
    EXPECT_EQ(main_view().longest_width(), shorter_pixels);
    EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNmaximum), shorter_pixels);
}

TEST(Proportional, TextLandsWhereAWholeLineDrawingPutsIt) {
    start();
    std::vector<std::string> lines = varied_lines(150);
    harness::load_pair(joined(lines), joined(lines));
    // The steps build on each other: each starts at the position the one before it left.
    // Reordering the table changes which positions are tested. The lambdas capture nothing, which
    // lets them convert to plain function pointers.
    struct Step {
        const char* what;
        void (*act)();
    } steps[] = {
        {"start", [] {}},
        {"right", [] { harness::type_key(main_widgets().left_text, XK_Right); }},
        {"right again", [] { harness::type_key(main_widgets().right_text, XK_Right); }},
        {"page right", [] { harness::type_key(main_widgets().left_text, XK_Next, {XK_Control_L}); }},
        {"odd pixel", [] { move_bar(main_widgets().sbh, 333); }},
        {"down a page", [] { harness::type_key(main_widgets().left_text, XK_Next); }},
        {"down a row", [] { harness::type_key(main_widgets().left_text, XK_Down); }},
        {"left", [] { harness::type_key(main_widgets().left_text, XK_Left); }},
        {"end of lines", [] { harness::type_key(main_widgets().left_text, XK_End); }},
        {"page left", [] { harness::type_key(main_widgets().left_text, XK_Prior, {XK_Control_L}); }},
        {"last page", [] { harness::type_key(main_widgets().left_text, XK_End, {XK_Control_L}); }},
        {"start of lines", [] { harness::type_key(main_widgets().left_text, XK_Home); }},
    };
    for (const Step& step : steps) {
        step.act();
        // The view must have handled the pending events before the grab. reference_picture() then
        // reads the position as it is now, so the table needs no expected offsets.
        harness::settle();
        EXPECT_EQ(view_test::first_difference(harness::grab(main_widgets().left_text),
                                              reference_picture(lines)),
                  "")
            << step.what << " at " << main_view().position().top_row << "/" << main_view().position().h_offset;
    }
}

TEST(Proportional, EachKindDrawsItsTextInItsOwnForeground) {
    start();
    // Rows: 0 same, 1 changed, 2 same, 3 left only, 4 same, 5 right only, 6 same.
    harness::load_pair("equal\nold text\nmiddle\nonly left\nlater\nlast\n",
                         "equal\nnew text\nmiddle\nlater\nonly right\nlast\n");
    // The table below is indexed by row, so it holds only if the comparison lines up into exactly
    // these seven rows.
    ASSERT_EQ(session().diff->nrows, 7);
    // The first block is the equal line, so the next one is the change in row 1. Setting the field
    // draws nothing by itself, hence the two redraws that follow.
    session().diff->first->next->selected = RIGHT;
    main_view().redraw_pane(main_widgets().left_text);
    main_view().redraw_pane(main_widgets().right_text);
    harness::settle();
    // A null ink means that the row must show no text on that side.
    struct Row {
        int row;
        const char* left_ink;
        const char* right_ink;
    } rows[] = {
        {0, "blue", "blue"},
        {1, "red", "white"},           // the right side of the change is chosen
        {2, "blue", "blue"},
        {3, "dark green", nullptr},    // filler opposite the insertion has no text
        {4, "blue", "blue"},
        {5, nullptr, "dark green"},
        {6, "blue", "blue"},
    };
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
        Picture picture = harness::grab(pane);
        for (const Row& r : rows) {
            const char* ink = pane == main_widgets().left_text ? r.left_ink : r.right_ink;
            // The background is sampled in the row itself, as it may differ by kind. The point
            // lies two pixels from the right edge at half height, beyond the end of these short
            // lines.
            unsigned long background =
                picture.at(picture.width - 2, r.row * main_view().line_height() + main_view().line_height() / 2);
            int inked = 0;
            for (int y = r.row * main_view().line_height(); y < (r.row + 1) * main_view().line_height(); ++y)
                for (int x = 0; x < picture.width; ++x) {
                    unsigned long pixel = picture.at(x, y);
                    if (pixel == background) continue;
                    ++inked;
                    // In a row without text the first pixel that differs from the background fails
                    // here, before ink is passed on as a colour name.
                    ASSERT_NE(ink, nullptr) << "row " << r.row;
                    ASSERT_EQ(pixel, harness::colour(ink)) << "row " << r.row << " x " << x;
                }
            // Without this count a row whose text was not drawn at all would pass, since the loop
            // above checks only pixels that differ from the background.
            if (ink) {
                EXPECT_GT(inked, 0) << "row " << r.row;
            }
        }
    }
    // The comparison stays loaded in the session, so the choice made above is taken back.
    session().diff->first->next->selected = NEITHER;
}

TEST(Proportional, FarOutOnAVeryLongLineTheRowStillLooksRight) {
    start();
    // 18 characters; the loop stops after 3334 repeats, at 60012 characters.
    const std::string pattern = "Wide iiii MMM jig ";
    std::string long_line;
    while (long_line.size() < 60000) long_line += pattern;
    harness::load_pair("top\n" + long_line + "\nbottom\n", "top\n" + long_line + "\nend\n");
    // The width of one repeat in pixels. Core fonts advance by fixed glyph widths, so the row
    // looks the same whenever the offset grows by a whole period.
    const int period = XTextWidth(test_font(), pattern.c_str(), static_cast<int>(pattern.size()));
    ASSERT_GT(main_view().longest_width(), 40000 * 4);   // far past the 16-bit coordinates of the protocol
    // Cuts out row 1, which holds the long line; row 0 is "top". Pixels are appended line by line
    // from the top, giving a picture of one row's height.
    auto row = [] {
        Picture p = harness::grab(main_widgets().left_text);
        Picture band;
        band.width = p.width;
        band.height = main_view().line_height();
        for (int y = main_view().line_height(); y < 2 * main_view().line_height(); ++y)
            for (int x = 0; x < p.width; ++x) band.pixels.push_back(p.at(x, y));
        return band;
    };
    // What the row must show at `shift` pixels into the pattern: a short
    // stretch of it drawn whole, as a plain drawing at a small offset would.
    auto expected_row = [&pattern](int shift) {
        Display* display = XtDisplay(toplevel);
        int width = harness::width_of(main_widgets().left_text);
        Pixmap pixmap = XCreatePixmap(display, XtWindow(main_widgets().left_text), width, main_view().line_height(),
                                      DefaultDepthOfScreen(XtScreen(toplevel)));
        GC gc = XCreateGC(display, pixmap, 0, nullptr);
        XSetFont(display, gc, test_font()->fid);
        XSetForeground(display, gc, harness::colour("grey"));
        XFillRectangle(display, pixmap, gc, 0, 0, width, main_view().line_height());
        XSetForeground(display, gc, harness::colour("blue"));
        // Grows to 23 repeats, 414 characters, so the drawing keeps to small coordinates whatever
        // the offset in the real pane.
        std::string stretch;
        while (static_cast<int>(stretch.size()) < 400) stretch += pattern;
        // The band is a single row, so its baseline is the line height less the descent, and a
        // shift moves the text out to the left.
        XDrawString(display, pixmap, gc, -shift, main_view().line_height() - main_view().font().descent, stretch.c_str(),
                    static_cast<int>(stretch.size()));
        Picture band = harness::grab_drawable(pixmap, width, main_view().line_height());
        XFreeGC(display, gc);
        XFreePixmap(display, pixmap);
        return band;
    };
    // Shifts that leave a glyph's last pixels just inside the left edge, where
    // a drawing that skips too much or too little shows it.
    std::vector<int> shifts = {0, 5, period - 1};
    // Adds twelve shifts from the widths of the first one to six glyphs. If "W" were 11 pixels
    // wide, k = 1 would give 10 and 9, leaving its last one or two pixels in view.
    for (int k = 1; k <= 6; ++k)
        for (int inside : {1, 2})
            shifts.push_back(XTextWidth(test_font(), pattern.c_str(), k) - inside);
    for (int shift : shifts) {
        Picture expected = expected_row(shift);
        // The last distance stays 60 periods short of the end. With 3334 repeats that is 3274
        // periods out, which leaves text to the right to fill the pane.
        for (int repeats : {0, 100, 2000, main_view().longest_width() / period - 60}) {
            // With a period of 100, a shift of 5 and 2000 repeats the offset is 200005, and the
            // row must look as it does at offset 5.
            move_bar(main_widgets().sbh, repeats * period + shift);
            harness::settle();
            EXPECT_EQ(view_test::first_difference(row(), expected), "")
                << "shift " << shift << ", " << repeats << " periods out";
        }
    }
}

TEST(Proportional, AnySequenceOfMovesLeavesThePanesAsAFullRedraw) {
    start();
    std::vector<std::string> lines = varied_lines(300);
    std::vector<std::string> right = lines;
    for (size_t i = 5; i < right.size(); i += 17) right[i] += " changed";
    right.erase(right.begin() + 40, right.begin() + 44);
    harness::load_pair(joined(lines), joined(right));
    // A fixed seed repeats the same moves in each run, so a failing step number can be reproduced.
    view_test::Random random(3);
    for (int step = 0; step < 80; ++step) {
        Widget bar = random.below(2) ? main_widgets().sb : main_widgets().sbh;
        int last = harness::int_resource(bar, XmNmaximum) - harness::int_resource(bar, XmNsliderSize);
        int value = harness::int_resource(bar, XmNvalue);
        // Two moves out of three go at most 20 units either way, cut to the bar's range; the third
        // jumps anywhere from 0 to last. Small moves leave much of the old picture in view, large
        // ones little or nothing.
        int target = random.below(3) ? std::max(0, std::min(last, value + random.below(41) - 20))
                                     : random.below(last + 1);
        move_bar(bar, target);
        for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
            // Grabbed before full_redraw(), which paints the pane anew and would wipe out what
            // scrolling left there.
            Picture scrolled = harness::grab(pane);
            ASSERT_EQ(view_test::first_difference(scrolled, view_test::full_redraw(pane)), "")
                << "step " << step << (bar == main_widgets().sb ? " rows " : " pixels ") << target;
        }
    }
}
