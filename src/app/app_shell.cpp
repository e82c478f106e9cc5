/*
 * Holds the toolkit globals and repaints on demand.
 */
#include "app_shell.h"

XtAppContext app_context;
Widget toplevel;

void refresh_display() {
    // Handles pending exposures only, not input; an unrealized shell has no window.
    if (toplevel && XtIsRealized(toplevel)) XmUpdateDisplay(toplevel);
}
