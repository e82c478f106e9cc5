// The colour legend follows the colour resources of the view.
#include "dialogs_support.h"

#include "legend.h"

#include <string>

// Starts the program with three colour resources overridden, opens the legend and checks each
// label's drawn pixels against the expected pair. Rows 1, 3 and 5 show the overrides; rows 2 and 4
// check that the other labels keep their colours.
TEST(LegendColours, ChangedResourcesShowInTheirLabels) {
    harness::start_parlox({"-xrm", "*insertBackground: SeaGreen", "-xrm",
                           "*selectForeground: white", "-xrm", "*diffBackground: pink"});
    show_legend(toplevel);
    harness::settle();
    Widget form = dialogs::shown_named("legend");
    ASSERT_NE(form, nullptr);

    struct Row {
        int n;
        const char* foreground;
        const char* background;
    };
    const Row rows[] = {
        {1, "black", "pink"},  {2, "black", "grey"},  {3, "black", "SeaGreen"},
        {4, "black", "grey66"}, {5, "white", "light slate blue"},
    };
    for (const Row& row : rows) {
        std::string name = "*rc.label" + std::to_string(row.n);
        // The search starts at the form's parent, and the leading asterisk lets the label sit at
        // any depth below it.
        Widget label = XtNameToWidget(XtParent(form), name.c_str());
        ASSERT_NE(label, nullptr) << name;
        harness::Picture picture = harness::grab(label);
        ASSERT_GT(picture.width, 2) << name;
        // The pixel near the corner stands for the background.
        EXPECT_EQ(picture.at(1, 1), harness::colour(row.background)) << name;
        const unsigned long fg = harness::colour(row.foreground);
        size_t fg_pixels = 0;
        for (unsigned long pixel : picture.pixels) fg_pixels += pixel == fg;
        EXPECT_GT(fg_pixels, 0u) << name << ": the text is drawn in the foreground";
    }
}
