/*
 * Builds the common frame of a help window in two steps: a form dialog filled by a paned window,
 * then a button row as a further pane below the caller's content. The second step reaches the
 * dialog through the pane's parent, so it needs a pane from the first.
 */
#include "help_window.h"

#include "x_util.h"

Widget make_help_window(Widget parent, const char* name, unsigned char delete_response,
                        bool pane_managed) {
    Widget form = XmCreateFormDialog(parent, const_cast<char*>(name), nullptr, 0);
    Widget shell = XtParent(form);
    XtVaSetValues(shell, XmNdeleteResponse, delete_response, nullptr);
    busy_off_when_shown(shell, parent);
    Widget pane = XtVaCreateWidget(
        "pane", xmPanedWindowWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_FORM, XmNsashWidth, 1, XmNsashHeight, 1, nullptr);
    // A caller that passes false adds its content first and manages the pane itself afterwards.
    if (pane_managed) XtManageChild(pane);
    return pane;
}

Widget add_ok_row(Widget pane, int cells, XtCallbackProc activate) {
    Widget row =
        XtVaCreateManagedWidget("form2a", xmFormWidgetClass, pane, XmNfractionBase, cells, nullptr);
    sashes_no_traversal(pane);
    // The division is whole: with 5 cells the button spans positions 2 to 3.
    Widget ok = XtVaCreateManagedWidget(
        "OK", xmPushButtonWidgetClass, row, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, cells / 2,
        XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, cells / 2 + 1, XmNshowAsDefault, 1,
        XmNdefaultButtonShadowThickness, 1, nullptr);
    XtAddCallback(ok, XmNactivateCallback, activate, nullptr);
    // Escape in the window presses it, as it closes the window.
    XtVaSetValues(XtParent(pane), XmNcancelButton, ok, nullptr);
    Dimension height = 0;
    XtVaGetValues(ok, XtNheight, &height, nullptr);
    // Equal limits pin the row, so resizing changes only the other panes.
    XtVaSetValues(row, XmNpaneMaximum, height, XmNpaneMinimum, height, nullptr);
    return row;
}
