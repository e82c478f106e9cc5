// The colour legend: one label per kind of text, in the colours the view
// draws that kind with, read from the view's own graphics contexts.
#include "legend.h"

#include "help_window.h"
#include "x_util.h"
#include "view.h"

namespace {

// Null while no legend window exists; the shell's destroy callback resets it.
Widget legend_shell = nullptr;

const char* const label_names[NUM_COLOUR_KINDS] = {"label1", "label2", "label3", "label4",
                                                   "label5"};

void forget_legend(Widget, XtPointer, XtPointer) {
    legend_shell = nullptr;
}

void hide_legend(Widget, XtPointer, XtPointer) {
    XtPopdown(legend_shell);
}

void build_legend(Widget parent) {
    busy_cursor_on(parent);
    Widget pane = make_help_window(parent, "legend", XmDESTROY, false);
    Widget form = XtParent(pane);
    legend_shell = XtParent(form);
    XtAddCallback(legend_shell, XtNdestroyCallback, forget_legend, nullptr);
    Widget rc = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, pane, nullptr);

    // The view makes its contexts when its window is first shown; make sure
    // they exist even if the legend is asked for earlier.
    if (!text_gc[0]) make_kind_gcs();
    Display* display = XtDisplay(parent);
    for (int kind = 0; kind < NUM_COLOUR_KINDS; ++kind) {
        XGCValues values;
        if (text_gc[kind] &&
            XGetGCValues(display, text_gc[kind], GCForeground | GCBackground, &values)) {
            XtVaCreateManagedWidget(label_names[kind], xmLabelWidgetClass, rc, XtNforeground,
                                    values.foreground, XtNbackground, values.background,
                                    nullptr);
        } else {
            XtVaCreateManagedWidget(label_names[kind], xmLabelWidgetClass, rc, nullptr);
        }
    }

    add_ok_row(pane, 5, hide_legend);

    XtManageChild(pane);
    XtManageChild(form);
}

}  // namespace

void show_legend(Widget parent) {
    if (!legend_shell) build_legend(parent);
    XtPopup(legend_shell, XtGrabNone);
}
