// The main window started with the three options off by resources, then
// switched on from the Options menu.
#include "view_support.h"

#include "menus.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

namespace {

// Checks the main window when overview strip, horizontal bar and live dragging are switched off by
// resources at start-up, and again after the menu callback switches them on. Layout is judged by
// comparing widget edges, with a pixel of slack for form spacing. The tests share one window and
// depend on their order: the first two need the options still off, and the last one turns them on.
struct Edges {
    int left, top, right, bottom;
};

// Gives edges in the parent's coordinates, with right and bottom one past the outer border. At x
// 5, width 100 and border 1, right is 5 + 100 + 2 = 107.
Edges edges(Widget widget) {
    // The variables must have the toolkit's own types, because XtVaGetValues writes as many bytes
    // as each resource has.
    Position x = 0, y = 0;
    Dimension width = 0, height = 0, border = 0;
    XtVaGetValues(widget, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height,
                  XmNborderWidth, &border, nullptr);
    return {x, y, x + width + 2 * border, y + height + 2 * border};
}

void start() {
    view_test::ensure_started({"-xrm", "*overview: false", "-xrm", "*horzScrollbar: false",
                               "-xrm", "*dragScroll: false"});
}

}  // namespace

TEST(Options, ResourcesSwitchedOffShapeTheFirstWindow) {
    start();
    EXPECT_FALSE(current_options().overview);
    EXPECT_FALSE(current_options().horz_scrollbar);
    EXPECT_FALSE(current_options().drag_scroll);
    for (const char* name : {"button_0", "button_1", "button_2"})
        EXPECT_FALSE(XmToggleButtonGetState(XtNameToWidget(main_widgets().options_menu, name))) << name;

    EXPECT_FALSE(XtIsManaged(main_widgets().frame1));
    EXPECT_FALSE(XtIsManaged(main_widgets().sbh));
    unsigned char attachment = 0;
    XtVaGetValues(main_widgets().frame2, XmNrightAttachment, &attachment, nullptr);
    EXPECT_EQ(attachment, XmATTACH_FORM);
    XtVaGetValues(main_widgets().form2, XmNbottomAttachment, &attachment, nullptr);
    EXPECT_EQ(attachment, XmATTACH_FORM);
    // The frame's edges are relative to form1, so they are compared with form1's width and not
    // with its right edge.
    EXPECT_GE(edges(main_widgets().frame2).right, edges(main_widgets().form1).right - edges(main_widgets().form1).left - 1);
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text})
        EXPECT_GE(edges(pane).bottom, edges(main_widgets().form2).bottom - edges(main_widgets().form2).top - 1);
    // With live dragging off, the bars carry no drag callback at all.
    for (Widget bar : {main_widgets().sbl, main_widgets().sbr, main_widgets().sbh, main_widgets().sb})
        EXPECT_EQ(XtHasCallbacks(bar, XmNdragCallback), XtCallbackHasNone) << XtName(bar);
}

TEST(Options, SidewaysKeysWorkWhileTheHorizontalBarIsHidden) {
    start();
    std::string wide(400, 'w');
    harness::load_pair(wide + "\n" + harness::numbered_lines("a", 100),
                         wide + "\n" + harness::numbered_lines("b", 100));
    harness::type_key(main_widgets().left_text, XK_Right);
    EXPECT_EQ(main_view().position().h_offset, 1);
    harness::type_key(main_widgets().left_text, XK_End);
    // The slider size is the number of columns in view, so End stops with the last column at the
    // right edge: with 80 columns visible the offset is 400 - 80 = 320.
    EXPECT_EQ(main_view().position().h_offset, 400 - harness::int_resource(main_widgets().sbh, XmNsliderSize));
    harness::type_key(main_widgets().left_text, XK_Home);
    EXPECT_EQ(main_view().position().h_offset, 0);
    harness::type_key(main_widgets().left_text, XK_Next);
    EXPECT_GT(main_view().position().top_row, 0);
}

TEST(Options, SwitchingOnBringsBackStripBarAndDragging) {
    start();
    // The callback flips an option and takes its item number through the client data pointer, so
    // one call for each number turns all three on from their off state.
    for (int option : {0, 1, 2})
        options_menu_cb(nullptr, reinterpret_cast<XtPointer>(static_cast<intptr_t>(option)),
                        nullptr);
    harness::settle();
    EXPECT_TRUE(current_options().overview);
    EXPECT_TRUE(current_options().horz_scrollbar);
    EXPECT_TRUE(current_options().drag_scroll);
    ASSERT_TRUE(XtIsManaged(main_widgets().frame1));
    const Edges form1 = edges(main_widgets().form1);
    EXPECT_GE(edges(main_widgets().frame1).right, form1.right - form1.left - 1);
    EXPECT_LE(edges(main_widgets().frame2).right, edges(main_widgets().frame1).left);
    ASSERT_TRUE(XtIsManaged(main_widgets().sbh));
    EXPECT_LE(edges(main_widgets().form2).bottom, edges(main_widgets().sbh).top);
    for (Widget pane : {main_widgets().left_text, main_widgets().right_text})
        EXPECT_LE(edges(pane).bottom, edges(main_widgets().sbh).top);
    for (Widget bar : {main_widgets().sbl, main_widgets().sbr, main_widgets().sbh, main_widgets().sb})
        EXPECT_EQ(XtHasCallbacks(bar, XmNdragCallback), XtCallbackHasSome) << XtName(bar);
    // The panes still fit their sliders after the layout changed.
    EXPECT_EQ(harness::int_resource(main_widgets().sb, XmNsliderSize),
              std::min(session().diff->nrows, harness::height_of(main_widgets().right_text) / main_view().line_height()));
}
