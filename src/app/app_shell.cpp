#include "app_shell.h"

XtAppContext app_context;
Widget toplevel;
Pixmap icon_pixmap;

void refresh_display() {
    if (toplevel && XtIsRealized(toplevel)) XmUpdateDisplay(toplevel);
}
