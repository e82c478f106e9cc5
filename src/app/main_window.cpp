// The main window's frame: the strip beside the comparison, the file-name
// headers above the two panes, the scroll bars and their attachments; the
// menu bar comes from the menus module, and what each part does from the
// module start-up hands it to.
#include "main_window.h"

#include "app_shell.h"

namespace {

// Static storage starts each handle as null, so a widget that has not been made, or that belongs
// to the three-way window in a two-way run, reads as null. The builders below fill this one object
// in place and main_widgets hands out a reference to it.
MainWidgets widgets;

// What the window is built to show, as the Options menu starts.
Options start;
// Set by build_main_window before any builder runs. It decides whether the base's widgets exist at
// all, moves the vertical bar from 50 to 67 percent, and turns even_out_panes off.
bool three = false;
Dimension menubar_preferred_width = 0;

// With the strip shown, the comparison frame ends where frame1 begins; without it, the frame runs
// to the right edge of form1. Used both for the first layout and for later toggling, so frame1
// must already exist when `overview` is true.
void attach_frame2_right(bool overview) {
    if (overview)
        XtVaSetValues(widgets.frame2, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, widgets.frame1,
                      nullptr);
    else
        XtVaSetValues(widgets.frame2, XmNrightAttachment, XmATTACH_FORM, nullptr);
}

// The counterpart for the horizontal bar: form2 stops above sbh or fills form4 down to its bottom
// edge. It names sbh, so it can only run once that bar has been created.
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
    // Nothing can be measured before both panes exist, and in a three-way window the columns have
    // fixed shares instead of equal widths.
    if (!widgets.left_text || !widgets.right_text || three) return;
    // The toolkit writes through these pointers in the resource's own size, so widths must be
    // Dimension and offsets int.
    Dimension left = 0, right = 0;
    int left_offset = 0, right_offset = 0;
    XtVaGetValues(widgets.left_text, XmNwidth, &left, XmNleftOffset, &left_offset, nullptr);
    XtVaGetValues(widgets.right_text, XmNwidth, &right, XmNrightOffset, &right_offset, nullptr);
    // The difference the form's own layout would give, without these offsets.
    int difference = (right + right_offset) - (left + left_offset);
    // Panes 400 and 401 wide with no offsets give a difference of 1, so the right pane gets an
    // offset of 1 and shrinks to 400. The next call computes (400 + 1) - (400 + 0) = 1 again and
    // wants the same offset, so the result is stable. At most one of the two offsets is above
    // zero.
    int wanted_left = difference < 0 ? -difference : 0;
    int wanted_right = difference > 0 ? difference : 0;
    // Offsets are set only when they change, because each change makes the form lay out its
    // children again.
    if (wanted_left != left_offset) XtVaSetValues(widgets.left_text, XmNleftOffset, wanted_left, nullptr);
    if (wanted_right != right_offset)
        XtVaSetValues(widgets.right_text, XmNrightOffset, wanted_right, nullptr);
}

// StructureNotifyMask also delivers events such as mapping and unmapping; only ConfigureNotify can
// mean a new width.
void comparison_form_event(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type == ConfigureNotify) even_out_panes();
}

// Builds the strip's children as a chain across form3. Most of them are attached on the right to a
// neighbour that is created later, so only the attachment type is given here and wire_attachments
// names the neighbour afterwards. The last bar, sbr, is fixed to the form and anchors the chain.
void build_overview_strip() {
    widgets.frame1 = XtVaCreateWidget("frame1", xmFrameWidgetClass, widgets.form1, XmNtopAttachment,
                                XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                XmNrightAttachment, XmATTACH_FORM, XmNleftAttachment,
                                XmATTACH_NONE, nullptr);
    // The frame is created even when the strip starts hidden, so that show_overview_strip only has
    // to manage or unmanage it.
    if (start.overview) XtManageChild(widgets.frame1);
    widgets.form3 = XtVaCreateManagedWidget("form3", xmFormWidgetClass, widgets.frame1, XmNhorizontalSpacing,
                                      0, nullptr);

    // With no bottom attachment the bar keeps its own height instead of stretching with the strip,
    // unlike the map beside it.
    widgets.sbl = XtVaCreateManagedWidget(
        "sbl", xmScrollBarWidgetClass, widgets.form3, XmNpageIncrement, 1, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_WIDGET, XmNbottomAttachment, XmATTACH_NONE, XmNtopAttachment, XmATTACH_FORM,
        XmNshowArrows, False, XmNsliderSize, 1, XmNshadowThickness, 0, nullptr);
    widgets.dam = XtVaCreateManagedWidget("dam", xmDrawingAreaWidgetClass, widgets.form3, XmNtraversalOn,
                                    False, XmNleftAttachment, XmATTACH_NONE, XmNrightAttachment,
                                    XmATTACH_WIDGET, XmNbottomAttachment, XmATTACH_FORM,
                                    XmNtopAttachment, XmATTACH_FORM, nullptr);
    if (three) {
        // Bar, map, bar, map, bar: the base's bar in the middle.
        widgets.sbb = XtVaCreateManagedWidget(
            "sbb", xmScrollBarWidgetClass, widgets.form3, XmNpageIncrement, 1, XmNleftAttachment, XmATTACH_NONE,
            XmNrightAttachment, XmATTACH_WIDGET, XmNbottomAttachment, XmATTACH_NONE, XmNtopAttachment,
            XmATTACH_FORM, XmNshowArrows, False, XmNsliderSize, 1, XmNshadowThickness, 0, nullptr);
        // Carries the same widget name as the first map, so resources given for "dam" apply to
        // both. Tell the two apart by their handles, not by name.
        widgets.damb = XtVaCreateManagedWidget("dam", xmDrawingAreaWidgetClass, widgets.form3, XmNtraversalOn,
                                               False, XmNleftAttachment, XmATTACH_NONE, XmNrightAttachment,
                                               XmATTACH_WIDGET, XmNbottomAttachment, XmATTACH_FORM,
                                               XmNtopAttachment, XmATTACH_FORM, nullptr);
    }
    widgets.sbr = XtVaCreateManagedWidget(
        "sbr", xmScrollBarWidgetClass, widgets.form3, XmNpageIncrement, 1, XmNleftAttachment, XmATTACH_NONE, XmNrightAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_NONE, XmNtopAttachment, XmATTACH_FORM,
        XmNshowArrows, False, XmNsliderSize, 1, XmNshadowThickness, 0, nullptr);
}

// The view sets its width in digits for each comparison.
Widget make_header_field(const char* name, Widget parent) {
    // A text field used purely for display: it cannot be edited, takes no keyboard focus and shows
    // no cursor.
    return XtVaCreateManagedWidget(
        name, xmTextFieldWidgetClass, parent, XmNsensitive, True, XmNtraversalOn, False, XmNeditable, False, XmNhighlightThickness, 0,
        XmNmarginHeight, 2, XmNshadowThickness, 0, XmNcursorPositionVisible, False, nullptr);
}

// The view puts the file's name into it.
Widget make_file_label(const char* name, Widget parent) {
    return XtVaCreateManagedWidget(name, xmLabelWidgetClass, parent, nullptr);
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
void make_header(const HeaderNames& names, unsigned char left_side,
                 unsigned char right_side, Widget& form, Widget& frame, Widget& label,
                 Widget& field_frame, Widget& field) {
    // `left_side` and `right_side` are attachment types only. Where one is XmATTACH_WIDGET, the
    // neighbour is still unnamed here and is set in the wiring step. The handles are returned
    // through the references, which the callers point at members of `widgets`.
    form = XtVaCreateManagedWidget(names.form, xmFormWidgetClass, widgets.form2, XmNleftAttachment,
                                   left_side, XmNrightAttachment, right_side,
                                   XmNbottomAttachment, XmATTACH_NONE, XmNtopAttachment,
                                   XmATTACH_FORM, nullptr);
    frame = XtVaCreateManagedWidget(names.frame, xmFrameWidgetClass, form, XmNleftAttachment,
                                    XmATTACH_FORM, XmNrightAttachment, XmATTACH_WIDGET,
                                    XmNbottomAttachment, XmATTACH_FORM, XmNtopAttachment,
                                    XmATTACH_FORM, nullptr);
    label = make_file_label(names.label, frame);
    field_frame = XtVaCreateManagedWidget(names.field_frame, xmFrameWidgetClass, form,
                                          XmNleftAttachment, XmATTACH_NONE, XmNrightAttachment,
                                          XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                          XmNtopAttachment, XmATTACH_FORM, nullptr);
    field = make_header_field(names.field, field_frame);
    // The name's frame is made before its neighbour, so the link is added last. The number field
    // keeps its own width at the right end and the file name gets the rest.
    XtVaSetValues(frame, XmNrightWidget, field_frame, nullptr);
}

// The three-way window's panes and headers stand at fixed shares of the
// form: local up to a third, base up to the vertical bar at two thirds,
// remote after it.
void place_in_thirds(Widget w, int which) {
    // Positions are percentages of form2's width. At 900 pixels, leaving spacing aside, local ends
    // at 297; the bar is centred on 67 percent, 603, and covers 593 to 613; base fills 297 to 593
    // and remote takes 613 to 900. The vertical bar must exist before the second or third column
    // is placed.
    if (which == 0)
        XtVaSetValues(w, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION,
                      XmNrightPosition, 33, nullptr);
    else if (which == 1)
        XtVaSetValues(w, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 33, XmNrightAttachment,
                      XmATTACH_WIDGET, XmNrightWidget, widgets.sb, nullptr);
    else
        XtVaSetValues(w, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, widgets.sb, XmNrightAttachment,
                      XmATTACH_FORM, nullptr);
}

// `top` is the header the pane hangs below. `left` picks only the attachment types; the neighbour
// at the XmATTACH_WIDGET side is named during wiring.
Widget make_pane(Widget top, bool left) {
    Widget pane = XtVaCreateManagedWidget(
        "text", xmDrawingAreaWidgetClass, widgets.form2, XmNtraversalOn, False, XmNleftAttachment,
        left ? XmATTACH_FORM : XmATTACH_WIDGET, XmNrightAttachment,
        left ? XmATTACH_WIDGET : XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
        XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, top, nullptr);
    return pane;
}

// Must follow build_overview_strip, because frame2 names frame1 as its right neighbour. Inside,
// the vertical bar, the headers and the panes are all children of form2, and each header is made
// before the pane that hangs from it.
void build_comparison_frame() {
    widgets.frame2 = XtVaCreateManagedWidget(
        "frame2", xmFrameWidgetClass, widgets.form1, XmNleftAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, XmNrightAttachment,
        start.overview ? XmATTACH_WIDGET : XmATTACH_FORM, XmNrightWidget, widgets.frame1, nullptr);
    widgets.form4 = XtVaCreateManagedWidget("form4", xmFormWidgetClass, widgets.frame2, nullptr);
    // The horizontal bar does not exist yet, so a bottom attachment to it stays without a widget
    // until attach_form2_bottom supplies it.
    widgets.form2 = XtVaCreateManagedWidget(
        "form2", xmFormWidgetClass, widgets.form4, XmNhorizontalSpacing, 1, XmNverticalSpacing, 1,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
        XmATTACH_FORM, XmNbottomAttachment, start.horz_scrollbar ? XmATTACH_WIDGET : XmATTACH_FORM,
        nullptr);
    // Created unmanaged and managed only if the option is on, so it can be toggled later without
    // being rebuilt.
    widgets.sbh = XtVaCreateWidget(
        "sbh", xmScrollBarWidgetClass, widgets.form4, XmNsliderSize, 1, XmNorientation, XmHORIZONTAL, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNtopAttachment,
        XmATTACH_NONE, XmNheight, 20, nullptr);
    if (start.horz_scrollbar) XtManageChild(widgets.sbh);

    // The offset of -10 is half the width of 20, which centres the bar on its position: in a form
    // 1000 wide, 50 percent gives 490 to 510. Change the two together. The cast passes the
    // negative value in the full argument size that the variable argument list is read with.
    widgets.sb = XtVaCreateManagedWidget(
        "sb", xmScrollBarWidgetClass, widgets.form2, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, three ? 67 : 50, XmNleftOffset,
        static_cast<XtArgVal>(-10), XmNrightAttachment, XmATTACH_NONE, XmNbottomAttachment,
        XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, XmNwidth, 20, nullptr);

    // The left header hangs from the form's left edge to the bar, the right
    // one from the bar to the form's right edge.
    make_header({"form21", "frame3", "fnamel", "frame31", "linenuml"}, XmATTACH_FORM,
                XmATTACH_WIDGET, widgets.form21, widgets.frame3, widgets.fnamel, widgets.frame31, widgets.linenuml);
    make_header({"form22", "frame4", "fnamer", "frame41", "linenumr"}, XmATTACH_WIDGET,
                XmATTACH_FORM, widgets.form22, widgets.frame4, widgets.fnamer, widgets.frame41, widgets.linenumr);

    if (three)
        make_header({"form23", "frame5", "fnameb", "frame51", "linenumb"}, XmATTACH_WIDGET, XmATTACH_WIDGET,
                    widgets.form23, widgets.frame5, widgets.fnameb, widgets.frame51, widgets.linenumb);

    widgets.left_text = make_pane(widgets.form21, true);
    // Made with the left pane's attachment types, which are provisional: place_in_thirds replaces
    // them for the base column.
    if (three) widgets.base_text = make_pane(widgets.form23, true);
    widgets.right_text = make_pane(widgets.form22, false);
}

// Links the strip from left to right as sbl, dam, sbb, damb, sbr, then places each header and its
// pane with the same column number so that their edges line up.
void wire_three_panes() {
    XtVaSetValues(widgets.sbl, XmNrightWidget, widgets.dam, nullptr);
    XtVaSetValues(widgets.dam, XmNrightWidget, widgets.sbb, nullptr);
    XtVaSetValues(widgets.sbb, XmNrightWidget, widgets.damb, nullptr);
    XtVaSetValues(widgets.damb, XmNrightWidget, widgets.sbr, nullptr);
    attach_frame2_right(start.overview);
    // The index is the column number place_in_thirds expects: local, base, remote. Both arrays
    // must keep that order.
    const Widget headers[] = {widgets.form21, widgets.form23, widgets.form22};
    const Widget panes[] = {widgets.left_text, widgets.base_text, widgets.right_text};
    for (int i = 0; i < 3; ++i) {
        place_in_thirds(headers[i], i);
        place_in_thirds(panes[i], i);
        XtVaSetValues(panes[i], XmNtopWidget, headers[i], nullptr);
    }
    attach_form2_bottom(start.horz_scrollbar);
}

// Names the neighbours that were left open during creation, so it runs after both builders, when
// every widget it refers to exists. The three-way window has its own wiring and skips the rest.
void wire_attachments() {
    if (three) {
        wire_three_panes();
        return;
    }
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

// The reference is to the live object, so a caller that keeps it also sees handles filled in
// later.
const MainWidgets& main_widgets() {
    return widgets;
}

// `toplevel` must exist beforehand. This is meant to run once, since a second call would overwrite
// the handles of the first window.
void build_main_window(const Options& shown,
                       const std::function<MenuBarWidgets(Widget mainw)>& make_menu_bar,
                       bool three_panes) {
    // Both are stored first because the builders read them instead of taking parameters. `start`
    // keeps the initial options only; later toggles do not update it.
    start = shown;
    three = three_panes;
    widgets.mainw = XtVaCreateManagedWidget("mainw", xmMainWindowWidgetClass, toplevel, nullptr);
    const MenuBarWidgets menus = make_menu_bar(widgets.mainw);
    widgets.menubar = menus.bar;
    widgets.file_menu = menus.file_menu;
    widgets.view_menu = menus.view_menu;
    widgets.select_menu = menus.select_menu;
    widgets.options_menu = menus.options_menu;
    widgets.help_menu = menus.help_menu;
    menubar_preferred_width = menus.preferred_width;
    widgets.form1 = XtVaCreateManagedWidget("form1", xmFormWidgetClass, widgets.mainw,
                                            XmNhorizontalSpacing, 1, XmNverticalSpacing, 1, nullptr);
    // The main window is told which child is its menu bar and which its work area once both have
    // been created.
    XtVaSetValues(widgets.mainw, XmNmenuBar, widgets.menubar, XmNworkWindow, widgets.form1, nullptr);

    // The order matters: the comparison frame refers to the strip's frame, and the wiring refers
    // to widgets of both.
    build_overview_strip();
    build_comparison_frame();
    wire_attachments();
}

// Zero until build_main_window has stored the width reported by the menu bar's maker.
Dimension menu_bar_preferred_width() {
    return menubar_preferred_width;
}

// The strip is managed before the comparison frame is attached to it, and detached before it is
// unmanaged, so the frame never hangs from a hidden neighbour.
void show_overview_strip(bool shown) {
    if (shown) {
        XtManageChild(widgets.frame1);
        attach_frame2_right(true);
    } else {
        attach_frame2_right(false);
        XtUnmanageChild(widgets.frame1);
    }
}

// Keeps the same order as the strip: show then attach, detach then hide.
void show_horizontal_bar(bool shown) {
    if (shown) {
        XtManageChild(widgets.sbh);
        attach_form2_bottom(true);
    } else {
        attach_form2_bottom(false);
        XtUnmanageChild(widgets.sbh);
    }
}

// The handler reports only later size changes, so the panes are also evened out once here for the
// width the window already has. Needs the widgets made by build_main_window.
void add_frame_event_handlers() {
    XtAddEventHandler(widgets.form2, StructureNotifyMask, False, comparison_form_event, nullptr);
    even_out_panes();
}
