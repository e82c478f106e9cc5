// The main window as built: widget names, classes, its laid-out geometry, callbacks,
// menus and their labels, File sensitivity, the Options toggles, the about
// box and Exit.
#include "view_support.h"

#include "icon.h"
#include "about.h"
#include "menus.h"
#include "startup.h"
#include "x_util.h"
#include "view.h"

#include <X11/CoreP.h>
#include <X11/IntrinsicP.h>
#include <X11/extensions/XTest.h>
#include <Xm/TextF.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>


namespace {

// The text of a compound string, with a line feed for each separator.
std::string text_of(XmString string) {
    Arg args[3];
    XmString separator = XmStringSeparatorCreate();
    // When unparsing, a mapping works backwards: a component equal to the substitute, here a
    // separator, is written out as the pattern, a line feed. Without the mapping the lines would
    // run together.
    XtSetArg(args[0], XmNincludeStatus, XmINSERT);
    XtSetArg(args[1], XmNpattern, const_cast<char*>("\n"));
    XtSetArg(args[2], XmNsubstitute, separator);
    XmParseMapping newline = XmParseMappingCreate(args, 3);
    XmParseTable table = &newline;
    char* text = static_cast<char*>(XmStringUnparse(string, nullptr, XmCHARSET_TEXT,
                                                    XmCHARSET_TEXT, table, 1, XmOUTPUT_ALL));
    // A null result becomes an empty string, since building a std::string from a null pointer is
    // not allowed.
    std::string result = text ? text : "";
    XtFree(text);
    XmParseMappingFree(newline);
    XmStringFree(separator);
    return result;
}

// Gives null when the menu has no child of that name, which the item count check relies on.
Widget item(Widget menu, const char* name) { return XtNameToWidget(menu, name); }

// A rectangle in the parent's coordinates, border included. Two of them can be compared directly
// only for widgets with the same parent; across parents the tests use Box instead.
struct Geometry {
    int x, y, width, height;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

// The border is counted on both sides, so a width of 100 with a border of 2 gives 104, the space
// the widget really takes up in its parent.
Geometry geometry(Widget widget) {
    Position x = 0, y = 0;
    Dimension width = 0, height = 0, border = 0;
    XtVaGetValues(widget, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height,
                  XmNborderWidth, &border, nullptr);
    return {x, y, width + 2 * border, height + 2 * border};
}

}  // namespace

// Pins down the names, classes and parents that resource settings and name searches depend on.
// Both panes are called "text", so a search by that name cannot tell them apart, and the test
// reaches them through the stored pointers.
TEST(MainWindow, WidgetTreeHasItsNamesClassesAndParents) {
    view_test::ensure_started();
    struct Case {
        Widget widget;
        const char* name;
        WidgetClass widget_class;
        Widget parent;
    } cases[] = {
        {main_widgets().mainw, "mainw", xmMainWindowWidgetClass, toplevel},
        {main_widgets().menubar, "menubar", xmRowColumnWidgetClass, main_widgets().mainw},
        {main_widgets().form1, "form1", xmFormWidgetClass, main_widgets().mainw},
        {main_widgets().frame1, "frame1", xmFrameWidgetClass, main_widgets().form1},
        {main_widgets().form3, "form3", xmFormWidgetClass, main_widgets().frame1},
        {main_widgets().sbl, "sbl", xmScrollBarWidgetClass, main_widgets().form3},
        {main_widgets().dam, "dam", xmDrawingAreaWidgetClass, main_widgets().form3},
        {main_widgets().sbr, "sbr", xmScrollBarWidgetClass, main_widgets().form3},
        {main_widgets().frame2, "frame2", xmFrameWidgetClass, main_widgets().form1},
        {main_widgets().form4, "form4", xmFormWidgetClass, main_widgets().frame2},
        {main_widgets().form2, "form2", xmFormWidgetClass, main_widgets().form4},
        {main_widgets().sbh, "sbh", xmScrollBarWidgetClass, main_widgets().form4},
        {main_widgets().sb, "sb", xmScrollBarWidgetClass, main_widgets().form2},
        {main_widgets().form21, "form21", xmFormWidgetClass, main_widgets().form2},
        {main_widgets().frame3, "frame3", xmFrameWidgetClass, main_widgets().form21},
        {main_widgets().fnamel, "fnamel", xmLabelWidgetClass, main_widgets().frame3},
        {main_widgets().frame31, "frame31", xmFrameWidgetClass, main_widgets().form21},
        {main_widgets().linenuml, "linenuml", xmTextFieldWidgetClass, main_widgets().frame31},
        {main_widgets().form22, "form22", xmFormWidgetClass, main_widgets().form2},
        {main_widgets().frame4, "frame4", xmFrameWidgetClass, main_widgets().form22},
        {main_widgets().fnamer, "fnamer", xmLabelWidgetClass, main_widgets().frame4},
        {main_widgets().frame41, "frame41", xmFrameWidgetClass, main_widgets().form22},
        {main_widgets().linenumr, "linenumr", xmTextFieldWidgetClass, main_widgets().frame41},
        {main_widgets().left_text, "text", xmDrawingAreaWidgetClass, main_widgets().form2},
        {main_widgets().right_text, "text", xmDrawingAreaWidgetClass, main_widgets().form2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.widget, nullptr);
        EXPECT_STREQ(XtName(c.widget), c.name);
        EXPECT_EQ(XtClass(c.widget), c.widget_class);
        EXPECT_EQ(XtParent(c.widget), c.parent);
    }
    // The strip's three children in creation order, which the strip's layout reads.
    WidgetList children = nullptr;
    // The count must be a Cardinal to match what the toolkit writes. The children array belongs to
    // the form itself and is not freed here.
    Cardinal count = 0;
    XtVaGetValues(main_widgets().form3, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(children[0], main_widgets().sbl);
    EXPECT_EQ(children[1], main_widgets().dam);
    EXPECT_EQ(children[2], main_widgets().sbr);
    // The left pane is created first, so it comes before the right one.
    EXPECT_LT(geometry(main_widgets().left_text).x, geometry(main_widgets().right_text).x);

    // Being a child of the main window is not enough: it lays out the menu bar and the work area
    // through these two resources, so they are checked separately.
    Widget menu_bar = nullptr, work = nullptr;
    XtVaGetValues(main_widgets().mainw, XmNmenuBar, &menu_bar, XmNworkWindow, &work, nullptr);
    EXPECT_EQ(menu_bar, main_widgets().menubar);
    EXPECT_EQ(work, main_widgets().form1);
}

// Where a widget lies on the screen.
struct Box {
    int left, top, right, bottom;   // right and bottom are one past the last pixel
    int width() const { return right - left; }
};

// Translates the widget's own origin to screen coordinates, so boxes of widgets with different
// parents can be compared. Unlike geometry(), it leaves the border out.
Box box_of(Widget widget) {
    Position x = 0, y = 0;
    XtTranslateCoords(widget, 0, 0, &x, &y);
    Dimension width = 0, height = 0;
    XtVaGetValues(widget, XmNwidth, &width, XmNheight, &height, nullptr);
    return {x, y, x + width, y + height};
}

// The window as laid out: the strip at the right edge from top to bottom,
// its two side bars at its edges with the map between them, the comparison
// left of it; in the comparison, the two panes of equal width side by side
// with the vertical bar between them, each under its file-name header, and
// the horizontal bar under both.
TEST(MainWindow, LaidOutWindowPlacesItsParts) {
    view_test::ensure_started();
    harness::settle();
    const MainWidgets& widgets = main_widgets();
    const Box work = box_of(widgets.form1), strip = box_of(widgets.frame1), comparison = box_of(widgets.frame2);
    const Box left_bar = box_of(widgets.sbl), map = box_of(widgets.dam), right_bar = box_of(widgets.sbr);
    const Box left = box_of(widgets.left_text), right = box_of(widgets.right_text), bar = box_of(widgets.sb);
    const Box left_header = box_of(widgets.form21), right_header = box_of(widgets.form22);
    const Box horizontal = box_of(widgets.sbh), panes = box_of(widgets.form2);

    // A slack of one pixel matches the horizontal and vertical spacing of 1 set on form1.
    EXPECT_LE(work.right - strip.right, 1);
    EXPECT_LE(strip.top - work.top, 1);
    EXPECT_LE(work.bottom - strip.bottom, 1);
    EXPECT_LE(comparison.right, strip.left);
    EXPECT_LE(comparison.left - work.left, 1);

    EXPECT_LE(left_bar.right, map.left);
    EXPECT_LE(map.right, right_bar.left);
    EXPECT_GE(left_bar.left, strip.left);
    EXPECT_LE(right_bar.right, strip.right);

    // Equal widths and equal tops keep matching rows side by side and give both files the same
    // number of visible columns.
    EXPECT_EQ(left.width(), right.width());
    EXPECT_EQ(left.top, right.top);
    EXPECT_LE(left.right, bar.left);
    EXPECT_LE(bar.right, right.left);
    EXPECT_LE(left_header.bottom, left.top);
    EXPECT_LE(right_header.bottom, right.top);
    EXPECT_LE(left_header.right, bar.left);
    EXPECT_GE(right_header.left, bar.right);

    EXPECT_LE(panes.bottom, horizontal.top);
    EXPECT_GE(horizontal.top, left.bottom);
    EXPECT_LE(horizontal.left, left.left);
    EXPECT_GE(horizontal.right, right.right);
}

TEST(MainWindow, FormSettings) {
    view_test::ensure_started();
    // The settings work together: the vertical bar is attached at position 50 with an offset of
    // -10 and is 20 pixels wide, so it is centred. In a form 800 wide it starts at 400 - 10 = 390
    // and ends at 410. The strip's side bars start with maximum and slider size both 1, a full
    // slider with nowhere to go.
    struct Setting {
        Widget widget;
        const char* resource;
        int expected;
    } settings[] = {
        {main_widgets().form1, XmNhorizontalSpacing, 1}, {main_widgets().form1, XmNverticalSpacing, 1},
        {main_widgets().form3, XmNhorizontalSpacing, 0}, {main_widgets().form2, XmNhorizontalSpacing, 1},
        {main_widgets().form2, XmNverticalSpacing, 1},   {main_widgets().sb, XmNleftPosition, 50},
        {main_widgets().sb, XmNleftOffset, -10},         {main_widgets().sbl, XmNmaximum, 1},
        {main_widgets().sbl, XmNpageIncrement, 1},       {main_widgets().sbl, XmNsliderSize, 1},
        {main_widgets().sbr, XmNmaximum, 1},             {main_widgets().sbr, XmNsliderSize, 1},
    };
    for (const Setting& s : settings)
        EXPECT_EQ(harness::int_resource(s.widget, s.resource), s.expected)
            << XtName(s.widget) << " " << s.resource;

    // Boolean and enumeration resources are one byte wide, so they are read into an unsigned char;
    // a wider variable would be filled only in part.
    auto byte_resource = [](Widget widget, const char* name) {
        unsigned char value = 0;
        XtVaGetValues(widget, name, &value, nullptr);
        return value;
    };
    // Does the same for resources of type Dimension, which are 16 bits wide.
    auto dimension = [](Widget widget, const char* name) {
        Dimension value = 0;
        XtVaGetValues(widget, name, &value, nullptr);
        return value;
    };
    EXPECT_EQ(byte_resource(main_widgets().sbh, XmNorientation), XmHORIZONTAL);
    EXPECT_EQ(dimension(main_widgets().sbh, XmNheight), 20);
    EXPECT_EQ(dimension(main_widgets().sb, XmNwidth), 20);
    for (Widget bar : {main_widgets().sbl, main_widgets().sbr}) {
        EXPECT_FALSE(byte_resource(bar, XmNshowArrows));
        EXPECT_EQ(dimension(bar, XmNshadowThickness), 0);
    }
    // The line-number fields only display: no editing, no keyboard focus, no cursor. They stay
    // sensitive all the same, because an insensitive text field would be drawn greyed.
    for (Widget field : {main_widgets().linenuml, main_widgets().linenumr}) {
        SCOPED_TRACE(XtName(field));
        EXPECT_FALSE(byte_resource(field, XmNeditable));
        EXPECT_FALSE(byte_resource(field, XmNtraversalOn));
        EXPECT_FALSE(byte_resource(field, XmNcursorPositionVisible));
        EXPECT_TRUE(XtIsSensitive(field));
        EXPECT_EQ(dimension(field, XmNhighlightThickness), 0);
        EXPECT_EQ(dimension(field, XmNmarginHeight), 2);
        EXPECT_EQ(dimension(field, XmNshadowThickness), 0);
    }
    for (Widget widget : {main_widgets().left_text, main_widgets().right_text, main_widgets().dam})
        EXPECT_FALSE(byte_resource(widget, XmNtraversalOn)) << XtName(widget);
}

TEST(MainWindow, MenusTakeTheirLabelsFromResources) {
    view_test::ensure_started();
    struct Case {
        Widget menu;
        const char* item;
        const char* label;
    } cases[] = {
        {main_widgets().menubar, "button_0", "File"},
        {main_widgets().menubar, "button_1", "View"},
        {main_widgets().menubar, "button_2", "Select"},
        {main_widgets().menubar, "button_3", "Options"},
        {main_widgets().menubar, "button_4", "Help"},
        {main_widgets().file_menu, "button_0", "Open Files..."},
        {main_widgets().file_menu, "button_3", "Save Merged File..."},
        {main_widgets().file_menu, "button_4", "Exit"},
        {main_widgets().view_menu, "button_2", "Next Unchosen Difference"},
        {main_widgets().view_menu, "button_3", "Find..."},
        {main_widgets().view_menu, "button_4", "Next File"},
        {main_widgets().view_menu, "button_5", "Previous File"},
        {main_widgets().select_menu, "button_2", "Clear All Choices"},
        {main_widgets().select_menu, "button_3", "Choose Left Here"},
        {main_widgets().select_menu, "button_4", "Choose Right Here"},
        {main_widgets().select_menu, "button_5", "Clear Choice Here"},
        {main_widgets().select_menu, "button_6", "Undo Choice"},
        {main_widgets().select_menu, "button_7", "Redo Choice"},
        {main_widgets().select_menu, "button_8", "Choose Both, Local First"},
        {main_widgets().select_menu, "button_9", "Choose Both, Remote First"},
        {main_widgets().select_menu, "button_10", "Choose Base Here"},
        {main_widgets().options_menu, "button_1", "Horizontal Scroll Bar"},
        {main_widgets().options_menu, "button_3", "Highlight Changes Within Lines"},
        {main_widgets().help_menu, "button_2", "Colour Legend..."},
    };
    for (const Case& c : cases) {
        // A missing item is caught here with its menu and name, before its label is read from a
        // null widget.
        Widget widget = item(c.menu, c.item);
        ASSERT_NE(widget, nullptr) << XtName(c.menu) << " " << c.item;
        EXPECT_EQ(harness::label_of(widget), c.label) << XtName(c.menu) << " " << c.item;
    }
    struct Menu {
        Widget menu;
        const char* name;
        int items;
    } menus[] = {{main_widgets().file_menu, "file_menu", 5},
                 {main_widgets().view_menu, "view_menu", 6},
                 {main_widgets().select_menu, "select_menu", 11},
                 {main_widgets().options_menu, "options_menu", 4},
                 {main_widgets().help_menu, "help_menu", 3}};
    // Tries twelve names in each menu, so an item too many fails just as one too few does. The
    // longest menu has 11 items, button_0 to button_10, which leaves button_11 as the first name
    // that must be absent. A menu that grows past 11 needs a higher bound here.
    for (const Menu& m : menus) {
        EXPECT_STREQ(XtName(m.menu), m.name);
        for (int i = 0; i < 12; ++i) {
            std::string name = "button_" + std::to_string(i);
            EXPECT_EQ(item(m.menu, name.c_str()) != nullptr, i < m.items) << m.name << " " << name;
        }
    }
    // The row-column widget moves the cascade named by this resource to the far end, so both the
    // resource and the resulting gap are checked.
    Widget help = nullptr;
    XtVaGetValues(main_widgets().menubar, XmNmenuHelpWidget, &help, nullptr);
    EXPECT_EQ(help, item(main_widgets().menubar, "button_4"));
    // The help cascade sits at the right end of the bar.
    EXPECT_GT(geometry(help).x, geometry(item(main_widgets().menubar, "button_3")).right());

    // Compares with the current options and not with fixed values, so the check holds whatever
    // state the options are in when it runs.
    for (auto [name, state] : {std::pair{"button_0", current_options().overview},
                               std::pair{"button_1", current_options().horz_scrollbar},
                               std::pair{"button_2", current_options().drag_scroll},
                               std::pair{"button_3", current_options().inline_highlight}})
        EXPECT_EQ(XmToggleButtonGetState(item(main_widgets().options_menu, name)), state) << name;
}

// The preferred width must hold all five cascades side by side, and the shell's minimum size
// follows from it. That way the window cannot be made too narrow for its menu bar.
TEST(MainWindow, MinimumSizeComesFromTheMenuBar) {
    view_test::ensure_started();
    int cascades = 0;
    for (const char* name : {"button_0", "button_1", "button_2", "button_3", "button_4"})
        cascades += geometry(item(main_widgets().menubar, name)).width;
    EXPECT_GE(menu_bar_preferred_width(), cascades);
    EXPECT_EQ(preferred_width(main_widgets().menubar), menu_bar_preferred_width());
    EXPECT_EQ(harness::int_resource(toplevel, XmNminWidth), menu_bar_preferred_width());
    // Multiplies before dividing, in whole numbers, and must round as the program does: a width of
    // 401 gives 1203 / 4 = 300.
    EXPECT_EQ(harness::int_resource(toplevel, XmNminHeight), menu_bar_preferred_width() * 3 / 4);
}

TEST(MainWindow, FileItemsFollowTheLoadedState) {
    view_test::ensure_started();
    // Turns the five File items into a string of five digits, button_0 first, 1 for sensitive.
    // "10001" means that only Open Files and Exit answer.
    auto states = [] {
        std::string s;
        for (const char* name : {"button_0", "button_1", "button_2", "button_3", "button_4"})
            s += XtIsSensitive(item(main_widgets().file_menu, name)) ? '1' : '0';
        return s;
    };
    // The first half of this test needs a window without files, so no test that loads a pair may
    // run before it in the same process.
    ASSERT_TRUE(session().no_files);
    EXPECT_EQ(states(), "10001");
    // Allowing the open items does not wake those that need a loaded comparison: with no files the
    // states stay the same.
    set_open_sensitive(true);
    EXPECT_EQ(states(), "10001");
    set_open_all_sensitive(false);
    // Switching off all the open items leaves Exit alone, so the user can still leave.
    EXPECT_EQ(states(), "00001");
    set_open_all_sensitive(true);
    EXPECT_EQ(states(), "10001");

    harness::load_pair("a\n", "b\n");
    ASSERT_FALSE(session().no_files);
    EXPECT_EQ(states(), "11111");
    set_open_all_sensitive(false);
    // Only the first three items belong to the open group. Save keeps its own state, which
    // set_save_sensitive changes by itself further down.
    EXPECT_EQ(states(), "00011");
    set_open_all_sensitive(true);
    EXPECT_EQ(states(), "11111");
    set_save_sensitive(false);
    EXPECT_EQ(states(), "11101");
    set_save_sensitive(true);
    for (Widget menu : {main_widgets().view_menu, main_widgets().select_menu, main_widgets().options_menu, main_widgets().help_menu})
        for (const char* name : {"button_0", "button_1", "button_2"})
            EXPECT_TRUE(XtIsSensitive(item(menu, name))) << XtName(menu) << " " << name;
}

TEST(MainWindow, OptionsRearrangeTheWindow) {
    view_test::ensure_started();
    harness::load_pair(harness::numbered_lines("x", 50), harness::numbered_lines("y", 50));
    // Measured before anything is hidden. The later checks against it assume that hiding the strip
    // hands its room to the comparison and leaves form1 as wide as it was.
    const int form1_width = geometry(main_widgets().form1).width;

    // Overview strip off: the comparison frame reaches the right edge.
    ASSERT_TRUE(current_options().overview);
    // The callback flips the option named by the number in its client data, so each option is
    // called twice in this test and ends where it began.
    options_menu_cb(nullptr, reinterpret_cast<XtPointer>(0), nullptr);
    harness::settle();
    EXPECT_FALSE(current_options().overview);
    EXPECT_FALSE(XtIsManaged(main_widgets().frame1));
    EXPECT_GE(geometry(main_widgets().frame2).right(), form1_width - 1);
    // And on again: the strip is back at the right edge, the frame beside it.
    options_menu_cb(nullptr, reinterpret_cast<XtPointer>(0), nullptr);
    harness::settle();
    EXPECT_TRUE(current_options().overview);
    EXPECT_TRUE(XtIsManaged(main_widgets().frame1));
    EXPECT_GE(geometry(main_widgets().frame1).right(), form1_width - 1);
    EXPECT_LE(geometry(main_widgets().frame2).right(), geometry(main_widgets().frame1).x);

    // Horizontal scroll bar off: the panes reach the bottom of the frame.
    const int form4_height = geometry(main_widgets().form4).height;
    // Kept so that the gain can be measured: once the bar is hidden, the panes must reach at least
    // 20 pixels lower, the height the bar had.
    const int pane_bottom_with_bar = geometry(main_widgets().left_text).bottom();
    options_menu_cb(nullptr, reinterpret_cast<XtPointer>(1), nullptr);
    harness::settle();
    EXPECT_FALSE(current_options().horz_scrollbar);
    EXPECT_FALSE(XtIsManaged(main_widgets().sbh));
    EXPECT_GE(geometry(main_widgets().form2).bottom(), form4_height - 1);
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text}) {
        EXPECT_GE(geometry(pane).bottom(), geometry(main_widgets().form2).height - 1);
        EXPECT_GE(geometry(pane).bottom(), pane_bottom_with_bar + 20);
    }
    // The slider stands for the visible rows, limited to the rows there are. With 50 rows, a pane
    // 600 pixels high and lines of 15 give 40; a pane of 900 pixels would hold 60 and the slider
    // stays at 50.
    EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNsliderSize),
              std::min(session().diff->nrows, harness::height_of(main_widgets().right_text) / main_view().line_height()));
    options_menu_cb(nullptr, reinterpret_cast<XtPointer>(1), nullptr);
    harness::settle();
    EXPECT_TRUE(XtIsManaged(main_widgets().sbh));
    EXPECT_LE(geometry(main_widgets().form2).bottom(), geometry(main_widgets().sbh).y);

    // Scrolling while dragging off: exactly the four drag callbacks go.
    options_menu_cb(nullptr, reinterpret_cast<XtPointer>(2), nullptr);
    EXPECT_FALSE(current_options().drag_scroll);
    // The value-changed callback must survive, as it is what moves the view when the slider is
    // released.
    for (Widget bar : {main_widgets().sbl, main_widgets().sbr, main_widgets().sbh, main_widgets().sb}) {
        EXPECT_EQ(XtHasCallbacks(bar, XmNdragCallback), XtCallbackHasNone) << XtName(bar);
        EXPECT_EQ(XtHasCallbacks(bar, XmNvalueChangedCallback), XtCallbackHasSome);
    }
    // A drag report now moves nothing; the release does.
    XmScrollBarCallbackStruct drag{XmCR_DRAG, nullptr, 5, 0};
    // Calls the bar's drag callbacks as the scroll bar would, without moving its slider. With the
    // list empty nothing happens, so the view stays at the top.
    XtCallCallbacks(main_widgets().sb, XmNdragCallback, &drag);
    EXPECT_EQ(main_view().position().top_row, 0);
    view_test::move_bar(main_widgets().sb, 5);
    EXPECT_EQ(main_view().position().top_row, 5);
    options_menu_cb(nullptr, reinterpret_cast<XtPointer>(2), nullptr);
    EXPECT_TRUE(current_options().drag_scroll);
    for (Widget bar : {main_widgets().sbl, main_widgets().sbr, main_widgets().sbh, main_widgets().sb})
        EXPECT_EQ(XtHasCallbacks(bar, XmNdragCallback), XtCallbackHasSome) << XtName(bar);
    // The same structure is sent again with another value. Row 9 differs from the 5 reached above,
    // so a drag that did nothing would be noticed.
    drag.value = 9;
    XtCallCallbacks(main_widgets().sb, XmNdragCallback, &drag);
    EXPECT_EQ(main_view().position().top_row, 9);
}

TEST(MainWindow, AboutBoxIsMadeOnceAndShownAgain) {
    view_test::ensure_started();
    show_about_box(toplevel);
    harness::settle();
    Widget shell = harness::find_dialog("About Parlox");
    ASSERT_NE(shell, nullptr);
    // The shell holds the message box as its child; the buttons, message and symbol are resources
    // or children of the box, not of the shell.
    Widget box = XtNameToWidget(shell, "version");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(XtIsManaged(box));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON)));

    XmString message = nullptr;
    XtVaGetValues(box, XmNmessageString, &message, nullptr);
    EXPECT_EQ(XmStringLineCount(message), 6);
    std::string shown = text_of(message);
    // The toolkit hands out a copy of a compound string, so the caller frees it. The text was
    // taken out of it first.
    XmStringFree(message);
    // The first and last lines are compared exactly, and the description in between is searched
    // for together with the blank lines around it.
    EXPECT_EQ(shown.substr(0, shown.find('\n')), "parlox");
    EXPECT_NE(shown.find("\n\nA graphical difference browser\n\n"), std::string::npos);
    EXPECT_EQ(shown.substr(shown.rfind('\n') + 1), "Version: 1.0 PL0");

    // The symbol is the program's icon in the dialog's own colours.
    Pixmap symbol = XmUNSPECIFIED_PIXMAP;
    Pixel foreground = 0, background = 0;
    XtVaGetValues(box, XmNsymbolPixmap, &symbol, XmNforeground, &foreground, XmNbackground,
                  &background, nullptr);
    ASSERT_NE(symbol, XmUNSPECIFIED_PIXMAP);
    // Copies the pixmap from the server into client memory, so the loop below can read single
    // pixels without a round trip for each.
    XImage* image = XGetImage(XtDisplay(box), symbol, 0, 0, icon_width, icon_height, AllPlanes,
                              ZPixmap);
    ASSERT_NE(image, nullptr);
    std::vector<unsigned char> bits = icon_bitmap_bits();
    // Bitmap rows are padded to whole bytes, so the division rounds up: 48 pixels take 6 bytes and
    // 50 take 7.
    const int row_bytes = (icon_width + 7) / 8;
    for (int y = 0; y < icon_height; ++y)
        for (int x = 0; x < icon_width; ++x) {
            // The lowest bit of each byte is the leftmost pixel. For x = 10 this reads byte 10 / 8
            // = 1 of the row and shifts it right by 10 % 8 = 2. The shift binds tighter than the
            // mask, so no brackets are needed.
            bool set = bits[y * row_bytes + x / 8] >> (x % 8) & 1;
            ASSERT_EQ(XGetPixel(image, x, y), set ? foreground : background) << x << "," << y;
        }
    XDestroyImage(image);

    // OK takes it down; the Help menu's first item shows the same dialog again.
    Widget ok = XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON);
    // A gadget draws in its parent's window, so the click is placed by its position there.
    ASSERT_FALSE(XtIsWidget(ok));
    // The button's position is relative to the message box, whose window the gadget shares, so
    // half its size is added to reach the middle.
    Geometry button = geometry(ok);
    harness::click(ok, button.x + button.width / 2, button.y + button.height / 2);
    EXPECT_FALSE(XtIsManaged(box));
    help_menu_cb(nullptr, reinterpret_cast<XtPointer>(0), nullptr);
    harness::settle();
    EXPECT_TRUE(XtIsManaged(box));
    // Finding the same shell shows that the dialog was reused. The count below also rules out a
    // second one that was created but not found by title.
    EXPECT_EQ(harness::find_dialog("About Parlox"), shell);
    int versions = 0;
    // The toolkit keeps a shell's popups in its core record, which only the private headers
    // expose. Motif names a dialog's shell after the dialog with "_popup" added, hence the name
    // searched for.
    for (Cardinal i = 0; i < toplevel->core.num_popups; ++i)
        if (std::string(XtName(toplevel->core.popup_list[i])) == "version_popup") ++versions;
    EXPECT_EQ(versions, 1);
    // Takes the dialog down so that it is not left over the window for the tests that follow.
    XtUnmanageChild(box);
}

TEST(MainWindow, MenuItemsReachTheirOperations) {
    view_test::ensure_started();
    // One difference at row 20, one at row 60.
    std::string left = harness::numbered_lines("a", 20) + "old\n" +
                       harness::numbered_lines("b", 39) + "gone\n" +
                       harness::numbered_lines("c", 40);
    // The right text has no line for "gone", so row 60 shows a left line against an empty place.
    // Counted from zero, rows 0 to 19 are equal, 20 is old against new, 21 to 59 are equal again,
    // and the last 40 rows follow row 60.
    std::string right = harness::numbered_lines("a", 20) + "new\n" +
                        harness::numbered_lines("b", 39) + harness::numbered_lines("c", 40);
    harness::load_pair(left, right);
    // Calls a menu callback as the toolkit would, with the item number as client data, then lets
    // the resulting events and drawing finish so that the next check sees the final state.
    auto menu = [](void (*callback)(Widget, XtPointer, XtPointer), int number) {
        callback(nullptr, reinterpret_cast<XtPointer>(static_cast<intptr_t>(number)), nullptr);
        harness::settle();
    };
    menu(view_menu_cb, 1);   // next difference, with three rows of context above it
    EXPECT_EQ(main_view().position().top_row, 20 - app_resources.lines_of_context);
    menu(view_menu_cb, 1);
    // From the first difference the search goes on to the second. With three rows of context the
    // top row is 60 - 3 = 57, after 20 - 3 = 17 for the first.
    EXPECT_EQ(main_view().position().top_row, 60 - app_resources.lines_of_context);
    menu(view_menu_cb, 0);   // previous difference
    EXPECT_EQ(main_view().position().top_row, 20 - app_resources.lines_of_context);

    // Save with a difference left unchosen: refused with the error dialog.
    menu(file_menu_cb, 3);
    Widget error = harness::find_dialog("Save Error");
    ASSERT_NE(error, nullptr);
    XmString message = nullptr;
    XtVaGetValues(XtNameToWidget(error, "*werror"), XmNmessageString, &message, nullptr);
    EXPECT_EQ(text_of(message), "Save: there are unselected text blocks");
    XmStringFree(message);
    // The refusal must come instead of the save dialog, not in addition to it.
    EXPECT_EQ(harness::find_dialog("Parlox: Save Merged File"), nullptr);
    // Destroyed and settled here because a later check expects no dialog titled "Save Error" to be
    // found.
    XtDestroyWidget(error);
    harness::settle();

    // The first Select item chooses the left side for every difference. Equal blocks offer nothing
    // to choose, so the loop leaves them out.
    menu(select_menu_cb, 0);
    for (Block* b = session().diff->first; b; b = b->next) {
        if (b->left.kind != SAME) {
            EXPECT_EQ(b->selected, LEFT);
        }
    }
    menu(view_menu_cb, 2);   // no unchosen difference left: nothing moves
    EXPECT_EQ(main_view().position().top_row, 20 - app_resources.lines_of_context);
    // Clearing must leave no block chosen, so this loop also covers the equal blocks. It also
    // means that the right-side choice after it starts from nothing.
    menu(select_menu_cb, 2);
    for (Block* b = session().diff->first; b; b = b->next) EXPECT_EQ(b->selected, NEITHER);
    menu(select_menu_cb, 1);
    for (Block* b = session().diff->first; b; b = b->next) {
        if (b->left.kind != SAME) {
            EXPECT_EQ(b->selected, RIGHT);
        }
    }

    // Everything chosen: the save dialog opens.
    menu(file_menu_cb, 3);
    Widget save = harness::find_dialog("Parlox: Save Merged File");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(harness::find_dialog("Save Error"), nullptr);
    XtDestroyWidget(save);
    harness::settle();
    // Clears the choices again so that they do not stay behind on the loaded pair.
    menu(select_menu_cb, 2);
}

TEST(MainWindowDeathTest, ExitEndsWithTheComparisonsStatus) {
    // The threadsafe style starts the test program anew for each child, so the child opens its own
    // display connection. A plain fork would leave parent and child writing to the same one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    view_test::ensure_started();
    auto exit_item = [] { file_menu_cb(nullptr, reinterpret_cast<XtPointer>(4), nullptr); };
    // The statement runs only in the child, which has started the window and loaded nothing, so
    // the exit status is 2. The loads in the next two checks happen in their own children, so
    // neither affects the other or the parent, where later tests still need a window with no
    // files.
    EXPECT_EXIT(exit_item(), testing::ExitedWithCode(2), "");
    // Loads and leaves in one expression. The exit status follows diff's convention: 1 when the
    // files differ and, in the check after this one, 0 when they are equal.
    EXPECT_EXIT((harness::load_pair("a\n", "b\n"), exit_item()), testing::ExitedWithCode(1), "");
    EXPECT_EXIT((harness::load_pair("a\n", "a\n"), exit_item()), testing::ExitedWithCode(0), "");
}

// These load comparisons, so they come after the tests of the window with no files.

// The line number a line-number field shows.
static int field_line(Widget field) {
    char* text = XmTextFieldGetString(field);
    // An empty field reads as 0, which no check here accepts, because line numbers start at 1.
    int line = std::atoi(text);
    XtFree(text);
    return line;
}

// What the user sees when working the scroll bars and the keys: the panes'
// pictures, the view's place and the line-number fields. The right file has
// one extra line at the top, so at any row past the first the right field
// shows one line more than the left.
TEST(MainWindow, ScrollBarsAndKeysMoveThePanesAndTheLineNumbers) {
    view_test::ensure_started();
    std::string left, right;
    for (int i = 1; i <= 300; ++i) {
        std::string line = "line " + std::to_string(i) + " " + std::string(300, 'a' + i % 26) + "\n";
        left += line;
        right += line;
    }
    // The extra line takes row 0 with nothing opposite it, so from row 1 on the left file lags by
    // one line.
    right = "extra\n" + right;
    enum class Move { vertical_trough, horizontal_trough, side_bar_middle, page_down_left, page_down_right };
    struct Case {
        const char* what;
        Move move;
        bool vertical;  // moves the rows, else the columns
    } cases[] = {
        {"a click in the vertical bar's trough", Move::vertical_trough, true},
        {"a click in the horizontal bar's trough", Move::horizontal_trough, false},
        {"a middle click in the strip's left side bar", Move::side_bar_middle, true},
        {"Page Down in the left pane", Move::page_down_left, true},
        {"Page Down in the right pane", Move::page_down_right, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading the pair again returns the view to the first row and column, so each case starts
        // from the same place; the four checks below confirm it.
        harness::load_pair(left, right);
        harness::settle();
        ASSERT_EQ(main_view().position().top_row, 0);
        ASSERT_EQ(main_view().position().h_offset, 0);
        ASSERT_EQ(field_line(main_widgets().linenuml), 1);
        ASSERT_EQ(field_line(main_widgets().linenumr), 1);
        // Counts only whole rows: a pane 610 pixels high with lines of 15 holds 40.
        const int page = harness::height_of(main_widgets().right_text) / main_view().line_height();
        harness::Picture left_before = harness::grab(main_widgets().left_text);
        harness::Picture right_before = harness::grab(main_widgets().right_text);
        switch (c.move) {
        case Move::vertical_trough:
            // The slider is at the top after the load, so three quarters of the way down lies
            // below it, in the trough. A click there moves the view by one page.
            harness::click(main_widgets().sb, harness::width_of(main_widgets().sb) / 2,
                           harness::height_of(main_widgets().sb) * 3 / 4);
            break;
        case Move::horizontal_trough:
            harness::click(main_widgets().sbh, harness::width_of(main_widgets().sbh) * 3 / 4,
                           harness::height_of(main_widgets().sbh) / 2);
            break;
        case Move::side_bar_middle:
            // Button 2 brings the slider to the pointer instead of moving it by a page. Halfway
            // down the bar that is a place well inside the file, so the exact row is not compared
            // with a page.
            harness::click(main_widgets().sbl, 5, harness::height_of(main_widgets().sbl) / 2, 2);
            break;
        case Move::page_down_left: harness::type_key(main_widgets().left_text, XK_Next); break;
        case Move::page_down_right: harness::type_key(main_widgets().right_text, XK_Next); break;
        }
        harness::settle();
        // Both panes show something else.
        EXPECT_NE(view_test::first_difference(left_before, harness::grab(main_widgets().left_text)), "");
        EXPECT_NE(view_test::first_difference(right_before, harness::grab(main_widgets().right_text)), "");
        if (c.vertical) {
            EXPECT_EQ(main_view().position().h_offset, 0);
            // More than one row is required, so a move by a single line does not pass as a page or
            // a jump.
            EXPECT_GT(main_view().position().top_row, 1);
            // A page is as many rows as the pane holds; the side bar goes to a line instead.
            if (c.move != Move::side_bar_middle) {
                EXPECT_EQ(main_view().position().top_row, page);
            }
            // Row r shows left line r and right line r + 1.
            EXPECT_EQ(field_line(main_widgets().linenuml), main_view().position().top_row);
            EXPECT_EQ(field_line(main_widgets().linenumr), main_view().position().top_row + 1);
        } else {
            // A sideways move must leave the rows alone, so both line-number fields still show 1.
            EXPECT_EQ(main_view().position().top_row, 0);
            EXPECT_GT(main_view().position().h_offset, 0);
            EXPECT_EQ(field_line(main_widgets().linenuml), 1);
            EXPECT_EQ(field_line(main_widgets().linenumr), 1);
        }
    }
}

// With dragging on, moving a slider scrolls the panes while the button is
// still down; with it off, only the release does.
TEST(MainWindow, TheDragOptionDecidesWhetherDraggingScrollsLive) {
    view_test::ensure_started();
    // Equal texts will do here, because only the place of the view matters; 300 lines make the
    // slider much shorter than its trough.
    harness::load_pair(harness::numbered_lines("l", 300), harness::numbered_lines("l", 300));
    harness::settle();
    Display* display = XtDisplay(main_widgets().sb);
    const int x = harness::width_of(main_widgets().sb) / 2;
    for (bool live : {true, false}) {
        SCOPED_TRACE(live ? "dragging on" : "dragging off");
        // The menu callback only flips the option, so it is called just when the present state is
        // not the wanted one.
        if (current_options().drag_scroll != live)
            options_menu_cb(nullptr, reinterpret_cast<XtPointer>(2), nullptr);
        ASSERT_EQ(current_options().drag_scroll, live);
        // Brings the view, and the slider with it, back to the top. The press below is aimed at
        // the slider's top end, and the first pass has moved it away from there.
        harness::load_pair(harness::numbered_lines("l", 300), harness::numbered_lines("l", 300));
        harness::settle();
        ASSERT_EQ(main_view().position().top_row, 0);
        Window child;
        int root_x = 0, root_y = 0;
        // The slider's top is just under the up arrow, as wide as the bar.
        XTranslateCoordinates(display, XtWindow(main_widgets().sb), DefaultRootWindow(display), x,
                              harness::width_of(main_widgets().sb) + 4, &root_x, &root_y, &child);
        XTestFakeMotionEvent(display, -1, root_x, root_y, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        harness::settle();
        // Moves the pointer down by a third of the bar with the button still held. Settling
        // afterwards makes sure that drag reports have been handled before the row is read.
        XTestFakeMotionEvent(display, -1, root_x, root_y + harness::height_of(main_widgets().sb) / 3, 0);
        harness::settle();
        // Must be read before the release, as that moves the view in both modes and would hide the
        // difference between them.
        const int while_held = main_view().position().top_row;
        XTestFakeButtonEvent(display, 1, False, 0);
        harness::settle();
        // Checked in both modes, so the held row in the live case is compared with a view that
        // really moved and not with a row 0 that never changed.
        EXPECT_GT(main_view().position().top_row, 0) << "the release moves the view";
        if (live)
            EXPECT_EQ(while_held, main_view().position().top_row);
        else
            EXPECT_EQ(while_held, 0);
    }
    // The last pass leaves dragging off. It is switched on again so that later tests in this
    // process find the option as they expect it.
    if (!current_options().drag_scroll) options_menu_cb(nullptr, reinterpret_cast<XtPointer>(2), nullptr);
}
