// The overview strip: side-bar heights on one scale, the coloured segments,
// the lines of the map between them, choices shown at once, pixmaps replaced
// at every repaint, and comparisons with empty files.
#include "overview_support.h"

#include "menus.h"
#include "startup.h"
#include "view.h"

#include <string>
#include <vector>

using harness::Picture;
using namespace overview_test;

namespace {

// 100 lines on 100 pixels make one pixel per line, so in the tests on the start files a pixel row
// can be read as a 0-based line number.
constexpr int strip_height = 100;

// A pair of 100 and 50 lines whose first 5 lines are equal, shown in a strip
// 100 pixels high: one pixel per line on both bars.
class Strip : public ::testing::Test {
protected:
    // Runs once; the tests share this program and its two files. They compare as two Blocks, 5
    // equal lines and then a change of 95 lines into 45, so block(1) is the change.
    static void SetUpTestSuite() {
        std::string left = harness::write_file(
            "hundred.txt",
            harness::numbered_lines("same", 5) + harness::numbered_lines("left", 95));
        std::string right = harness::write_file(
            "fifty.txt", harness::numbered_lines("same", 5) + harness::numbered_lines("right", 45));
        harness::start_parlox({left, right});
        set_strip_height(strip_height);
    }
    void SetUp() override {
        // A failed ASSERT in SetUp() keeps the test body from running, so a wrong strip height is
        // reported as such and not as a list of wrong pixels.
        ASSERT_EQ(harness::height_of(main_widgets().dam), strip_height);
    }
    void TearDown() override {
        // Only the line counts tell whether a test left other data behind. A test that loads a
        // different pair of 100 and 50 lines has to put the old one back itself.
        if (session().diff->llines != 100 || session().diff->rlines != 50) {
            load_stretches({same(5), change(95, 45)});
        }
        clear_choices();
        put_top_row(0);
        harness::settle();
    }
};

// Rows [from, to) of a picture, all columns, hold one pixel value.
::testing::AssertionResult rows_are(const Picture& p, int from, int to, unsigned long pixel) {
    // A picture that is too short fails here, before at() is asked for a row it lacks. A taller
    // one passes, so the tests check heights separately.
    if (p.height < to)
        return ::testing::AssertionFailure() << "picture only " << p.height << " high";
    for (int y = from; y < to; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) != pixel)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << p.at(x, y)
                       << ", expected " << pixel;
    return ::testing::AssertionSuccess();
}

// The line drawn in the map from (0, y0) to (right edge, y1) passes within one
// pixel of where a straight line would be, in every inner column.
::testing::AssertionResult line_drawn(const Picture& map, int y0, int y1, unsigned long ink) {
    const int last = map.width - 1;
    // The first and last columns are left out because the map's edges are inked from top to bottom
    // and would match at any height.
    for (int x = 1; x < last; ++x) {
        const double exact = y0 + static_cast<double>(y1 - y0) * x / last;
        bool found = false;
        // From row 99 to row 49 the middle column expects about row 74; for an exact 74.4 the rows
        // 73 to 76 are searched, which allows for rounding either way. Other ink close by would
        // count too, so the tests also check for blank paper away from the lines.
        for (int y = static_cast<int>(exact) - 1; y <= static_cast<int>(exact) + 2; ++y)
            if (y >= 0 && y < map.height && map.at(x, y) == ink) found = true;
        if (!found)
            return ::testing::AssertionFailure()
                   << "no line near " << x << "," << exact << " (from " << y0 << " to " << y1
                   << ")";
    }
    return ::testing::AssertionSuccess();
}

// The bar's window shows its background pixmap wherever its slider is not.
void expect_bar_shows_background(Widget bar) {
    const Picture shown = harness::grab(bar);
    const Picture background = background_of(bar);
    ASSERT_EQ(shown.width, background.width);
    ASSERT_EQ(shown.height, background.height);
    const int maximum = harness::int_resource(bar, XmNmaximum);
    // Scales the bar's value to pixels: value 60 of 100 on a bar 100 high gives 60, and rows 52 to
    // 72 are left out of the comparison.
    const int slider_top = harness::int_resource(bar, XmNvalue) * shown.height / maximum;
    int compared = 0;
    for (int y = 0; y < shown.height; ++y) {
        // The slider's exact place depends on its minimum size; allow for it.
        if (y >= slider_top - 8 && y <= slider_top + 12) continue;
        for (int x = 0; x < shown.width; ++x) {
            ASSERT_EQ(shown.at(x, y), background.at(x, y)) << "at " << x << "," << y;
            ++compared;
        }
    }
    // Guards against a comparison that skipped nearly everything. On the 50 pixel bar at most 21
    // rows are left out, which leaves 29, more than half.
    EXPECT_GT(compared, shown.width * shown.height / 2);
}

TEST_F(Strip, BothBarsShareOneScaleAndTheLongerFillsTheStrip) {
    EXPECT_EQ(harness::height_of(main_widgets().sbl), 100);
    EXPECT_EQ(harness::height_of(main_widgets().sbr), 50);
    // X tiles a background pixmap that is smaller than its window, so a wrong size would repeat
    // the picture instead of leaving a gap.
    for (Widget child : {main_widgets().sbl, main_widgets().dam, main_widgets().sbr}) {
        Picture background = background_of(child);
        EXPECT_EQ(background.width, harness::width_of(child));
        EXPECT_EQ(background.height, harness::height_of(child));
    }
}

TEST_F(Strip, EqualLinesFillTheSameRowsOfBothBarsInOneColour) {
    const unsigned long same_colour = harness::colour("grey");
    const unsigned long diff_colour = harness::colour("yellow");
    Picture left = background_of(main_widgets().sbl);
    Picture right = background_of(main_widgets().sbr);
    EXPECT_TRUE(rows_are(left, 0, 5, same_colour));
    EXPECT_TRUE(rows_are(right, 0, 5, same_colour));
    EXPECT_TRUE(rows_are(left, 5, 100, diff_colour));
    EXPECT_TRUE(rows_are(right, 5, 50, diff_colour));
}

TEST_F(Strip, MapLinksOnlyTheChangedStretches) {
    const unsigned long ink = pixel_resource(main_widgets().dam, XmNforeground);
    const unsigned long paper = pixel_resource(main_widgets().dam, XmNbackground);
    // With equal colours the checks below could not tell a line from a blank.
    ASSERT_NE(ink, paper);
    Picture map = background_of(main_widgets().dam);
    ASSERT_EQ(map.height, 100);
    const int last = map.width - 1;
    for (int y = 0; y < map.height; ++y) {
        EXPECT_EQ(map.at(0, y), ink) << "left edge, row " << y;
        EXPECT_EQ(map.at(last, y), ink) << "right edge, row " << y;
    }
    // Nothing for the equal lines: the inner columns of rows 0..4 are blank.
    for (int y = 0; y < 5; ++y)
        for (int x = 1; x < last; ++x) EXPECT_EQ(map.at(x, y), paper) << x << "," << y;
    // The change's tops meet at row 5 on both sides; its bottoms are the last
    // rows of the segments, 99 on the left and 49 on the right.
    for (int x = 0; x <= last; ++x) EXPECT_EQ(map.at(x, 5), ink) << "top line at column " << x;
    EXPECT_TRUE(line_drawn(map, 99, 49, ink));
    // Next to the right edge the lines are near rows 5 and 49, next to the left edge near 5 and
    // 99, so rows 45 and 60 lie between them and must not be filled.
    EXPECT_EQ(map.at(last - 1, 45), paper) << "between the two lines";
    EXPECT_EQ(map.at(1, 60), paper) << "between the two lines";
}

TEST_F(Strip, AChangesLinesRunAlongTheFirstAndLastRowsOfItsSegments) {
    // Equal-sized sides: both lines are level, at rows 5 and 94.
    load_stretches({same(5), change(90, 90), same(5)});
    // Both sides have 100 lines, so the scale stays one pixel per line and the change covers rows
    // 5 to 94. The rows above and below each line show that it is one pixel thick, and that the
    // lower one is on row 94, not on 95, where the equal lines start.
    const unsigned long ink = pixel_resource(main_widgets().dam, XmNforeground);
    const unsigned long paper = pixel_resource(main_widgets().dam, XmNbackground);
    Picture map = background_of(main_widgets().dam);
    ASSERT_EQ(map.height, 100);
    for (int x = 1; x < map.width - 1; ++x) {
        SCOPED_TRACE("column " + std::to_string(x));
        EXPECT_EQ(map.at(x, 4), paper);
        EXPECT_EQ(map.at(x, 5), ink);
        EXPECT_EQ(map.at(x, 6), paper);
        EXPECT_EQ(map.at(x, 93), paper);
        EXPECT_EQ(map.at(x, 94), ink);
        EXPECT_EQ(map.at(x, 95), paper);
    }
    EXPECT_TRUE(rows_are(background_of(main_widgets().sbl), 94, 95, harness::colour("yellow")));
    EXPECT_TRUE(rows_are(background_of(main_widgets().sbl), 95, 100, harness::colour("grey")));
}

TEST_F(Strip, WindowsShowThePicturesInstalledAsTheirBackgrounds) {
    put_top_row(60);   // the left slider moves away from the equal lines
    EXPECT_EQ(harness::grab(main_widgets().dam), background_of(main_widgets().dam));
    expect_bar_shows_background(main_widgets().sbl);
    expect_bar_shows_background(main_widgets().sbr);
    // Row 2 is among the equal lines at the top, which the slider would cover if it had not moved
    // down.
    EXPECT_EQ(harness::pixel_at(main_widgets().sbl, 3, 2), harness::colour("grey"));
}

TEST_F(Strip, ChoosingASideRecoloursItsSegmentAtOnce) {
    const unsigned long select_colour = harness::colour("light slate blue");
    const unsigned long diff_colour = harness::colour("yellow");
    put_top_row(5);   // the change is the top Block now
    struct Step {
        const Widget* pane;
        Side expected;
        unsigned long left_segment, right_segment;
    };
    // The steps build on each other, so their order matters: a click on the left pane chooses
    // LEFT, one on the right pane moves the choice to RIGHT, and a second on the same pane takes
    // it back.
    const Step steps[] = {
        {&main_widgets().left_text, LEFT, select_colour, diff_colour},
        {&main_widgets().right_text, RIGHT, diff_colour, select_colour},
        {&main_widgets().right_text, NEITHER, diff_colour, diff_colour},
    };
    for (const Step& step : steps) {
        harness::click(*step.pane, 20, 3);
        ASSERT_EQ(block(1)->selected, step.expected);
        EXPECT_TRUE(rows_are(background_of(main_widgets().sbl), 0, 5, harness::colour("grey")));
        EXPECT_TRUE(rows_are(background_of(main_widgets().sbl), 5, 100, step.left_segment));
        EXPECT_TRUE(rows_are(background_of(main_widgets().sbr), 5, 50, step.right_segment));
        expect_bar_shows_background(main_widgets().sbl);
        expect_bar_shows_background(main_widgets().sbr);
        EXPECT_EQ(harness::pixel_at(main_widgets().sbl, 3, 90), step.left_segment);
    }
}

TEST_F(Strip, EveryRepaintInstallsNewPixmapsAndFreesTheOldOnes) {
    // Filled in the order left bar, map, right bar; the second loop visits the widgets in the same
    // order and pairs them by index.
    std::vector<Pixmap> before;
    for (Widget child : {main_widgets().sbl, main_widgets().dam, main_widgets().sbr}) {
        Pixmap pixmap = None;
        XtVaGetValues(child, XmNbackgroundPixmap, &pixmap, nullptr);
        before.push_back(pixmap);
    }
    redraw_overview();
    harness::settle();
    // Static because only a lambda without captures converts to Xlib's C handler type, and it
    // cannot reach ordinary locals. The value outlives the test, hence the reset.
    static int bad_drawables;
    bad_drawables = 0;
    // Xlib's default handler ends the program on an error, and this test provokes errors on
    // purpose. Codes other than BadDrawable are ignored.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
        if (e->error_code == BadDrawable) ++bad_drawables;
        return 0;
    });
    Display* display = XtDisplay(main_widgets().dam);
    int i = 0;
    for (Widget child : {main_widgets().sbl, main_widgets().dam, main_widgets().sbr}) {
        Pixmap now = None;
        XtVaGetValues(child, XmNbackgroundPixmap, &now, nullptr);
        EXPECT_NE(now, before[i]);
        Window root;
        int x, y;
        unsigned width, height, border, depth;
        EXPECT_NE(XGetGeometry(display, now, &root, &x, &y, &width, &height, &border, &depth), 0);
        // Asking for the old pixmap must fail with BadDrawable. XSync() makes sure the error has
        // reached the counting handler before the previous one is put back.
        XGetGeometry(display, before[i], &root, &x, &y, &width, &height, &border, &depth);
        XSync(display, False);
        ++i;
    }
    XSetErrorHandler(previous);
    EXPECT_EQ(bad_drawables, 3) << "each old pixmap is gone";
}

struct InsertionCase {
    const char* name;
    Stretch inserted;
    const Widget* longer_bar;      // holds the inserted lines: 30 lines, 100 pixels
    const Widget* shorter_bar;     // holds 20 lines: 66 pixels, filler at row 33
    bool inserted_on_left;
};

TEST_F(Strip, InsertionShowsItsSegmentAndTwoLinesMeetingOnTheOtherSide) {
    const InsertionCase cases[] = {
        {"lines only on the right", right_only(10), &main_widgets().sbr, &main_widgets().sbl, false},
        {"lines only on the left", left_only(10), &main_widgets().sbl, &main_widgets().sbr, true},
    };
    const unsigned long same_colour = harness::colour("grey");
    const unsigned long insert_colour = harness::colour("orange");
    const unsigned long ink = pixel_resource(main_widgets().dam, XmNforeground);
    const unsigned long paper = pixel_resource(main_widgets().dam, XmNbackground);
    for (const InsertionCase& c : cases) {
        SCOPED_TRACE(c.name);
        load_stretches({same(10), c.inserted, same(10)});
        ASSERT_EQ(harness::height_of(*c.longer_bar), 100);
        ASSERT_EQ(harness::height_of(*c.shorter_bar), 66);
        Picture longer = background_of(*c.longer_bar);
        Picture shorter = background_of(*c.shorter_bar);
        EXPECT_TRUE(rows_are(longer, 0, 33, same_colour));
        EXPECT_TRUE(rows_are(longer, 33, 66, insert_colour));
        EXPECT_TRUE(rows_are(longer, 66, 100, same_colour));
        EXPECT_TRUE(rows_are(shorter, 0, 66, same_colour)) << "filler takes no room";

        Picture map = background_of(main_widgets().dam);
        const int last = map.width - 1;
        // The top line is level at row 33; the bottom line leaves the same
        // point on the short side and ends at row 65 on the long side.
        for (int x = 0; x <= last; ++x) EXPECT_EQ(map.at(x, 33), ink) << "column " << x;
        const int left_end = c.inserted_on_left ? 65 : 33;
        const int right_end = c.inserted_on_left ? 33 : 65;
        EXPECT_TRUE(line_drawn(map, left_end, right_end, ink));
        // The outermost columns are solid ink, so the columns just inside them are used to see
        // where the lines meet and part.
        const int next_to_short_side = c.inserted_on_left ? last - 1 : 1;
        const int next_to_long_side = c.inserted_on_left ? 1 : last - 1;
        for (int y = 0; y < map.height; ++y) {
            if (map.at(next_to_short_side, y) == ink) {
                EXPECT_TRUE(y >= 33 && y <= 35) << "the lines meet on the short side, row " << y;
            }
        }
        // Starts below the level line at row 33 and stops short of the slanting one near 65,
        // leaving a few rows of slack at each end.
        for (int y = 36; y < 62; ++y)
            EXPECT_EQ(map.at(next_to_long_side, y), paper) << "the lines part, row " << y;
    }
}

// Two empty files give a comparison without Blocks; one empty file gives a
// bar for no lines. Neither may produce a zero-sized window or pixmap, and
// nothing that walks the Blocks may stumble.
TEST_F(Strip, EmptyFilesKeepEveryPartOfTheStripAtLeastOnePixel) {
    struct EmptyCase {
        const char* name;
        std::string left, right;
        int left_height, right_height;
    };
    // A bar for no lines gets 1 pixel beside a file that has some, but when both files are empty
    // both bars take the full height.
    const EmptyCase cases[] = {
        {"two empty files", "", "", 100, 100},
        {"empty left file", "", harness::numbered_lines("right", 10), 1, 100},
        {"empty right file", harness::numbered_lines("left", 10), "", 100, 1},
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string l = harness::write_file("empty_left.txt", c.left);
        std::string r = harness::write_file("empty_right.txt", c.right);
        load_both_files(l.c_str(), l.c_str(), r.c_str(), r.c_str());
        harness::settle();
        if (c.left.empty() && c.right.empty()) {
            ASSERT_EQ(session().diff->first, nullptr) << "a comparison without Blocks";
        }
        EXPECT_EQ(harness::height_of(main_widgets().sbl), c.left_height);
        EXPECT_EQ(harness::height_of(main_widgets().sbr), c.right_height);
        for (Widget child : {main_widgets().sbl, main_widgets().dam, main_widgets().sbr}) {
            Picture background = background_of(child);
            EXPECT_GE(background.width, 1);
            EXPECT_EQ(background.height, harness::height_of(child));
        }
        const int top = main_view().position().top_row;
        // The jumps are called both without a widget and with a side bar, and side_bar_moved()
        // with value 0, which in an empty file is not the number of a real line.
        next_difference(nullptr);
        previous_difference(nullptr);
        next_unchosen_difference();
        next_difference(main_widgets().sbl);
        previous_difference(main_widgets().sbr);
        XmScrollBarCallbackStruct report{XmCR_VALUE_CHANGED, nullptr, 0, 0};
        side_bar_moved(main_widgets().sbl, nullptr, &report);
        side_bar_moved(main_widgets().sbr, nullptr, &report);
        harness::click(main_widgets().left_text, 20, 3);
        harness::click(main_widgets().right_text, 20, 40);
        choose_all(LEFT);
        // Without Blocks there is no difference that lacks a side, so the answer has to be true
        // there too.
        EXPECT_EQ(all_chosen(), true) << "every difference (if any) has a side";
        clear_choices();
        bool any_difference = false;
        for (Block* b = session().diff->first; b; b = b->next)
            if (b->left.kind != SAME) any_difference = true;
        // After clearing, only a comparison without differences still counts as fully chosen;
        // among these cases that is the pair of empty files.
        EXPECT_EQ(all_chosen(), !any_difference);
        harness::settle();
        EXPECT_EQ(main_view().position().top_row, top);
    }
}

// The strip is repainted while hidden and laid out again when shown.
TEST_F(Strip, HiddenStripFollowsChoicesAndComesBackLaidOut) {
    // The same call with client data 0 both hides and shows the strip, so it must be showing now
    // or the first call would do the opposite.
    ASSERT_TRUE(current_options().overview);
    options_menu_cb(nullptr, reinterpret_cast<XtPointer>(0), nullptr);
    harness::settle();
    ASSERT_FALSE(XtIsManaged(main_widgets().frame1));
    // Chosen while the strip is hidden; the colours checked after it returns show that the repaint
    // was not lost.
    choose_all(RIGHT);
    harness::settle();
    options_menu_cb(nullptr, reinterpret_cast<XtPointer>(0), nullptr);
    harness::settle();
    ASSERT_TRUE(XtIsManaged(main_widgets().frame1));
    EXPECT_EQ(harness::height_of(main_widgets().dam), strip_height);
    EXPECT_EQ(harness::height_of(main_widgets().sbl), 100);
    EXPECT_EQ(harness::height_of(main_widgets().sbr), 50);
    EXPECT_TRUE(rows_are(background_of(main_widgets().sbl), 5, 100, harness::colour("yellow")));
    EXPECT_TRUE(rows_are(background_of(main_widgets().sbr), 5, 50, harness::colour("light slate blue")));
    EXPECT_EQ(harness::grab(main_widgets().dam), background_of(main_widgets().dam));
    expect_bar_shows_background(main_widgets().sbr);
}

}  // namespace
