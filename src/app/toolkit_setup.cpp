// The toolkit's set-up.
#include "toolkit_setup.h"

#include "app_shell.h"
#include "command_line.h"
#include "error_dialog.h"
#include "icon.h"
#include "mergeout.h"
#include "resources.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

String fallback_resources[] = {
    xt_text("*menubar.button_0.XmString: File"),
    xt_text("*file_menu*button_4.XmString: Exit"),
    nullptr,
};

// Lets an installation under any prefix find its defaults file: the folder
// beside the installed program is searched first, then the toolkit's usual
// places.
void search_installed_app_defaults() {
    if (std::getenv("XFILESEARCHPATH")) return;
    std::vector<char> exe(PATH_MAX + 1, '\0');
    ssize_t length = readlink("/proc/self/exe", exe.data(), PATH_MAX);
    if (length <= 0) return;
    std::string program(exe.data(), static_cast<size_t>(length));
    std::string prefix = program.substr(0, program.rfind('/')) + "/..";
    const std::string dir = prefix + "/" PARLOX_APP_DEFAULTS_RELDIR;
    const std::string path =
        dir + "/%N%C:" + dir + "/%N:" +
        "/usr/lib/X11/%L/%T/%N%S:/usr/lib/X11/%l/%T/%N%S:/usr/lib/X11/%T/%N%S:"
        "/etc/X11/%L/%T/%N%C%S:/etc/X11/%l/%T/%N%C%S:/etc/X11/%T/%N%C%S:"
        "/etc/X11/%L/%T/%N%S:/etc/X11/%l/%T/%N%S:/etc/X11/%T/%N%S";
    setenv("XFILESEARCHPATH", path.c_str(), 0);
}

int x_error_handler(Display* display, XErrorEvent* event) {
    char text[5120];
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "X Error: %s\n", text);
    std::abort();
}

// Xt's handler type says that the handler never returns, in the compiler's
// own attribute, which is part of the function's type ([[noreturn]] is not).
void xt_error_handler(String message) _X_NORETURN;
void xt_error_handler(String message) {
    std::fprintf(stderr, "Xt Error: %s\n", message);
    std::abort();
}

// True when a toolkit warning is one of those dropped outside debug mode.
bool warning_is_filtered(const char* message) {
    static const char* const quiet[] = {"linenuml", "linenumr", "osfBeginData", "osfEndData",
                                        "specified slider size", "scrollbar page increment"};
    for (const char* text : quiet)
        if (std::strstr(message, text)) return true;
    return false;
}

void xt_warning_filter(String message) {
    if (!warning_is_filtered(message)) std::fprintf(stderr, "Xt Warning: %s\n", message);
}

}  // namespace

// Opens the display and the toolkit, taking the toolkit's own options out
// of the arguments.
void open_toolkit(int& argc, char** argv) {
    search_installed_app_defaults();
    const std::vector<XrmOptionDescRec>& options = option_table();
    toplevel = XtVaAppInitialize(&app_context, "Parlox", const_cast<XrmOptionDescRec*>(options.data()),
                                 static_cast<Cardinal>(options.size()), &argc, argv,
                                 fallback_resources, nullptr);

    Cardinal depth = 0;
    XtVaGetValues(toplevel, XtNdepth, &depth, nullptr);
    if (depth == 1) XtAppError(app_context, xt_text("monochrome displays are not supported"));

    Atom protocols = XmInternAtom(XtDisplay(toplevel), xt_text("WM_PROTOCOLS"), False);
    Atom delete_window = XmInternAtom(XtDisplay(toplevel), xt_text("WM_DELETE_WINDOW"), False);
    XmAddProtocolCallback(toplevel, protocols, delete_window, quit_cb, nullptr);
    // The window manager's close leaves through quit_cb, which may also
    // decide to stay: the shell is never destroyed under the program.
    XtVaSetValues(toplevel, XmNdeleteResponse, XmDO_NOTHING, nullptr);
}

void make_icon() {
    std::vector<unsigned char> bits = icon_bitmap_bits();
    Screen* screen = XtScreen(toplevel);
    const Pixmap icon_pixmap = XCreatePixmapFromBitmapData(
        XtDisplay(toplevel), RootWindowOfScreen(screen), reinterpret_cast<char*>(bits.data()),
        icon_width, icon_height, BlackPixelOfScreen(screen), WhitePixelOfScreen(screen), 1);
    XtVaSetValues(toplevel, XtNiconPixmap, icon_pixmap, nullptr);
}

void check_app_defaults_version() {
    if (app_resources.app_defaults_version == 0) {
        error_dialog_lines(toplevel, "No Application Defaults",
                           {"The application defaults file for parlox (named \"Parlox\")",
                            "was not found and so the program will not work correctly.",
                            "Exit the program and see the RESOURCES section of the",
                            "X(1) manual page for information on how to install it."});
    } else if (app_resources.app_defaults_version != 1) {
        error_dialog_lines(toplevel, "Wrong Application Defaults",
                           {"The application defaults file for parlox (named \"Parlox\") is",
                            "the wrong version and so the program may not work correctly."});
    }
}

void install_handlers() {
    if (app_resources.debug) {
        XSetErrorHandler(x_error_handler);
        XtAppSetErrorHandler(app_context, xt_error_handler);
    } else {
        XtAppSetWarningHandler(app_context, xt_warning_filter);
    }
}
