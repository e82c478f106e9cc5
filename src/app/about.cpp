/*
 * Builds a Motif information dialog with icon and version text on the first call and manages that
 * same dialog on later ones, whose parent argument then has no effect.
 */
#include "about.h"

#include "app_shell.h"
#include "icon.h"
#include "patchlevel.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Made on first use and shown again afterwards.
Widget about_box;

}  // namespace

void show_about_box(Widget parent) {
    if (!about_box) {
        about_box = XmCreateInformationDialog(parent, xt_text("version"), nullptr, 0);
        XtUnmanageChild(XmMessageBoxGetChild(about_box, XmDIALOG_CANCEL_BUTTON));
        XtUnmanageChild(XmMessageBoxGetChild(about_box, XmDIALOG_HELP_BUTTON));

        Pixel foreground = 0, background = 0;
        // The icon is one bit deep, so it is drawn in the dialog's own colours to match its
        // surroundings.
        XtVaGetValues(about_box, XmNforeground, &foreground, XmNbackground, &background, nullptr);
        Display* display = XtDisplay(parent);
        Screen* screen = XtScreen(parent);
        // An unrealized parent has no window yet; the root window serves as well, since the
        // drawable only tells the server which screen is meant.
        Drawable drawable = XtIsRealized(parent) ? XtWindow(parent) : RootWindowOfScreen(screen);
        std::vector<unsigned char> bits = icon_bitmap_bits();
        Pixmap symbol = XCreatePixmapFromBitmapData(
            display, drawable, reinterpret_cast<char*>(bits.data()), icon_width, icon_height,
            foreground, background, DefaultDepthOfScreen(screen));

        char text[512];
        std::snprintf(text, sizeof text,
                      "parlox\n\nA graphical difference browser\n\nWritten by the Parlox "
                      "developers\nVersion: %s PL%s",
                      PARLOX_VERSION, PARLOX_PATCHLEVEL);
        // XtVaTypedArg has Xt convert the C string to a compound string; the size passed includes
        // the terminating null.
        XtVaSetValues(about_box, XmNautoUnmanage, True, XmNsymbolPixmap, symbol, XtVaTypedArg,
                      XmNmessageString, XmRString, text, static_cast<int>(std::strlen(text) + 1),
                      nullptr);
    }
    XtManageChild(about_box);
}

