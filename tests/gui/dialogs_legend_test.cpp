// The colour legend with the default colours: what it shows, and the same
// window again until the window manager closes it.
#include "dialogs_support.h"

#include "legend.h"
#include "view.h"
#include "startup.h"

#include <string>

namespace {

// Checks the legend's colours and layout, and how it is hidden, shown again, destroyed and
// rebuilt. The tests share one program start, so the static flag lets each run alone or after the
// others. Each test asks for the legend itself and waits for it to settle, because an earlier test
// may have left it shown, hidden or destroyed.
void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    harness::start_parlox({});
}

// Null means no legend is on screen, whether it is hidden or destroyed; all_named tells the two
// apart.
Widget legend_shell_shown() {
    Widget form = dialogs::shown_named("legend");
    return form ? XtParent(form) : nullptr;
}

Widget label(Widget shell, int n) {
    std::string name = "*rc.label" + std::to_string(n);
    return XtNameToWidget(shell, name.c_str());
}

// A picture of the label holds its background, and its text in the foreground.
void expect_label_colours(Widget label, const char* foreground, const char* background,
                          const std::string& what) {
    // A failed ASSERT leaves only this helper, so the caller goes on and must check for null
    // itself.
    ASSERT_NE(label, nullptr) << what;
    const unsigned long fg = harness::colour(foreground), bg = harness::colour(background);
    // XtVaGetValues writes through these addresses, so each variable needs the exact type of its
    // resource.
    Pixel fg_resource = 0, bg_resource = 0;
    XtVaGetValues(label, XtNforeground, &fg_resource, XtNbackground, &bg_resource, nullptr);
    EXPECT_EQ(fg_resource, fg) << what;
    EXPECT_EQ(bg_resource, bg) << what;
    harness::Picture picture = harness::grab(label);
    ASSERT_GT(picture.width, 0) << what;
    EXPECT_EQ(picture.at(1, 1), bg) << what;
    size_t fg_pixels = 0;
    for (unsigned long pixel : picture.pixels) fg_pixels += pixel == fg;
    EXPECT_GT(fg_pixels, 0u) << what << ": the text is drawn in the foreground";
}

}  // namespace

TEST(Legend, ShowsTheFiveColourPairsFromTopToBottom) {
    start_once();
    show_legend(toplevel);
    harness::settle();
    Widget shell = legend_shell_shown();
    ASSERT_NE(shell, nullptr);

    struct Row {
        const char* kind;
        const char* foreground;
        const char* background;
    };
    const Row rows[] = {
        {"DIFF", "black", "yellow"},          {"SAME", "black", "grey"},
        {"INSERT", "black", "orange"},        {"BLANK", "black", "grey66"},
        {"SELECT", "black", "light slate blue"},
    };
    // Starting below zero lets the first label pass even at the top edge of the screen.
    Position previous_y = -1;
    for (int n = 1; n <= 5; ++n) {
        const Row& row = rows[n - 1];
        Widget l = label(shell, n);
        expect_label_colours(l, row.foreground, row.background, row.kind);
        if (!l) continue;
        Position x = 0, y = 0;
        // Root coordinates make the labels comparable even if their parents differ.
        XtTranslateCoords(l, 0, 0, &x, &y);
        EXPECT_GT(y, previous_y) << row.kind << " stands below the one before";
        previous_y = y;
    }

    // The OK button takes the middle fifth of its row, which keeps its height.
    Widget row = XtNameToWidget(shell, "*pane.form2a");
    Widget ok = XtNameToWidget(shell, "*form2a.OK");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(ok, nullptr);
    Dimension row_width = 0, ok_width = 0, ok_height = 0, pane_min = 0, pane_max = 0;
    Position ok_x = 0;
    XtVaGetValues(row, XtNwidth, &row_width, XmNpaneMinimum, &pane_min, XmNpaneMaximum,
                  &pane_max, nullptr);
    XtVaGetValues(ok, XtNx, &ok_x, XtNwidth, &ok_width, XtNheight, &ok_height, nullptr);
    // In a row 500 pixels wide the button starts at 200 and is 100 wide, give or take 2 for
    // rounding.
    EXPECT_NEAR(ok_x, row_width * 2 / 5, 2);
    EXPECT_NEAR(ok_width, row_width / 5, 2);
    // Equal minimum and maximum leave the pane no room to be resized.
    EXPECT_EQ(pane_min, ok_height);
    EXPECT_EQ(pane_max, ok_height);
}

TEST(Legend, OkHidesItAndARequestShowsTheSameWindow) {
    start_once();
    show_legend(toplevel);
    harness::settle();
    Widget shell = legend_shell_shown();
    ASSERT_NE(shell, nullptr);
    // The window ID is kept as well as the widget, since a widget realized again would have a new
    // window.
    Window window = XtWindow(shell);

    show_legend(toplevel);
    harness::settle();
    EXPECT_EQ(legend_shell_shown(), shell) << "a request while it is up";
    EXPECT_EQ(dialogs::all_named("legend").size(), 1u);

    dialogs::click(XtNameToWidget(shell, "*form2a.OK"));
    EXPECT_EQ(legend_shell_shown(), nullptr);
    EXPECT_EQ(dialogs::all_named("legend").size(), 1u) << "OK only hides it";

    show_legend(toplevel);
    harness::settle();
    EXPECT_EQ(legend_shell_shown(), shell);
    EXPECT_EQ(XtWindow(shell), window);
}

TEST(Legend, AfterTheWindowManagersCloseANewWindowReadsTheColoursAgain) {
    start_once();
    show_legend(toplevel);
    harness::settle();
    Widget shell = legend_shell_shown();
    ASSERT_NE(shell, nullptr);
    // Read before the close: once the shell is destroyed its pointer must not be used.
    Window old_window = XtWindow(shell);

    dialogs::wm_close(shell);
    harness::settle();
    EXPECT_TRUE(dialogs::all_named("legend").empty()) << "the close destroys the window";

    // The colours are read from the resources, as the panes read theirs,
    // each time the window is built.
    XrmDatabase database = XtDatabase(XtDisplay(toplevel));
    XrmPutStringResource(&database, "Parlox.insertBackground", "SeaGreen");
    show_legend(toplevel);
    harness::settle();
    // The database outlives this test, so the default goes back for any legend built later. The
    // window just built keeps SeaGreen, as the label check below shows.
    XrmPutStringResource(&database, "Parlox.insertBackground", "orange");

    Widget rebuilt = legend_shell_shown();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(XtWindow(rebuilt), old_window);
    EXPECT_EQ(dialogs::all_named("legend").size(), 1u);
    expect_label_colours(label(rebuilt, 3), "black", "SeaGreen", "INSERT after rebuilding");
    // A label whose resource was not touched still has its default.
    expect_label_colours(label(rebuilt, 1), "black", "yellow", "DIFF after rebuilding");
}

TEST(Legend, EscapeInTheWindowClosesIt) {
    start_once();
    show_legend(toplevel);
    harness::settle();
    Widget shell = legend_shell_shown();
    ASSERT_NE(shell, nullptr);
    Widget ok = XtNameToWidget(shell, "*form2a.OK");
    // The X server refuses focus for a window that is not viewable, so the legend must have
    // settled on screen first.
    XSetInputFocus(XtDisplay(ok), XtWindow(shell), RevertToParent, CurrentTime);
    harness::type_key(ok, XK_Escape);
    harness::settle();
    EXPECT_EQ(legend_shell_shown(), nullptr);
}
