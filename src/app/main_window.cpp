// The main window's frame: the strip beside the comparison, the file-name
// headers above the two panes, the scroll bars, their attachments and the
// translations of the parts the user works in; the menu bar comes from the
// menus module.
#include "main_window.h"

#include "app_shell.h"
#include "numbers.h"
#include "choosing.h"
#include "find_dialog.h"
#include "navigation.h"
#include "overview.h"
#include "session.h"
#include "view.h"

#include <string>

namespace {

MainWidgets widgets;

// What the window is built to show, as the Options menu starts.
Options start;

// Kept so that each pane gets the same parsed table right after it is made.
XtTranslations text_translations;

const char* const side_bar_table =
    "~Shift Ctrl ~Meta ~Alt <Btn1Down>: DoNothing()\n"
    "~Shift Ctrl ~Meta ~Alt <Btn1Up>: DoNothing()\n"
    "~Shift ~Ctrl ~Meta ~Alt <Btn1Down>: DoNothing()\n"
    "~Shift ~Ctrl ~Meta ~Alt <Btn1Up>: DoNothing()\n"
    "~Shift ~Ctrl ~Meta ~Alt Button1<PtrMoved>: DoNothing()\n"
    "<Key>osfBeginLine: DoNothing()\n"
    "<Key>osfEndLine: DoNothing()\n"
    "<Key>osfPageUp: DoNothing()\n"
    "<Key>osfPageDown: DoNothing()\n"
    "~Shift ~Ctrl <Key>osfUp: DoNothing()\n"
    "~Shift ~Ctrl <Key>osfDown: DoNothing()\n"
    "~Shift ~Ctrl <Key>osfLeft: DoNothing()\n"
    "~Shift ~Ctrl <Key>osfRight: DoNothing()";

const char* const strip_table =
    "<Configure>: configure_rowcol()\n"
    "<Map>: configure_rowcol()";

// The Ctrl productions come before the plain ones of the same key, since the
// first matching production wins.
const char* const text_table =
    "<Btn1Down>: Select()\n"
    "~Ctrl <Key>osfPageDown: Scroll(PageDown)\n"
    "~Ctrl <Key>osfPageUp: Scroll(PageUp)\n"
    "<Key>osfLeft: Scroll(Left)\n"
    "<Key>osfRight: Scroll(Right)\n"
    "<Key>osfDown: Scroll(Down)\n"
    "<Key>osfUp: Scroll(Up)\n"
    "Ctrl <Key>osfBeginLine: Scroll(BeginData)\n"
    "<Key>osfBeginLine: Scroll(BeginLine)\n"
    "Ctrl <Key>osfEndLine: Scroll(EndData)\n"
    "<Key>osfEndLine: Scroll(EndLine)\n"
    "Ctrl <Key>osfPageUp: Scroll(PageLeft)\n"
    "Ctrl <Key>osfPageDown: Scroll(PageRight)\n"
    "<Key>osfBeginData: Scroll(BeginData)\n"
    "<Key>osfEndData: Scroll(EndData)\n"
    "Shift <Key>F3: FindAgain(Previous)\n"
    "~Shift <Key>F3: FindAgain(Next)";

XtActionsRec action_table[] = {
    {xt_text("DoNothing"), DoNothing},
    {xt_text("configure_rowcol"), configure_rowcol},
};

XtActionsRec view_action_table[] = {
    {xt_text("Scroll"), Scroll},
    {xt_text("Select"), Select},
    {xt_text("FindAgain"), FindAgain},
};

void attach_frame2_right(bool overview) {
    if (overview)
        XtVaSetValues(widgets.frame2, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, widgets.frame1,
                      nullptr);
    else
        XtVaSetValues(widgets.frame2, XmNrightAttachment, XmATTACH_FORM, nullptr);
}

void attach_form2_bottom(bool horz_scrollbar) {
    if (horz_scrollbar)
        XtVaSetValues(widgets.form2, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, widgets.sbh,
                      nullptr);
    else
        XtVaSetValues(widgets.form2, XmNbottomAttachment, XmATTACH_FORM, nullptr);
}

// The form places the bar between the panes at the middle of its width,
// rounded, so a window of one parity would leave one pane a pixel wider
// than the other. That pane gives up the pixel at its outer edge.
void even_out_panes() {
    if (!widgets.left_text || !widgets.right_text) return;
    Dimension left = 0, right = 0;
    int left_offset = 0, right_offset = 0;
    XtVaGetValues(widgets.left_text, XmNwidth, &left, XmNleftOffset, &left_offset, nullptr);
    XtVaGetValues(widgets.right_text, XmNwidth, &right, XmNrightOffset, &right_offset, nullptr);
    // The difference the form's own layout would give, without these offsets.
    int difference = (right + right_offset) - (left + left_offset);
    int wanted_left = difference < 0 ? -difference : 0;
    int wanted_right = difference > 0 ? difference : 0;
    if (wanted_left != left_offset) XtVaSetValues(widgets.left_text, XmNleftOffset, wanted_left, nullptr);
    if (wanted_right != right_offset)
        XtVaSetValues(widgets.right_text, XmNrightOffset, wanted_right, nullptr);
}

void comparison_form_event(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type == ConfigureNotify) even_out_panes();
}

// A scroll bar can never have a range of 0; an empty comparison gets 1.
int bar_maximum(int count) { return count > 0 ? count : 1; }

void build_overview_strip(XtTranslations side_bar_translations,
                          XtTranslations strip_translations) {
    widgets.frame1 = XtVaCreateWidget("frame1", xmFrameWidgetClass, widgets.form1, XmNtopAttachment,
                                XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                XmNrightAttachment, XmATTACH_FORM, XmNleftAttachment,
                                XmATTACH_NONE, nullptr);
    if (start.overview) XtManageChild(widgets.frame1);
    widgets.form3 = XtVaCreateManagedWidget("form3", xmFormWidgetClass, widgets.frame1, XmNhorizontalSpacing,
                                      0, nullptr);
    XtOverrideTranslations(widgets.form3, strip_translations);

    widgets.sbl = XtVaCreateManagedWidget(
        "sbl", xmScrollBarWidgetClass, widgets.form3, XmNmaximum, bar_maximum(session().diff->llines),
        XmNpageIncrement, 1, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_WIDGET, XmNbottomAttachment, XmATTACH_NONE, XmNtopAttachment, XmATTACH_FORM,
        XmNshowArrows, False, XmNsliderSize, 1, XmNshadowThickness, 0, nullptr);
    XtOverrideTranslations(widgets.sbl, side_bar_translations);
    widgets.dam = XtVaCreateManagedWidget("dam", xmDrawingAreaWidgetClass, widgets.form3, XmNtraversalOn,
                                    False, XmNleftAttachment, XmATTACH_NONE, XmNrightAttachment,
                                    XmATTACH_WIDGET, XmNbottomAttachment, XmATTACH_FORM,
                                    XmNtopAttachment, XmATTACH_FORM, nullptr);
    widgets.sbr = XtVaCreateManagedWidget(
        "sbr", xmScrollBarWidgetClass, widgets.form3, XmNmaximum, bar_maximum(session().diff->rlines),
        XmNpageIncrement, 1, XmNleftAttachment, XmATTACH_NONE, XmNrightAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_NONE, XmNtopAttachment, XmATTACH_FORM,
        XmNshowArrows, False, XmNsliderSize, 1, XmNshadowThickness, 0, nullptr);
    XtOverrideTranslations(widgets.sbr, side_bar_translations);

    for (Widget bar : {widgets.sbl, widgets.sbr}) {
        XtAddCallback(bar, XmNpageIncrementCallback, next_difference, nullptr);
        XtAddCallback(bar, XmNpageDecrementCallback, previous_difference, nullptr);
        XtAddCallback(bar, XmNvalueChangedCallback, side_bar_moved, nullptr);
        if (start.drag_scroll) XtAddCallback(bar, XmNdragCallback, side_bar_moved, nullptr);
    }
}

Widget make_header_field(const char* name, Widget parent) {
    return XtVaCreateManagedWidget(
        name, xmTextFieldWidgetClass, parent, XmNcolumns, static_cast<short>(linenum_width),
        XmNsensitive, True, XmNtraversalOn, False, XmNeditable, False, XmNhighlightThickness, 0,
        XmNmarginHeight, 2, XmNshadowThickness, 0, XmNcursorPositionVisible, False, nullptr);
}

Widget make_file_label(const char* name, Widget parent, const std::string& text) {
    XmString label = XmStringCreateLocalized(const_cast<char*>(text.c_str()));
    Widget widget =
        XtVaCreateManagedWidget(name, xmLabelWidgetClass, parent, XmNlabelString, label, nullptr);
    XmStringFree(label);
    return widget;
}

// Names of the widgets of one pane's header, outermost first.
struct HeaderNames {
    const char* form;
    const char* frame;
    const char* label;
    const char* field_frame;
    const char* field;
};

// One pane's header in `form2`: the file's name, and at its right end the
// field with the line number at the top of the pane.
void make_header(const HeaderNames& names, const std::string& file, unsigned char left_side,
                 unsigned char right_side, Widget& form, Widget& frame, Widget& label,
                 Widget& field_frame, Widget& field) {
    form = XtVaCreateManagedWidget(names.form, xmFormWidgetClass, widgets.form2, XmNleftAttachment,
                                   left_side, XmNrightAttachment, right_side,
                                   XmNbottomAttachment, XmATTACH_NONE, XmNtopAttachment,
                                   XmATTACH_FORM, nullptr);
    frame = XtVaCreateManagedWidget(names.frame, xmFrameWidgetClass, form, XmNleftAttachment,
                                    XmATTACH_FORM, XmNrightAttachment, XmATTACH_WIDGET,
                                    XmNbottomAttachment, XmATTACH_FORM, XmNtopAttachment,
                                    XmATTACH_FORM, nullptr);
    label = make_file_label(names.label, frame, file);
    field_frame = XtVaCreateManagedWidget(names.field_frame, xmFrameWidgetClass, form,
                                          XmNleftAttachment, XmATTACH_NONE, XmNrightAttachment,
                                          XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                          XmNtopAttachment, XmATTACH_FORM, nullptr);
    field = make_header_field(names.field, field_frame);
    XtVaSetValues(frame, XmNrightWidget, field_frame, nullptr);
}

Widget make_pane(Widget top, bool left) {
    Widget pane = XtVaCreateManagedWidget(
        "text", xmDrawingAreaWidgetClass, widgets.form2, XmNtraversalOn, False, XmNleftAttachment,
        left ? XmATTACH_FORM : XmATTACH_WIDGET, XmNrightAttachment,
        left ? XmATTACH_WIDGET : XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
        XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, top, nullptr);
    XtOverrideTranslations(pane, text_translations);
    XtAddCallback(pane, XmNexposeCallback, expose_pane, nullptr);
    // Selected before the window exists: without a window manager the shell
    // is mapped as soon as it is realised, and a handler added after that
    // would miss the first visibility report, leaving the pane taken for
    // hidden and never repainted after a scroll.
    XtAddEventHandler(pane, VisibilityChangeMask, False, visibility_changed, nullptr);
    return pane;
}

void build_comparison_frame() {
    widgets.frame2 = XtVaCreateManagedWidget(
        "frame2", xmFrameWidgetClass, widgets.form1, XmNleftAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, XmNrightAttachment,
        start.overview ? XmATTACH_WIDGET : XmATTACH_FORM, XmNrightWidget, widgets.frame1, nullptr);
    widgets.form4 = XtVaCreateManagedWidget("form4", xmFormWidgetClass, widgets.frame2, nullptr);
    widgets.form2 = XtVaCreateManagedWidget(
        "form2", xmFormWidgetClass, widgets.form4, XmNhorizontalSpacing, 1, XmNverticalSpacing, 1,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
        XmATTACH_FORM, XmNbottomAttachment, start.horz_scrollbar ? XmATTACH_WIDGET : XmATTACH_FORM,
        nullptr);
    widgets.sbh = XtVaCreateWidget(
        "sbh", xmScrollBarWidgetClass, widgets.form4, XmNmaximum, bar_maximum(session().diff->maxcols),
        XmNsliderSize, 1, XmNorientation, XmHORIZONTAL, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNtopAttachment,
        XmATTACH_NONE, XmNheight, 20, nullptr);
    if (start.horz_scrollbar) XtManageChild(widgets.sbh);
    XtAddCallback(widgets.sbh, XmNvalueChangedCallback, horizontal_scrolled, nullptr);
    if (start.drag_scroll) XtAddCallback(widgets.sbh, XmNdragCallback, horizontal_scrolled, nullptr);

    widgets.sb = XtVaCreateManagedWidget(
        "sb", xmScrollBarWidgetClass, widgets.form2, XmNmaximum, bar_maximum(session().diff->nrows),
        XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 50, XmNleftOffset,
        static_cast<XtArgVal>(-10), XmNrightAttachment, XmATTACH_NONE, XmNbottomAttachment,
        XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, XmNwidth, 20, nullptr);
    for (const char* reason :
         {XmNvalueChangedCallback, XmNincrementCallback, XmNdecrementCallback,
          XmNpageIncrementCallback, XmNpageDecrementCallback, XmNtoTopCallback,
          XmNtoBottomCallback})
        XtAddCallback(widgets.sb, reason, vertical_scrolled, nullptr);
    if (start.drag_scroll) XtAddCallback(widgets.sb, XmNdragCallback, vertical_scrolled, nullptr);

    linenum_width = digit_count(std::max(session().diff->llines, session().diff->rlines));
    // The left header hangs from the form's left edge to the bar, the right
    // one from the bar to the form's right edge.
    make_header({"form21", "frame3", "fnamel", "frame31", "linenuml"}, session().name[LEFT], XmATTACH_FORM,
                XmATTACH_WIDGET, widgets.form21, widgets.frame3, widgets.fnamel, widgets.frame31, widgets.linenuml);
    make_header({"form22", "frame4", "fnamer", "frame41", "linenumr"}, session().name[RIGHT], XmATTACH_WIDGET,
                XmATTACH_FORM, widgets.form22, widgets.frame4, widgets.fnamer, widgets.frame41, widgets.linenumr);
    show_top_lines(1, 1);

    widgets.left_text = make_pane(widgets.form21, true);
    widgets.right_text = make_pane(widgets.form22, false);
    XtAddCallback(widgets.right_text, XmNresizeCallback, pane_resized, nullptr);
}

void wire_attachments() {
    XtVaSetValues(widgets.sbl, XmNrightWidget, widgets.dam, nullptr);
    XtVaSetValues(widgets.dam, XmNrightWidget, widgets.sbr, nullptr);
    XtVaSetValues(widgets.form21, XmNrightWidget, widgets.sb, nullptr);
    attach_frame2_right(start.overview);
    XtVaSetValues(widgets.form22, XmNleftWidget, widgets.sb, nullptr);
    XtVaSetValues(widgets.left_text, XmNtopWidget, widgets.form21, XmNrightWidget, widgets.sb, nullptr);
    XtVaSetValues(widgets.right_text, XmNtopWidget, widgets.form22, XmNleftWidget, widgets.sb, nullptr);
    attach_form2_bottom(start.horz_scrollbar);
}

}  // namespace

const MainWidgets& main_widgets() {
    return widgets;
}

MainWidgets& main_widgets_to_build() {
    return widgets;
}

void build_main_window(const Options& shown, void (*make_menu_bar)(Widget mainw)) {
    start = shown;
    widgets.mainw = XtVaCreateManagedWidget("mainw", xmMainWindowWidgetClass, toplevel, nullptr);
    make_menu_bar(widgets.mainw);
    widgets.form1 = XtVaCreateManagedWidget("form1", xmFormWidgetClass, widgets.mainw,
                                            XmNhorizontalSpacing, 1, XmNverticalSpacing, 1, nullptr);
    XtVaSetValues(widgets.mainw, XmNmenuBar, widgets.menubar, XmNworkWindow, widgets.form1, nullptr);

    XtTranslations side_bar_translations = XtParseTranslationTable(side_bar_table);
    XtTranslations strip_translations = XtParseTranslationTable(strip_table);
    build_overview_strip(side_bar_translations, strip_translations);
    register_actions(app_context);
    text_translations = XtParseTranslationTable(text_table);
    build_comparison_frame();
    wire_attachments();
}

void register_actions(XtAppContext context) {
    XtAppAddActions(context, action_table, XtNumber(action_table));
    XtAppAddActions(context, view_action_table, XtNumber(view_action_table));
}

void show_overview_strip(bool shown) {
    if (shown) {
        XtManageChild(widgets.frame1);
        attach_frame2_right(true);
    } else {
        attach_frame2_right(false);
        XtUnmanageChild(widgets.frame1);
    }
}

void show_horizontal_bar(bool shown) {
    if (shown) {
        XtManageChild(widgets.sbh);
        attach_form2_bottom(true);
    } else {
        attach_form2_bottom(false);
        XtUnmanageChild(widgets.sbh);
    }
}

// The drag callbacks exist only while dragScroll is on; the Options menu adds
// and removes exactly these four.
void set_drag_scrolling(bool on) {
    auto apply = on ? XtAddCallback : XtRemoveCallback;
    apply(widgets.sbl, XmNdragCallback, side_bar_moved, nullptr);
    apply(widgets.sbr, XmNdragCallback, side_bar_moved, nullptr);
    apply(widgets.sbh, XmNdragCallback, horizontal_scrolled, nullptr);
    apply(widgets.sb, XmNdragCallback, vertical_scrolled, nullptr);
}

Dimension preferred_width(Widget widget) {
    XtWidgetGeometry intended{};
    intended.request_mode = CWWidth;
    XtWidgetGeometry preferred{};
    XtQueryGeometry(widget, &intended, &preferred);
    return preferred.width;
}

void add_view_event_handlers() {
    // Two registrations: the exposure one is dropped after the first exposure.
    for (Widget label : {widgets.fnamel, widgets.fnamer}) {
        XtAddEventHandler(label, StructureNotifyMask, False, file_label_event, nullptr);
        XtAddEventHandler(label, ExposureMask, False, file_label_event, nullptr);
    }
    // The panes' visibility handler is already in place (see make_pane).
    XtAddEventHandler(widgets.form2, StructureNotifyMask, False, comparison_form_event, nullptr);
    even_out_panes();
}
