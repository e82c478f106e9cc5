// Scrolling the two panes: the Scroll action and its keys, the view record,
// copy-scrolling checked against full redraws, covered panes, resizing.
#include "view_support.h"

#include "menus.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using harness::Picture;
using view_test::move_bar;

namespace {

// Kept at file level because an Xt warning handler is a plain function without client data. The
// test that reads it clears it before each call.
std::vector<std::string> warnings;

void capture_warning(String message) { warnings.push_back(message); }

void start_with_mixed_pair(int groups = 120) {
    view_test::ensure_started();
    std::string left, right;
    view_test::mixed_pair(groups, left, right);
    harness::load_pair(left, right);
}

// XmTextFieldGetString returns a copy that the caller must free with XtFree. atoi skips leading
// blanks, so a field showing "  5" gives 5.
int shown_line(Widget field) {
    char* text = XmTextFieldGetString(field);
    int line = std::atoi(text);
    XtFree(text);
    return line;
}

// Every pane invariant of the view record, against the scroll bars.
void expect_view_consistent() {
    // A comparison without blocks stops here, as the following lines read through first_block.
    // Call this only when a non-empty pair is loaded.
    ASSERT_NE(main_view().position().first_block, nullptr);
    // The top row is held twice, as a row number and as a block with an offset into it. With a
    // block starting at row 3 and an offset of 1, top_row must be 4.
    EXPECT_EQ(main_view().position().first_block->firstrow + main_view().position().block_offset, main_view().position().top_row);
    EXPECT_GE(main_view().position().block_offset, 0);
    // An offset equal to nrows would already be the first row of the next block, so the upper
    // bound is strict.
    EXPECT_LT(main_view().position().block_offset, main_view().position().first_block->nrows);
    EXPECT_EQ(main_view().position().top_row, harness::int_resource(main_widgets().sb, XmNvalue));
    EXPECT_EQ(main_view().position().h_offset, harness::int_resource(main_widgets().sbh, XmNvalue));
    // The line-number fields show the view's top lines.
    EXPECT_EQ(shown_line(main_widgets().linenuml), main_view().position().top_line[LEFT] + 1);
    // top_line counts from 0 and the fields count from 1, hence the added one.
    EXPECT_EQ(shown_line(main_widgets().linenumr), main_view().position().top_line[RIGHT] + 1);
}

// Grabs first and repaints afterwards, pane by pane, so what scrolling left is compared with a
// fresh drawing. The assertion returns from this helper only; a caller's loop has to look at
// HasFatalFailure() to stop.
void expect_panes_match_full_redraw(const std::string& context) {
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
        Picture scrolled = harness::grab(pane);
        Picture redrawn = view_test::full_redraw(pane);
        ASSERT_EQ(view_test::first_difference(scrolled, redrawn), "")
            << context << " in the " << (pane == main_widgets().left_text ? "left" : "right") << " pane";
    }
}

// A copy of a scroll bar's numbers at one moment. It does not follow the bar, so a Bar taken
// before a move can be used to work out where that move should end.
struct Bar {
    int value, slider, maximum, page;
    static Bar of(Widget bar) {
        return {harness::int_resource(bar, XmNvalue), harness::int_resource(bar, XmNsliderSize),
                harness::int_resource(bar, XmNmaximum), harness::int_resource(bar, XmNpageIncrement)};
    }
    // The slider takes up part of the range, so the greatest value is the maximum less its size:
    // 500 rows with a slider of 30 end at 470.
    int last() const { return maximum - slider; }
};

// One scrolling command: the argument of the Scroll action, the key with or without Control that
// stands for it, the bar it moves, and a function giving the new value from the bar's state before
// the move.
struct ScrollCase {
    const char* parameter;
    KeySym key;
    bool ctrl;
    bool vertical;
    int (*expected)(const Bar&);
};

// Cuts a target to what the bar can hold. With last() at 470, a page of 30 down from 460 ends at
// 470 and not at 490.
int clamp(const Bar& b, int v) { return std::max(0, std::min(v, b.last())); }

// Control turns the page keys sideways and makes Home and End vertical. The random tests pick an
// entry with below(12), so that number must change together with the table.
const ScrollCase scroll_cases[] = {
    {"PageDown", XK_Next, false, true, [](const Bar& b) { return clamp(b, b.value + b.page); }},
    {"PageUp", XK_Prior, false, true, [](const Bar& b) { return clamp(b, b.value - b.page); }},
    {"Down", XK_Down, false, true, [](const Bar& b) { return clamp(b, b.value + 1); }},
    {"Up", XK_Up, false, true, [](const Bar& b) { return clamp(b, b.value - 1); }},
    {"Left", XK_Left, false, false, [](const Bar& b) { return clamp(b, b.value - 1); }},
    {"Right", XK_Right, false, false, [](const Bar& b) { return clamp(b, b.value + 1); }},
    {"PageLeft", XK_Prior, true, false, [](const Bar& b) { return clamp(b, b.value - b.page); }},
    {"PageRight", XK_Next, true, false, [](const Bar& b) { return clamp(b, b.value + b.page); }},
    {"BeginLine", XK_Home, false, false, [](const Bar&) { return 0; }},
    {"EndLine", XK_End, false, false, [](const Bar& b) { return b.last(); }},
    {"BeginData", XK_Home, true, true, [](const Bar&) { return 0; }},
    {"EndData", XK_End, true, true, [](const Bar& b) { return b.last(); }},
};

// Starts away from both ends of both bars, so a step in either direction has room to show. The
// assertions also prove that the loaded pair is long and wide enough for row 200 and column 40.
void put_view_in_the_middle() {
    move_bar(main_widgets().sb, 200);
    move_bar(main_widgets().sbh, 40);
    harness::settle();
    ASSERT_EQ(main_view().position().top_row, 200);
    ASSERT_EQ(main_view().position().h_offset, 40);
}

// Runs one case by `act` and checks the bar it moves, the other bar, and the view.
template <typename Act>
void check_scroll_case(const ScrollCase& c, Act act) {
    SCOPED_TRACE(c.parameter);
    put_view_in_the_middle();
    Widget moved = c.vertical ? main_widgets().sb : main_widgets().sbh;
    Widget other = c.vertical ? main_widgets().sbh : main_widgets().sb;
    // Taken after positioning and before act, because c.expected() works from the state the
    // command starts with.
    Bar before = Bar::of(moved);
    // The bar that is not addressed must keep its value, which catches a command that moves both
    // or the wrong one.
    int other_before = harness::int_resource(other, XmNvalue);
    act(c);
    harness::settle();
    EXPECT_EQ(harness::int_resource(moved, XmNvalue), c.expected(before));
    EXPECT_EQ(harness::int_resource(other, XmNvalue), other_before);
    expect_view_consistent();
}

}  // namespace

TEST(Scroll, EachParameterDrivesItsScrollBar) {
    start_with_mixed_pair();
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text})
        for (const ScrollCase& c : scroll_cases)
            check_scroll_case(c, [pane](const ScrollCase& sc) {
                // Runs the action on the pane without typing: the key and the Control mask are
                // handed over as arguments.
                view_test::scroll(pane, sc.parameter, sc.key, sc.ctrl ? ControlMask : 0);
            });
}

TEST(Scroll, KeysTypedThroughTheServerReachThePanes) {
    start_with_mixed_pair();
    // The main window's keyboard follows the pointer (the application
    // defaults say so), whatever a window manager does with the focus.
    unsigned char policy = XmEXPLICIT;
    // policy starts as XmEXPLICIT, so the check passes only if the resource really is read and
    // holds XmPOINTER.
    XtVaGetValues(toplevel, XmNkeyboardFocusPolicy, &policy, nullptr);
    EXPECT_EQ(policy, XmPOINTER);
    // Keys reach a client only through the focus window, so the test gives the focus to the shell
    // itself instead of relying on a window manager.
    XSetInputFocus(XtDisplay(toplevel), XtWindow(toplevel), RevertToParent, CurrentTime);
    // The same table, but as a person types it with the pointer over a pane:
    // the key must get through the toolkit's focus handling to the pane.
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text})
        for (const ScrollCase& c : scroll_cases)
            check_scroll_case(c, [pane](const ScrollCase& sc) {
                // Here Control is typed as a key of its own around the main key, where the
                // previous test passes a modifier mask.
                std::vector<KeySym> modifiers;
                if (sc.ctrl) modifiers.push_back(XK_Control_L);
                harness::type_key(pane, sc.key, modifiers);
            });
}

TEST(Scroll, KeysFromXdotoolReachThePanes) {
    start_with_mixed_pair();
    struct Case {
        const char* keys;
        bool vertical;
        int (*expected)(const Bar&);
    } cases[] = {
        {"Next", true, [](const Bar& b) { return clamp(b, b.value + b.page); }},
        {"ctrl+Next", false, [](const Bar& b) { return clamp(b, b.value + b.page); }},
        {"ctrl+End", true, [](const Bar& b) { return b.last(); }},
        {"Home", false, [](const Bar&) { return 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        put_view_in_the_middle();
        Bar before = Bar::of(c.vertical ? main_widgets().sb : main_widgets().sbh);
        // The pointer goes to 20,20 inside the right pane before the key is sent, since the
        // keyboard follows the pointer. The window id is written as a decimal number.
        std::string command = "xdotool mousemove --window " +
                              std::to_string(XtWindow(main_widgets().right_text)) + " 20 20 key " + c.keys;
        // A missing or failing xdotool gives a status other than 0 and stops the test here, before
        // it could look like a scrolling failure.
        ASSERT_EQ(std::system(command.c_str()), 0);
        harness::settle();
        EXPECT_EQ(harness::int_resource(c.vertical ? main_widgets().sb : main_widgets().sbh, XmNvalue), c.expected(before));
        expect_view_consistent();
    }
}

TEST(Scroll, WrongCallsWarnAndLeaveTheViewAlone) {
    start_with_mixed_pair();
    put_view_in_the_middle();
    // Sends Xt's warnings to the list above, so that their text can be compared.
    XtAppSetWarningHandler(app_context, capture_warning);
    XEvent event = view_test::key_event(main_widgets().left_text, XK_Next);
    // Long enough to show whether the message carries the whole argument: the expected text below
    // repeats all 2000 characters.
    const std::string long_parameter(2000, 'x');
    // The count must be exactly one, and the name must match exactly: lower case and a trailing
    // blank are both refused.
    struct Case {
        std::vector<std::string> params;
        std::string message;
    } cases[] = {
        {{}, "Illegal number of arguments to action proc Scroll (\"0\")"},
        {{"PageDown", "PageUp"}, "Illegal number of arguments to action proc Scroll (\"2\")"},
        {{"pagedown"}, "Illegal argument to action proc Scroll (\"pagedown\")"},
        {{"PageDown "}, "Illegal argument to action proc Scroll (\"PageDown \")"},
        {{long_parameter}, "Illegal argument to action proc Scroll (\"" + long_parameter + "\")"},
    };
    for (const Case& c : cases) {
        warnings.clear();
        std::vector<String> params;
        // Xt wants non-const strings, so the const is cast away. The pointers lead into c.params,
        // which outlives the call.
        for (const std::string& p : c.params) params.push_back(const_cast<String>(p.c_str()));
        XtCallActionProc(main_widgets().left_text, "Scroll", &event, params.data(),
                         static_cast<Cardinal>(params.size()));
        harness::settle();
        // Asserted before warnings[0] is read, since indexing an empty list is undefined. The list
        // was cleared for this case, so one entry means one warning from this call.
        ASSERT_EQ(warnings.size(), 1u) << c.message;
        EXPECT_EQ(warnings[0], c.message);
        // 200 and 40 are the values put_view_in_the_middle() set; no case may move away from them.
        EXPECT_EQ(main_view().position().top_row, 200);
        EXPECT_EQ(main_view().position().h_offset, 40);
    }
}

TEST(Scroll, RowStepsCrossBlockBoundaries) {
    view_test::ensure_started();
    // Rows: SAME 0-2, DIFF 3-4 (1 left line, 2 right), SAME 5-7, then many more.
    std::string tail = harness::numbered_lines("tail", 200);
    harness::load_pair("a\nb\nc\nold\nd\ne\nf\n" + tail, "a\nb\nc\nnew\nnewer\nd\ne\nf\n" + tail);
    Block* same = session().diff->first;
    Block* change = same->next;
    // Confirms the layout that the row numbers below rest on: a SAME block of three rows, then the
    // change.
    ASSERT_EQ(change->left.kind, DIFF);
    // Row 2 is the last row of the first block, so a single step down has to enter the next one.
    move_bar(main_widgets().sb, 2);
    harness::settle();
    ASSERT_EQ(main_view().position().first_block, same);

    view_test::scroll(main_widgets().left_text, "Down", XK_Down);
    EXPECT_EQ(main_view().position().first_block, change);
    EXPECT_EQ(main_view().position().block_offset, 0);
    view_test::scroll(main_widgets().left_text, "Down", XK_Down);
    EXPECT_EQ(main_view().position().first_block, change);
    EXPECT_EQ(main_view().position().block_offset, 1);
    // The top row is now left-side filler: the left number is the next line.
    EXPECT_EQ(main_view().position().top_line[LEFT], 4);
    EXPECT_EQ(main_view().position().top_line[RIGHT], 4);
    harness::settle();
    // Compares the text itself, as the number is padded with blanks to three characters, which
    // shown_line() would not notice.
    EXPECT_STREQ(XmTextFieldGetString(main_widgets().linenuml), "  5");
    view_test::scroll(main_widgets().left_text, "Down", XK_Down);
    EXPECT_EQ(main_view().position().first_block, change->next);
    // Going up enters the change at its last row, so the offset is 1 and not 0.
    view_test::scroll(main_widgets().left_text, "Up", XK_Up);
    EXPECT_EQ(main_view().position().first_block, change);
    EXPECT_EQ(main_view().position().block_offset, 1);
    // The first step goes from row 4 to row 3, still in the change; the second reaches row 2, the
    // last of the three rows of the first block, hence offset 2.
    view_test::scroll(main_widgets().left_text, "Up", XK_Up);
    view_test::scroll(main_widgets().left_text, "Up", XK_Up);
    EXPECT_EQ(main_view().position().first_block, same);
    EXPECT_EQ(main_view().position().block_offset, 2);
    expect_view_consistent();

    // The last page: one more row down changes nothing.
    view_test::scroll(main_widgets().left_text, "EndData", XK_End, ControlMask);
    int last = main_view().position().top_row;
    // The last top row leaves exactly one page: the total number of rows less the slider size.
    EXPECT_EQ(last, session().diff->nrows - harness::int_resource(main_widgets().sb, XmNsliderSize));
    view_test::scroll(main_widgets().left_text, "Down", XK_Down);
    EXPECT_EQ(main_view().position().top_row, last);
    expect_view_consistent();
}

// The numbers in the line-number fields at each top row of a small
// comparison: a change of one left line into two right lines at row 3, so
// row 4 is left-side filler and shows the next left line.
TEST(Scroll, TheLineNumberFieldsShowEachFilesTopLine) {
    view_test::ensure_started();
    std::string tail = harness::numbered_lines("tail", 200);
    harness::load_pair("a\nb\nc\nold\nd\ne\nf\n" + tail, "a\nb\nc\nnew\nnewer\nd\ne\nf\n" + tail);
    struct Case {
        int row, left, right;
    } cases[] = {{0, 1, 1}, {2, 3, 3}, {3, 4, 4}, {4, 5, 5}, {5, 5, 6}, {7, 7, 8}, {20, 20, 21}, {3, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        move_bar(main_widgets().sb, c.row);
        harness::settle();
        ASSERT_EQ(main_view().position().top_row, c.row);
        EXPECT_EQ(shown_line(main_widgets().linenuml), c.left);
        EXPECT_EQ(shown_line(main_widgets().linenumr), c.right);
    }
}

TEST(Scroll, AnySequenceOfMovesLeavesThePanesAsAFullRedraw) {
    start_with_mixed_pair(400);
    // A fixed seed makes the sequence the same in each run, so the step named in a failure can be
    // reached again.
    view_test::Random random(7);
    for (int step = 0; step < 160; ++step) {
        std::string what;
        switch (random.below(5)) {
        // Two of the five outcomes call the action directly; the others set the vertical bar, set
        // the horizontal bar, or type the key.
        case 0:
        case 1: {
            const ScrollCase& c = scroll_cases[random.below(12)];
            what = c.parameter;
            view_test::scroll(random.below(2) ? main_widgets().left_text : main_widgets().right_text, c.parameter, c.key,
                              c.ctrl ? ControlMask : 0);
            break;
        }
        case 2: {
            // A jump, often by more than a pane, sometimes by a few rows.
            Bar b = Bar::of(main_widgets().sb);
            // Half of the moves go anywhere in the range. The other half add between -4 and 4 rows
            // to the current value and are cut to the range.
            int value = random.below(2) ? random.below(b.last() + 1)
                                        : clamp(b, b.value + random.below(9) - 4);
            what = "sb to " + std::to_string(value);
            move_bar(main_widgets().sb, value);
            break;
        }
        case 3: {
            Bar b = Bar::of(main_widgets().sbh);
            int value = random.below(2) ? random.below(b.last() + 1)
                                        : clamp(b, b.value + random.below(9) - 4);
            what = "sbh to " + std::to_string(value);
            move_bar(main_widgets().sbh, value);
            break;
        }
        default: {
            const ScrollCase& c = scroll_cases[random.below(12)];
            what = std::string("typed ") + c.parameter;
            std::vector<KeySym> modifiers;
            if (c.ctrl) modifiers.push_back(XK_Control_L);
            // The same commands typed as real key presses, so toolkit dispatch is mixed in with
            // direct calls.
            harness::type_key(random.below(2) ? main_widgets().left_text : main_widgets().right_text, c.key, modifiers);
            break;
        }
        }
        // Checked after each single step, so the message names the first move that went wrong and
        // not a later one that inherited the damage.
        expect_view_consistent();
        expect_panes_match_full_redraw("step " + std::to_string(step) + ": " + what);
        // A fatal assertion inside the helpers returns only from the helper, so the loop has to
        // end itself.
        if (HasFatalFailure()) return;
    }
}

namespace {

// A plain window of the test's own, over part of a widget's window.
struct Cover {
    Display* display;
    Window window;
    XRectangle in_pane;     // the covered part, in the pane's coordinates
    Cover(Widget pane, int x, int y, int width, int height) : display(XtDisplay(pane)) {
        int root_x, root_y;
        Window child;
        // The cover is a child of the root window, so the position given in pane coordinates is
        // turned into root coordinates. Negative values are fine and lie left of or above the
        // pane.
        XTranslateCoordinates(display, XtWindow(pane), DefaultRootWindow(display), x, y, &root_x,
                              &root_y, &child);
        XSetWindowAttributes attributes{};
        // Keeps a window manager from moving or framing the window, which would cover a different
        // part than the one recorded.
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
        window = XCreateWindow(display, DefaultRootWindow(display), root_x, root_y, width, height,
                               0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &attributes);
        // XRectangle holds 16-bit fields, hence the casts. first_difference() is given this
        // rectangle so that the covered part does not count.
        in_pane = {static_cast<short>(x), static_cast<short>(y),
                   static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
        XMapRaised(display, window);
        // Lets the events caused by the covering be handled before the test goes on scrolling.
        harness::settle();
    }
    // May be called by hand and again by the destructor: window is set to 0, so the second call
    // destroys nothing.
    void remove() {
        if (window) XDestroyWindow(display, window);
        window = 0;
        harness::settle();
    }
    ~Cover() { remove(); }
};

// Makes the moves without settling in between, so the caller must settle before it grabs a
// picture. The commands go to the left pane, yet both panes follow, since they share the scroll
// bars.
void random_moves(view_test::Random& random, int count) {
    for (int i = 0; i < count; ++i) {
        const ScrollCase& c = scroll_cases[random.below(12)];
        view_test::scroll(main_widgets().left_text, c.parameter, c.key, c.ctrl ? ControlMask : 0);
    }
}

}  // namespace

TEST(Scroll, PartlyCoveredPaneIsRedrawnAndUncoveringShowsThePosition) {
    start_with_mixed_pair(300);
    view_test::Random random(11);
    {
        // Covers 120 by 90 pixels in the middle of the right pane. Copying pixels cannot supply
        // the part under the cover, so rows that scroll out from beneath it must be drawn anew.
        Cover cover(main_widgets().right_text, 40, 60, 120, 90);
        for (int step = 0; step < 30; ++step) {
            random_moves(random, 1);
            harness::settle();
            Picture scrolled = harness::grab(main_widgets().right_text);
            Picture redrawn = view_test::full_redraw(main_widgets().right_text);
            // The covered rectangle is left out of the comparison; what counts is the visible part
            // around it.
            ASSERT_EQ(view_test::first_difference(scrolled, redrawn, &cover.in_pane), "")
                << "step " << step;
            expect_panes_match_full_redraw("left pane, step " + std::to_string(step));
        }
    }
    // The cover was destroyed at the end of its block, so both panes are compared here in full,
    // with nothing left out.
    expect_panes_match_full_redraw("after uncovering");

    // A pane that is wholly covered is not drawn while hidden; uncovering it
    // shows the position it has now.
    {
        // Reaches five pixels past the pane on each side, so that no edge stays visible.
        Cover cover(main_widgets().left_text, -5, -5, harness::width_of(main_widgets().left_text) + 10,
                    harness::height_of(main_widgets().left_text) + 10);
        random_moves(random, 25);
        harness::settle();
        // Removed by hand because the grab must come after uncovering; the destructor would act
        // only at the end of the block.
        cover.remove();
        // Taken before full_redraw(), so it shows what uncovering alone brought up after 25 hidden
        // moves.
        Picture uncovered = harness::grab(main_widgets().left_text);
        EXPECT_EQ(view_test::first_difference(uncovered, view_test::full_redraw(main_widgets().left_text)), "");
    }
}

TEST(Scroll, LongLinesScrollSidewaysWithoutLosingTheirPlace) {
    view_test::ensure_started();
    std::string pattern = "abcdefghij";
    std::string long_line;
    for (int i = 0; i < 20000; ++i) long_line += pattern;
    harness::load_pair("x\n" + long_line + "\ny\n", "x\n" + long_line + "\nz\n");
    // 20000 repeats of ten characters give 200000, so the bar counts columns here and not pixels.
    EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNmaximum), 200000);
    int row_height = main_view().line_height();
    // Takes row 1, the long line. The short lines above and below it are left out because they
    // scroll out of view and would spoil the comparison with the start.
    auto band = [row_height](Widget pane) {
        Picture p = harness::grab(pane);
        Picture b;
        b.width = p.width;
        b.height = row_height;
        for (int y = row_height; y < 2 * row_height; ++y)
            for (int x = 0; x < p.width; ++x) b.pixels.push_back(p.at(x, y));
        return b;
    };
    Picture at_start = band(main_widgets().left_text);
    // The pattern repeats every ten columns, so far out the row must look
    // exactly as it does at the start.
    for (int offset : {100000, 150000, 1000}) {
        move_bar(main_widgets().sbh, offset);
        harness::settle();
        EXPECT_EQ(view_test::first_difference(band(main_widgets().left_text), at_start), "") << offset;
        expect_panes_match_full_redraw("offset " + std::to_string(offset));
    }
    view_test::scroll(main_widgets().left_text, "EndLine", XK_End);
    // The farthest offset leaves one pane width of text in view: 200000 columns less the slider
    // size.
    EXPECT_EQ(main_view().position().h_offset, 200000 - harness::int_resource(main_widgets().sbh, XmNsliderSize));
    expect_panes_match_full_redraw("end of line");
}

TEST(Scroll, ResizingFitsTheSlidersToThePane) {
    start_with_mixed_pair(60);
    auto resize = [](int width, int height) {
        XtVaSetValues(toplevel, XmNwidth, width, XmNheight, height, nullptr);
        harness::settle();
    };
    auto expect_sliders_fit = [] {
        // Whole-number division counts complete rows only: 500 pixels at a line height of 14 make
        // 35 rows, and the 10 pixels left over do not enlarge the slider.
        int rows = harness::height_of(main_widgets().right_text) / main_view().line_height();
        int columns = harness::width_of(main_widgets().right_text) / main_view().font().char_width;
        // Limited by the number of rows, as a slider cannot be larger than the bar's range when
        // the whole comparison fits.
        EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNsliderSize), std::min(rows, session().diff->nrows));
        EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNpageIncrement), std::min(rows, session().diff->nrows));
        EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNsliderSize), std::min(columns, session().diff->maxcols));
        EXPECT_EQ(harness::int_resource(main_widgets().sbh, XmNpageIncrement),
                  std::min(columns, session().diff->maxcols));
        expect_view_consistent();
    };
    resize(700, 500);
    expect_sliders_fit();
    resize(1000, 300);
    expect_sliders_fit();

    // At the last page, a taller window keeps the last page full.
    view_test::scroll(main_widgets().left_text, "EndData", XK_End, ControlMask);
    // Both bars now stand at their ends, where a larger pane makes the old values too large for
    // the new range.
    view_test::scroll(main_widgets().left_text, "EndLine", XK_End);
    int rows_before = harness::height_of(main_widgets().right_text) / main_view().line_height();
    resize(900, 600);
    int rows_after = harness::height_of(main_widgets().right_text) / main_view().line_height();
    // Makes sure that the taller window really shows more rows; without that the next check would
    // prove nothing.
    ASSERT_GT(rows_after, rows_before);
    // The top row has to move back as the pane grows. With 400 rows and a pane going from 20 to 35
    // rows it falls from 380 to 365.
    EXPECT_EQ(main_view().position().top_row, session().diff->nrows - rows_after);
    expect_sliders_fit();
    expect_panes_match_full_redraw("after growing at the end");

    // Tall enough for everything: the whole range, from the first row.
    resize(900, 300);
    harness::load_pair(harness::numbered_lines("l", 20), harness::numbered_lines("l", 22));
    // Row 1 is reachable only while the comparison does not fit the pane, which the assertion
    // below confirms for the low window.
    move_bar(main_widgets().sb, 1);
    harness::settle();
    ASSERT_EQ(main_view().position().top_row, 1);
    // Once the rows fit, the slider fills the whole range and 0 is the one value left, so the view
    // must return to the first row.
    resize(900, 800);
    EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNsliderSize), session().diff->nrows);
    EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNmaximum), session().diff->nrows);
    EXPECT_EQ(main_view().position().top_row, 0);
    expect_view_consistent();
}

TEST(Scroll, AnEmptyComparisonScrollsAndDrawsWithoutHarm) {
    view_test::ensure_started();
    harness::load_pair("", "", "empty1", "empty2");
    // An empty comparison has no blocks, so the view's first_block must stay null.
    // expect_view_consistent() cannot be used here because it requires a block.
    ASSERT_EQ(session().diff->first, nullptr);
    for (const ScrollCase& c : scroll_cases)
        view_test::scroll(main_widgets().left_text, c.parameter, c.key, c.ctrl ? ControlMask : 0);
    harness::type_key(main_widgets().right_text, XK_Next);
    harness::settle();
    EXPECT_EQ(main_view().position().top_row, 0);
    EXPECT_EQ(main_view().position().first_block, nullptr);
    Pixel background = 0;
    XtVaGetValues(main_widgets().left_text, XmNbackground, &background, nullptr);
    Picture picture = view_test::full_redraw(main_widgets().left_text);
    // With no rows there is neither text nor a row colour, so the whole pane must show its plain
    // background.
    for (unsigned long pixel : picture.pixels) ASSERT_EQ(pixel, background);
}

TEST(Scroll, WideningOrHidingTheStripAtTheRightEndLeavesAFullRedraw) {
    start_with_mixed_pair(60);
    // Sets the size through the toolkit, which knows the new width before the server does. The
    // next helper goes the other way round.
    auto resize_shell = [](int width) {
        XtVaSetValues(toplevel, XmNwidth, width, XmNheight, 500, nullptr);
    };
    // Without a window manager xdotool resizes the window itself, so the
    // toolkit learns of the new size from the server.
    auto resize_window = [](int width) {
        std::string command = "xdotool windowsize " + std::to_string(XtWindow(toplevel)) + " " +
                              std::to_string(width) + " 500";
        ASSERT_EQ(std::system(command.c_str()), 0);
    };
    // The callback is called directly with null arguments and switches the strip over, so two
    // calls bring back the first state.
    auto toggle_strip = [] { options_menu_cb(nullptr, nullptr, nullptr); };
    // std::function is needed because some of the entries capture the resize helpers by reference.
    // The order matters: the second toggle shows the strip again only because the first one hid
    // it.
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"widened by the toolkit", [&] { resize_shell(1000); }},
        {"widened by a little", [&] { resize_shell(730); }},
        {"widened through the server", [&] { resize_window(1100); }},
        {"strip switched off", toggle_strip},
        {"strip switched on again", toggle_strip},
        {"narrowed", [&] { resize_shell(600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same width and the right end. There the offset is at its
        // limit, so a wider pane must lower it and move the text as well as fill the new strip.
        resize_shell(700);
        harness::settle();
        view_test::scroll(main_widgets().left_text, "EndLine", XK_End);
        harness::settle();
        // At offset 0 widening would not shift the text, and the case would test nothing.
        ASSERT_GT(main_view().position().h_offset, 0);
        c.act();
        harness::settle();
        expect_view_consistent();
        expect_panes_match_full_redraw(c.what);
    }
    // The two toggles must have cancelled out, so the strip is shown again for whatever runs next.
    ASSERT_TRUE(current_options().overview);
}

TEST(Scroll, BothPanesAlwaysHaveTheSameSize) {
    start_with_mixed_pair(20);
    auto toggle_strip = [] { options_menu_cb(nullptr, nullptr, nullptr); };
    // strip only labels the pass and does not set the option. The state comes from toggle_strip()
    // at the end of each pass, so the first pass relies on the strip being shown at the start.
    for (bool strip : {true, false}) {
        // Even and odd widths take turns, so the space for two equal panes does not always divide
        // evenly.
        for (int width : {700, 701, 702, 703, 853, 1000, 999, 640, 641}) {
            SCOPED_TRACE("window width " + std::to_string(width) +
                         (strip ? ", strip shown" : ", strip hidden"));
            XtVaSetValues(toplevel, XmNwidth, width, XmNheight, 500, nullptr);
            harness::settle();
            EXPECT_EQ(harness::width_of(main_widgets().left_text), harness::width_of(main_widgets().right_text));
            EXPECT_EQ(harness::height_of(main_widgets().left_text), harness::height_of(main_widgets().right_text));
            // The bar between them keeps its width, and the panes lose at
            // most the odd pixel.
            EXPECT_EQ(harness::width_of(main_widgets().sb), 20);
            // Bounds the space lost. With a form 701 pixels wide each pane needs at least 339,
            // since 2 * 339 + 23 = 701; at 338 the sum would be 699 and fail.
            EXPECT_GE(2 * harness::width_of(main_widgets().left_text) + 20 + 2 + 1,
                      harness::width_of(main_widgets().form2));
        }
        toggle_strip();
        harness::settle();
    }
    // Two passes toggle the strip twice, which leaves the option as it was.
    ASSERT_TRUE(current_options().overview);
}
