// Changes within lines switched on by the inlineHighlight resource, in
// colours that the change resources (by name and by class) set.
#include "view_support.h"

#include "menus.h"
#include "startup.h"
#include "pane_font.h"
#include "view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

// Sets the mark background through the class name and the foreground through the resource name,
// then checks that both reach the option, the menu toggle and the pixels of the panes.
TEST(InlineMarksResources, StartOnInTheColoursTheResourcesName) {
    view_test::ensure_started({"-xrm", "*inlineHighlight: true", "-xrm", "*ChangeBackground: SeaGreen",
                               "-xrm", "*changeForeground: white"});
    EXPECT_TRUE(current_options().inline_highlight);
    EXPECT_TRUE(XmToggleButtonGetState(XtNameToWidget(main_widgets().options_menu, "button_3")));

    harness::load_pair("same\nint colour = 1;\n", "same\nint colour = 2;\n");
    const unsigned long background = harness::colour("SeaGreen");
    const unsigned long foreground = harness::colour("white");
    const unsigned long diff_background = harness::colour("yellow");
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
        SCOPED_TRACE(pane == main_widgets().left_text ? "left" : "right");
        const harness::Picture picture = harness::grab(pane);
        // Row 1, column 13 holds the only character that differs.
        int ink = 0;
        for (int y = main_view().line_height(); y < 2 * main_view().line_height(); ++y) {
            // "int colour = " is 13 characters, so the digit's cell runs from 13 to 14 cell
            // widths: with 7-pixel cells, x 91 to 97. The other cells up to column 20 must be free
            // of both change colours.
            for (int x = 0; x < 20 * main_view().font().char_width; ++x) {
                const unsigned long p = picture.at(x, y);
                const bool in_mark = x >= 13 * main_view().font().char_width && x < 14 * main_view().font().char_width;
                if (in_mark) {
                    EXPECT_TRUE(p == background || p == foreground) << x << "," << y;
                    ink += p == foreground;
                } else {
                    EXPECT_NE(p, background) << x << "," << y;
                    EXPECT_NE(p, foreground) << x << "," << y;
                }
            }
        }
        EXPECT_GT(ink, 0) << "the digit is drawn in the change foreground";
        // The line is 15 characters long, so column 20 lies past its text and shows the plain
        // difference background, with no ink in the way.
        EXPECT_EQ(picture.at(20 * main_view().font().char_width, main_view().line_height() + 1), diff_background);
    }
}

namespace {

// The relative luminance of a colour on the display, as sRGB defines it.
double luminance(Pixel pixel) {
    Display* display = XtDisplay(toplevel);
    XColor colour{};
    colour.pixel = pixel;
    // Fills in the red, green and blue that the default colormap holds for this pixel value.
    XQueryColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
    // Scales a 16-bit channel to 0..1 and undoes the sRGB curve, because the weights below apply
    // to linear light.
    const auto linear = [](unsigned short value) {
        const double c = value / 65535.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, and black with white gives 1.05 / 0.05 = 21.
double contrast(Pixel a, Pixel b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST(InlineMarksResources, DefaultChangeColoursStandOutOnTheDifferenceColour) {
    // No resources are passed, so the colours read below are the defaults.
    view_test::ensure_started({});
    const KindColours colours = read_kind_colours(toplevel);
    const Pixel change = colours.background[CHANGE];
    EXPECT_GE(contrast(change, colours.background[DIFF]), 3.0) << "marks on the difference colour";
    EXPECT_GE(contrast(colours.foreground[CHANGE], change), 4.5) << "marked text";
    // Against the insert and select backgrounds only an identical pixel value fails; no contrast
    // is demanded.
    EXPECT_NE(change, colours.background[INSERT]);
    EXPECT_NE(change, colours.background[SELECT]);
}
