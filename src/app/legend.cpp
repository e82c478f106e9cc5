// The colour legend: one label per kind of text, in the colours the panes
// draw that kind with, read from the same resources as theirs.
#include "legend.h"

#include "app_shell.h"
#include "help_window.h"
#include "pane_font.h"
#include "x_util.h"

namespace {

// Whether the panes mark changes within lines, so the legend lists their colours.
bool change_colours_listed = false;

// Null while no legend window exists; the shell's destroy callback resets it.
Widget legend_shell = nullptr;

const char* const label_names[NUM_COLOUR_KINDS] = {"label1", "label2", "label3", "label4",
                                                   "label5"};

void forget_legend(Widget shell, XtPointer, XtPointer) {
    // A window being replaced is already forgotten, and its successor stays.
    if (shell == legend_shell) legend_shell = nullptr;
}

void hide_legend(Widget, XtPointer, XtPointer) {
    XtPopdown(legend_shell);
}

// A label in the colours of one colour index of the panes.
Widget make_colour_label(Widget rc, const char* name, const KindColours& colours, int colour) {
    return XtVaCreateWidget(name, xmLabelWidgetClass, rc, XtNforeground,
                            colours.foreground[colour], XtNbackground, colours.background[colour],
                            nullptr);
}

void build_legend(Widget parent) {
    busy_cursor_on(parent);
    Widget pane = make_help_window(parent, "legend", XmDESTROY, false);
    Widget form = XtParent(pane);
    legend_shell = XtParent(form);
    XtAddCallback(legend_shell, XtNdestroyCallback, forget_legend, nullptr);
    Widget rc = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, pane, nullptr);

    const KindColours colours = read_kind_colours(toplevel);
    for (int kind = 0; kind < NUM_COLOUR_KINDS; ++kind)
        XtManageChild(make_colour_label(rc, label_names[kind], colours, kind));
    if (change_colours_listed) XtManageChild(make_colour_label(rc, "label6", colours, CHANGE));

    add_ok_row(pane, 5, hide_legend);

    XtManageChild(pane);
    XtManageChild(form);
}

}  // namespace

void legend_show_change_colours(bool shown_in_panes) {
    if (change_colours_listed == shown_in_panes) return;
    change_colours_listed = shown_in_panes;
    if (!legend_shell) return;
    // The window takes its size from its labels when it is built, so a
    // window with one label more or less is built anew.
    XWindowAttributes attributes;
    const bool shown = XtIsRealized(legend_shell) &&
                       XGetWindowAttributes(XtDisplay(legend_shell), XtWindow(legend_shell), &attributes) &&
                       attributes.map_state == IsViewable;
    Widget parent = XtParent(legend_shell);
    Widget old_shell = legend_shell;
    legend_shell = nullptr;
    XtDestroyWidget(old_shell);
    if (shown) show_legend(parent);
}

void show_legend(Widget parent) {
    if (!legend_shell) build_legend(parent);
    XtPopup(legend_shell, XtGrabNone);
}
