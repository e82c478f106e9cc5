// View → Find...: the dialog driven through the server (text typed into its
// field, its buttons and toggle clicked, F3 typed into the panes), the view
// moved to each match and the match's frame drawn in real pixels.
#include "find_support.h"

#include "current_difference.h"
#include "menus.h"
#include "startup.h"
#include "view.h"

#include <X11/IntrinsicP.h>
#include <X11/CoreP.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace find_test;

constexpr int context = 2;

// Rows (from 0) of the fixture below and what is found in them.
//   row  9, both files, same text:  "the Needle is here"
//   row 59, a change:    left "a needle on the left", right "changed on the right"
//   row 79, same text:   300 x's, " needle far out " and 60 y's
//   row 99, right only:  "NEEDLE on the right only"
// 121 rows: the left file's 120 lines and the right file's one more.
std::string fixture(bool right) {
    std::string text;
    for (int line = 1; line <= 120; ++line) {
        if (line == 10)
            text += "the Needle is here\n";
        else if (line == 60)
            text += right ? "changed on the right\n" : "a needle on the left\n";
        else if (line == 80)
            text += std::string(300, 'x') + " needle far out " + std::string(60, 'y') + "\n";
        else
            text += "line " + std::to_string(line) + "\n";
        if (right && line == 99) text += "NEEDLE on the right only\n";
    }
    return text;
}

// Whether the status line shows its whole report: the text's width fits in
// the label, which keeps one size.
bool status_shown_whole() {
    Widget label = dialog_part("find_status");
    if (!label) return false;
    XmString text = nullptr;
    XmRenderTable fonts = nullptr;
    Dimension width = 0;
    XtVaGetValues(label, XmNlabelString, &text, XmNrenderTable, &fonts, XmNwidth, &width, nullptr);
    const Dimension needed = text && fonts ? XmStringWidth(fonts, text) : 0;
    if (text) XmStringFree(text);
    return needed > 0 && needed <= width;
}

// The titles of the program's windows on the screen besides the main one.
void collect_titles(Widget widget, std::set<std::string>& titles) {
    if (!widget || widget->core.being_destroyed || !XtIsWidget(widget)) return;
    if (XtIsWMShell(widget) && XtIsRealized(widget) && widget != toplevel) {
        XWindowAttributes attributes;
        char* title = nullptr;
        XtVaGetValues(widget, XtNtitle, &title, nullptr);
        if (XGetWindowAttributes(XtDisplay(widget), XtWindow(widget), &attributes) &&
            attributes.map_state == IsViewable)
            titles.insert(title ? title : "");
    }
    for (Cardinal i = 0; i < widget->core.num_popups; ++i)
        collect_titles(widget->core.popup_list[i], titles);
    if (XtIsComposite(widget)) {
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(widget, XtNchildren, &children, XtNnumChildren, &count, nullptr);
        for (Cardinal i = 0; i < count; ++i) collect_titles(children[i], titles);
    }
}
std::set<std::string> windows_shown() {
    std::set<std::string> titles;
    collect_titles(toplevel, titles);
    return titles;
}

// Replaces the field's text by typing: select all, then the characters.
void type_needle(const std::string& needle) {
    Widget field = dialog_part("find_text");
    ASSERT_NE(field, nullptr);
    XmTextFieldSetString(field, const_cast<char*>(""));
    // Into the field as a user gets there: a click in it.
    XSetInputFocus(XtDisplay(field), XtWindow(find_shell()), RevertToParent, CurrentTime);
    harness::click(field, 5, harness::height_of(field) / 2);
    for (char c : needle) {
        std::vector<KeySym> modifiers;
        if (std::isupper(static_cast<unsigned char>(c))) modifiers.push_back(XK_Shift_L);
        type_into_dialog(field, c == ' ' ? XK_space
                                         : static_cast<KeySym>(std::tolower(static_cast<unsigned char>(c))),
                         modifiers);
    }
    char* typed = XmTextFieldGetString(field);
    EXPECT_EQ(std::string(typed), needle) << "the keys reached the field";
    XtFree(typed);
}

void set_ignore_case(bool on) {
    Widget toggle = dialog_part("ignore_case");
    ASSERT_NE(toggle, nullptr);
    if ((XmToggleButtonGetState(toggle) == True) != on) click_part("ignore_case");
    ASSERT_EQ(XmToggleButtonGetState(toggle) == True, on);
}

int last_top_row() {
    return harness::int_resource(main_widgets().sb, XmNmaximum) -
           harness::int_resource(main_widgets().sb, XmNsliderSize);
}

void expect_scrolls_equal_full_redraws(const char* what) {
    SCOPED_TRACE(what);
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
        const harness::Picture scrolled = harness::grab(pane);
        EXPECT_EQ(view_test::first_difference(scrolled, view_test::full_redraw(pane)), "");
    }
}

class Find : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The match's frame alone: the current difference's frame, which a
        // search brings by default, would draw over the same rows.
        view_test::ensure_started({"-xrm", "*linesOfContext: " + std::to_string(context), "-xrm",
                                   "*currentFrame: false"});
        // The panes stay fully visible beside the dialog, so moves copy-scroll.
        XtVaSetValues(toplevel, XmNwidth, 800, XmNheight, 560, nullptr);
        harness::settle();
    }
    void SetUp() override {
        harness::load_pair(fixture(false), fixture(true));
        ASSERT_EQ(session().diff->nrows, 121);
        ASSERT_FALSE(marked_match());
    }
    // Opens the dialog from the View menu's item, and puts it right of the
    // main window.
    static void open_dialog() {
        view_menu_cb(nullptr, reinterpret_cast<XtPointer>(static_cast<intptr_t>(ViewItem::find)), nullptr);
        harness::settle();
        Widget shell = find_shell();
        ASSERT_NE(shell, nullptr) << "the dialog is up";
        XtVaSetValues(shell, XmNx, 850, XmNy, 0, nullptr);
        harness::settle();
    }
};

// First in this program: before any search, F3 in a pane opens the dialog.
TEST_F(Find, F3BeforeAnySearchOpensTheDialogAndAfterItRepeatsTheSearch) {
    ASSERT_FALSE(latest_find_request()) << "no search may have run before this case";
    ASSERT_EQ(find_shell(), nullptr);
    harness::type_key(main_widgets().left_text, XK_F3);
    ASSERT_NE(find_shell(), nullptr) << "F3 opened the dialog";
    EXPECT_EQ(main_view().position().top_row, 0) << "and searched for nothing";
    XtVaSetValues(find_shell(), XmNx, 850, XmNy, 0, nullptr);
    harness::settle();

    type_needle("needle");
    type_into_dialog(dialog_part("find_text"), XK_Return);   // Return is Find Next
    ASSERT_TRUE(marked_match());
    EXPECT_EQ(marked_match()->row, 59);

    struct Step {
        KeySym key;
        bool shift;
        int row;
        Side side;
    } steps[] = {
        {XK_F3, false, 79, LEFT},   // on from the last match
        {XK_F3, true, 59, LEFT},    // back
        {XK_F3, true, 79, LEFT},    // back past the start, round to the last one
        {XK_F3, false, 59, LEFT},   // on past the end, round to the first
    };
    for (Widget typed_in : {main_widgets().left_text, main_widgets().right_text, dialog_part("find_text")}) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.shift ? "Shift+F3" : "F3") + " to row " + std::to_string(step.row));
            std::vector<KeySym> modifiers;
            if (step.shift) modifiers.push_back(XK_Shift_L);
            if (typed_in == dialog_part("find_text"))
                type_into_dialog(typed_in, step.key, modifiers);
            else
                harness::type_key(typed_in, step.key, modifiers);
            ASSERT_TRUE(marked_match());
            EXPECT_EQ(marked_match()->row, step.row);
            EXPECT_EQ(marked_match()->side, step.side);
            EXPECT_EQ(main_view().position().top_row, step.row - context);
        }
    }
}

struct SearchCase {
    const char* what;
    const char* needle;
    bool ignore_case;
    const char* button;       // find_next or find_previous
    int row;                  // -1: not found
    Side side;
    int begin;
    const char* status;       // how the status line begins
};

// One search after another with the same dialog, each from the last match.
TEST_F(Find, ButtonsFindForwardsBackwardsWithAndWithoutCaseAndSaySo) {
    open_dialog();
    const SearchCase cases[] = {
        {"first below the top, case matters", "needle", false, "find_next", 59, LEFT, 2,
         "Found on line 60 of the left file"},
        {"next", "needle", false, "find_next", 79, LEFT, 301, "Found on line 80 of the left file"},
        {"past the end, round to the first", "needle", false, "find_next", 59, LEFT, 2,
         "Wrapped past the end: found on line 60 of the left file"},
        {"back past the start, round to the last", "needle", false, "find_previous", 79, LEFT,
         301, "Wrapped past the start: found on line 80 of the left file"},
        {"ignoring case, on from row 79", "needle", true, "find_next", 99, RIGHT, 0,
         "Found on line 100 of the right file"},
        {"ignoring case, round to row 9", "needle", true, "find_next", 9, LEFT, 4,
         "Wrapped past the end: found on line 10 of the left file"},
        {"ignoring case, back round to row 99", "NEEDLE", true, "find_previous", 99, RIGHT, 0,
         "Wrapped past the start: found on line 100 of the right file"},
        {"case matters again: upper case only on the right", "NEEDLE", false, "find_previous",
         99, RIGHT, 0, "Wrapped past the start: found on line 100 of the right file"},
        {"mixed case found only ignoring case", "NeEdLe", false, "find_next", -1, LEFT, 0,
         "Not found: \"NeEdLe\""},
        {"the same, ignoring case, from the last match", "NeEdLe", true, "find_next", 9,
         LEFT, 4, "Wrapped past the end: found on line 10 of the left file"},
    };
    // A match inside a difference makes it the current difference; one in
    // equal lines leaves the current difference as it was.
    const Block* expected_current = nullptr;
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        type_needle(c.needle);
        set_ignore_case(c.ignore_case);
        const int top_before = main_view().position().top_row;
        const std::optional<FindMatch> before = marked_match();
        click_part(c.button);
        EXPECT_EQ(status().rfind(c.status, 0), 0u) << status();
        EXPECT_TRUE(status_shown_whole()) << status();
        if (c.row < 0) {
            EXPECT_EQ(main_view().position().top_row, top_before) << "nothing moves";
            ASSERT_TRUE(marked_match() && before);
            EXPECT_EQ(marked_match()->row, before->row) << "the mark stays";
            continue;
        }
        ASSERT_TRUE(marked_match());
        EXPECT_EQ(marked_match()->row, c.row);
        EXPECT_EQ(marked_match()->side, c.side);
        EXPECT_EQ(marked_match()->begin, c.begin);
        EXPECT_EQ(main_view().position().top_row, std::min(c.row - context, last_top_row()))
            << "linesOfContext rows above the match, as far as the view goes";
        EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNvalue), main_view().position().top_row);
        for (const Block* b = session().diff->first; b; b = b->next)
            if (b->firstrow <= c.row && c.row < b->firstrow + b->nrows && b->left.kind != SAME)
                expected_current = b;
        if (expected_current) {
            EXPECT_EQ(current_difference(), expected_current);
        }
    }
    EXPECT_NE(expected_current, nullptr) << "some match lay in a difference";
}

TEST_F(Find, NotFoundIsSaidInTheDialogAndNoOtherWindowComesUp) {
    open_dialog();
    type_needle("no such text");
    click_part("find_next");
    EXPECT_EQ(status(), "Not found: \"no such text\"");
    EXPECT_FALSE(marked_match());
    EXPECT_EQ(main_view().position().top_row, 0);
    EXPECT_EQ(windows_shown(), std::set<std::string>{"Parlox Find"});
    // An empty field finds nothing and asks for a text.
    type_needle("");
    click_part("find_previous");
    EXPECT_EQ(status(), "Type the text to find");
    EXPECT_EQ(windows_shown(), std::set<std::string>{"Parlox Find"});
}

TEST_F(Find, TheMatchFarRightIsScrolledIntoSightAndFramed) {
    open_dialog();
    type_needle("far out");
    click_part("find_next");
    ASSERT_TRUE(marked_match());
    EXPECT_EQ(marked_match()->row, 79);
    EXPECT_GT(main_view().position().h_offset, 0) << "the match lies beyond the first pane width";
    int length = 0;
    const char* text = row_text(79, LEFT, length);
    ASSERT_NE(text, nullptr);
    const int width = harness::width_of(main_widgets().left_text);
    EXPECT_GE(main_view().text_x(text, length, marked_match()->begin), 0);
    EXPECT_LE(main_view().text_x(text, length, marked_match()->end), width);
    const MarkSeen seen = mark_at(*marked_match());
    EXPECT_TRUE(seen.frame_over_match);
    EXPECT_TRUE(seen.background_beyond);
    expect_scrolls_equal_full_redraws("after the sideways move");

    // Back to a match near the left end: the view returns to the start of the lines.
    type_needle("a needle");
    click_part("find_previous");
    ASSERT_TRUE(marked_match());
    EXPECT_EQ(marked_match()->row, 59);
    EXPECT_EQ(main_view().position().h_offset, 0);
}

TEST_F(Find, TheFrameIsDrawnInItsPaneSurvivesScrollsAndGoesWithANewComparison) {
    open_dialog();
    type_needle("needle");
    set_ignore_case(true);
    // The spot of the first match, before any search: not framed.
    const MarkSeen before = mark_at(FindMatch{9, LEFT, 4, 10, false});
    EXPECT_FALSE(before.frame_over_match);

    click_part("find_next");
    ASSERT_TRUE(marked_match());
    ASSERT_EQ(marked_match()->row, 9);
    const FindMatch first = *marked_match();
    EXPECT_TRUE(mark_at(first).frame_over_match);
    EXPECT_TRUE(mark_at(first).background_beyond);
    // Only in its own pane, though the row shows the same text in both.
    EXPECT_FALSE(mark_at(FindMatch{9, RIGHT, 4, 10, false}).frame_over_match);
    expect_scrolls_equal_full_redraws("after the find");

    // Scrolled by keys with the frame on screen: copies and full redraws agree.
    for (KeySym key : {XK_Down, XK_Right, XK_Up, XK_Left}) {
        harness::type_key(main_widgets().left_text, key);
        expect_scrolls_equal_full_redraws(XKeysymToString(key));
    }
    EXPECT_TRUE(mark_at(first).frame_over_match);

    // The next match moves the frame: the old spot is plain again.
    click_part("find_next");
    ASSERT_TRUE(marked_match());
    ASSERT_EQ(marked_match()->row, 59);
    EXPECT_TRUE(mark_at(*marked_match()).frame_over_match);
    view_test::move_bar(main_widgets().sb, 0);
    harness::settle();
    EXPECT_FALSE(mark_at(first).frame_over_match) << "the first match is no longer framed";
    expect_scrolls_equal_full_redraws("after moving back to the top");

    // Away from the match, the next search starts from the top of the view.
    click_part("find_next");
    ASSERT_TRUE(marked_match());
    EXPECT_EQ(marked_match()->row, 9);

    // A match on the right pane is framed there.
    type_needle("right only");
    click_part("find_next");
    ASSERT_TRUE(marked_match());
    ASSERT_EQ(marked_match()->side, RIGHT);
    EXPECT_TRUE(mark_at(*marked_match()).frame_over_match);
    expect_scrolls_equal_full_redraws("a match on the right");

    // A new comparison forgets the match, and its panes show no frame.
    const FindMatch last = *marked_match();
    harness::load_pair(fixture(false), fixture(true));
    EXPECT_FALSE(marked_match());
    main_view().scroll_to_row(std::min(last.row - context, last_top_row()));
    harness::settle();
    ASSERT_EQ(main_view().position().top_row, std::min(last.row - context, last_top_row()));
    EXPECT_FALSE(mark_at(last).frame_over_match);
}

TEST_F(Find, ClosedDialogKeepsItsTextAndF3StillRepeatsTheSearch) {
    open_dialog();
    type_needle("needle");
    set_ignore_case(false);
    click_part("find_next");
    ASSERT_TRUE(marked_match());
    EXPECT_EQ(marked_match()->row, 59);

    click_part("close");
    EXPECT_EQ(find_shell(), nullptr) << "Close took the dialog away";
    harness::type_key(main_widgets().right_text, XK_F3);
    EXPECT_EQ(find_shell(), nullptr) << "F3 after a search does not bring it back";
    ASSERT_TRUE(marked_match());
    EXPECT_EQ(marked_match()->row, 79);
    EXPECT_EQ(main_view().position().top_row, 79 - context);

    // The window manager's close takes it away the same way.
    open_dialog();
    char* kept = XmTextFieldGetString(dialog_part("find_text"));
    EXPECT_STREQ(kept, "needle") << "the text typed before is still there";
    XtFree(kept);
    EXPECT_EQ(status(), "Found on line 80 of the left file") << "F3 reported in the dialog too";
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = XtWindow(find_shell());
    close.xclient.message_type = XInternAtom(XtDisplay(toplevel), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(XtDisplay(toplevel), "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(XtDisplay(toplevel), close.xclient.window, False, NoEventMask, &close);
    harness::settle();
    EXPECT_EQ(find_shell(), nullptr);
    open_dialog();
    EXPECT_NE(find_shell(), nullptr) << "and the View menu brings it back";
}

// Where a widget's window lies on the screen.
XRectangle on_screen(Widget widget) {
    Display* display = XtDisplay(widget);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, XtWindow(widget), DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return XRectangle{static_cast<short>(x), static_cast<short>(y),
                      static_cast<unsigned short>(harness::width_of(widget)),
                      static_cast<unsigned short>(harness::height_of(widget))};
}

bool overlap(const XRectangle& a, const XRectangle& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The band of the match's row in its pane, on the screen.
XRectangle match_row_on_screen(const FindMatch& match) {
    XRectangle pane = on_screen(pane_of(match.side));
    pane.y = static_cast<short>(pane.y + (match.row - main_view().position().top_row) * main_view().line_height());
    pane.height = static_cast<unsigned short>(main_view().line_height());
    return pane;
}

// Whether the whole row of the match is inside its pane.
bool match_row_in_pane(const FindMatch& match) {
    const int top = (match.row - main_view().position().top_row) * main_view().line_height();
    return top >= 0 && top + main_view().line_height() <= harness::height_of(pane_of(match.side));
}

// linesOfContext set for one case.
class ContextRows {
public:
    explicit ContextRows(int rows) : kept_(app_resources.lines_of_context) {
        app_resources.lines_of_context = rows;
    }
    ~ContextRows() { app_resources.lines_of_context = kept_; }
    ContextRows(const ContextRows&) = delete;
    ContextRows& operator=(const ContextRows&) = delete;

private:
    int kept_;
};

void resize_main_window(int width, int height) {
    XtVaSetValues(toplevel, XmNwidth, width, XmNheight, height, nullptr);
    harness::settle();
}

// With more rows of context than the panes hold, the match is shown on
// their last row, and Find Next goes on from it: from the match while the
// view stays where the search left it (even when a smaller window no longer
// shows it), from the top of the panes once the user moved them.
TEST_F(Find, WithMoreContextThanThePanesHoldFindNextGoesOnFromMatchToMatch) {
    ContextRows rows(1000);
    open_dialog();
    type_needle("needle");
    set_ignore_case(true);
    const int pane_rows = harness::height_of(main_widgets().left_text) / main_view().line_height();
    ASSERT_LT(pane_rows, 59) << "the context is taller than the panes";
    struct Step {
        int row;
        Side side;
    } steps[] = {{9, LEFT}, {59, LEFT}, {79, LEFT}, {99, RIGHT}, {9, LEFT}};
    for (const Step& step : steps) {
        SCOPED_TRACE("to row " + std::to_string(step.row));
        click_part("find_next");
        ASSERT_TRUE(marked_match());
        EXPECT_EQ(marked_match()->row, step.row) << status();
        EXPECT_EQ(marked_match()->side, step.side);
        EXPECT_TRUE(match_row_in_pane(*marked_match())) << "top row " << main_view().position().top_row;
        EXPECT_EQ(main_view().position().top_row, std::clamp(step.row - (pane_rows - 1), 0, last_top_row()))
            << "as much context as the panes show with the match";
        if (marked_match()->begin > 0) {   // a frame at the pane's left edge is not checked
            EXPECT_TRUE(mark_at(*marked_match()).frame_over_match);
        }
    }
    click_part("find_next");
    ASSERT_EQ(marked_match()->row, 59);

    // A smaller window: the match's row is below the panes now, but the view
    // has not moved, so Find Next goes on from the match.
    const int top = main_view().position().top_row;
    resize_main_window(800, 560 - 6 * main_view().line_height());
    ASSERT_EQ(main_view().position().top_row, top);
    ASSERT_FALSE(match_row_in_pane(*marked_match())) << "the match is out of sight";
    click_part("find_next");
    ASSERT_TRUE(marked_match());
    EXPECT_EQ(marked_match()->row, 79) << "not the same match again";
    EXPECT_TRUE(match_row_in_pane(*marked_match()));

    // Moved away by the user, to the top: Find Next starts from there.
    view_test::move_bar(main_widgets().sb, 0);
    harness::settle();
    click_part("find_next");
    ASSERT_TRUE(marked_match());
    EXPECT_EQ(marked_match()->row, 9);
    resize_main_window(800, 560);
}

// The dialog never covers the match it reported. It comes up over the middle
// of the main window, and on the last page a match need not be near the
// top of the panes: the dialog then moves off it, below or above it as the
// screen allows, and stays put where it covers nothing.
TEST_F(Find, TheDialogMovesOffTheMatchItReports) {
    struct Case {
        const char* what;
        int window_y;           // where the main window is
        bool at_screen_bottom;  // the dialog put there by the user, else as it comes up
        const char* needle;
        int row;
        Side side;
        bool covered;           // whether the dialog was over the match
    } cases[] = {
        {"on the last page, right pane", 0, false, "right only", 99, RIGHT, true},
        {"on the last page, left pane", 0, false, "ne 107", 107, LEFT, true},
        {"no room below on the screen", 1024 - 560, true, "ne 120", 120, LEFT, true},
        {"away from the dialog", 0, false, "Needle", 9, LEFT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XtVaSetValues(toplevel, XmNx, 0, XmNy, c.window_y, nullptr);
        harness::settle();
        // Shown anew, the dialog comes up centred over the main window.
        view_menu_cb(nullptr, reinterpret_cast<XtPointer>(static_cast<intptr_t>(ViewItem::find)), nullptr);
        harness::settle();
        ASSERT_NE(find_shell(), nullptr);
        if (c.at_screen_bottom) {
            XtVaSetValues(find_shell(), XmNx, 0, XmNy, 1024 - harness::height_of(find_shell()), nullptr);
            harness::settle();
        }
        view_test::move_bar(main_widgets().sb, 0);
        harness::settle();
        const XRectangle before = on_screen(find_shell());
        type_needle(c.needle);
        set_ignore_case(false);
        click_part("find_next");
        ASSERT_TRUE(marked_match()) << status();
        ASSERT_EQ(marked_match()->row, c.row);
        ASSERT_EQ(marked_match()->side, c.side);
        ASSERT_TRUE(match_row_in_pane(*marked_match()));
        const XRectangle row = match_row_on_screen(*marked_match());
        if (c.covered) {
            ASSERT_EQ(main_view().position().top_row, last_top_row()) << "on the last page";
            ASSERT_GT(c.row - main_view().position().top_row, context) << "not scrolled to the top";
        }
        EXPECT_EQ(overlap(before, row), c.covered) << "where the dialog came up";
        const XRectangle after = on_screen(find_shell());
        EXPECT_FALSE(overlap(after, row)) << "the dialog at " << after.x << "," << after.y
                                          << ", the row at " << row.x << "," << row.y;
        EXPECT_TRUE(after.x >= 0 && after.y >= 0 && after.x + after.width <= 1280 &&
                    after.y + after.height <= 1024)
            << "on the screen";
        if (!c.covered) {
            EXPECT_EQ(after.x, before.x) << "not moved";
            EXPECT_EQ(after.y, before.y) << "not moved";
        }
        EXPECT_TRUE(mark_at(*marked_match()).frame_over_match);
        click_part("close");
    }
    XtVaSetValues(toplevel, XmNx, 0, XmNy, 0, nullptr);
    harness::settle();
}

}  // namespace

TEST_F(Find, EscapeAnywhereInTheDialogClosesItAndKeepsItsText) {
    for (const char* part : {"find_text", "ignore_case", "find_next"}) {
        SCOPED_TRACE(part);
        open_dialog();
        type_needle("needle");
        type_into_dialog(dialog_part(part), XK_Escape);
        harness::settle();
        EXPECT_EQ(find_shell(), nullptr) << "Escape took the dialog away";
    }
    open_dialog();
    char* kept = XmTextFieldGetString(dialog_part("find_text"));
    EXPECT_STREQ(kept, "needle");
    XtFree(kept);
}
