/*
 * Runs the program inside the test process on a private X server, feeds it pointer and key input
 * through the XTest extension, and reads back pixels, labels and sizes. The display comes from
 * toplevel, so the helpers that use it need the program started first; start_display and
 * write_file can come before that, to lay out input files. Input travels through the server and
 * back as ordinary events. The click, key and load helpers end in settle(), which dispatches those
 * events here, so a test can check the outcome as soon as they return.
 */
#include "harness.h"

#include "session.h"
#include "startup.h"
#include "private_xvfb.h"

#include <X11/IntrinsicP.h>
#include <X11/CoreP.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace harness {
namespace {

Display* display() { return XtDisplay(toplevel); }

void root_position(Widget widget, int x, int y, int& root_x, int& root_y) {
    Window child;
    XTranslateCoordinates(display(), XtWindow(widget), DefaultRootWindow(display()), x, y,
                          &root_x, &root_y, &child);
}

// Walks the popups and the children depth first. A later match overwrites an earlier one, and
// found stays as it was when nothing matches.
void collect_shells(Widget widget, const char* title, Widget& found) {
    // Gadgets and other objects have no popups and no shells below them.
    if (!widget || widget->core.being_destroyed || !XtIsWidget(widget)) return;
    if (XtIsShell(widget) && XtIsRealized(widget)) {
        char* shell_title = nullptr;
        // Override shells, such as menus, have no title resource: the null title rules them out,
        // yet the walk still goes below them.
        if (XtIsWMShell(widget)) XtVaGetValues(widget, XtNtitle, &shell_title, nullptr);
        XWindowAttributes attributes;
        // A popped-down dialog keeps its widget and title; only the map state tells it from one on
        // screen.
        if (shell_title && std::strcmp(shell_title, title) == 0 &&
            XGetWindowAttributes(XtDisplay(widget), XtWindow(widget), &attributes) &&
            attributes.map_state == IsViewable)
            found = widget;
    }
    for (Cardinal i = 0; i < widget->core.num_popups; ++i)
        collect_shells(widget->core.popup_list[i], title, found);
    if (XtIsComposite(widget)) {
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(widget, XtNchildren, &children, XtNnumChildren, &count, nullptr);
        for (Cardinal i = 0; i < count; ++i) collect_shells(children[i], title, found);
    }
}

}  // namespace

void start_display() {
    start_private_xvfb();
    // The toolkit reads these variables as it starts, so they must be set before start_up. HOME
    // points to the temporary directory to keep the tester's own resource files from changing
    // colours or sizes.
    setenv("XUSERFILESEARCHPATH", APP_DEFAULTS_DIR "/%N", 1);
    setenv("HOME", private_temp_dir().c_str(), 1);
    // The program's text mode follows the locale's character set (utf8:
    // auto): every test process starts in the C locale, and a test that
    // needs another one sets it after its first call here.
    static const bool locale_pinned = setenv("LC_ALL", "C", 1) == 0;
    (void)locale_pinned;
    unsetenv("XENVIRONMENT");
    unsetenv("XAPPLRESDIR");
    unsetenv("XFILESEARCHPATH");
}

void start_parlox(const std::vector<std::string>& args) {
    start_display();
    // The toolkit keeps the argument vector, so it lives for the whole run.
    static std::vector<char*> argv;
    // Copies, because the toolkit may hold these pointers after args is gone. The closing null is
    // not counted: two folder arguments make four entries and an argc of 3.
    argv.push_back(strdup("parlox"));
    for (const std::string& arg : args) argv.push_back(strdup(arg.c_str()));
    argv.push_back(nullptr);
    start_up(static_cast<int>(argv.size() - 1), argv.data());
    settle();
}

// Returns after three rounds in a row with nothing pending, 2 ms apart; anything pending starts
// the count again. XSync brings in the events caused by requests already sent. Work procedures do
// not count as pending, so a test waiting for background work needs its own loop.
void settle() {
    int quiet_rounds = 0;
    while (quiet_rounds < 3) {
        XSync(display(), False);
        if (XtAppPending(app_context)) {
            while (XtAppPending(app_context)) XtAppProcessEvent(app_context, XtIMAll);
            quiet_rounds = 0;
        } else {
            ++quiet_rounds;
            usleep(2000);
        }
    }
}

unsigned long pixel_at(Widget widget, int x, int y) {
    XImage* image = XGetImage(display(), XtWindow(widget), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

// Pixels are stored row by row: in a picture 100 wide, the pixel at x 3, y 2 has index 203.
Picture grab_drawable(Drawable drawable, int width, int height) {
    Picture picture;
    XImage* image = XGetImage(display(), drawable, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return picture;
}

Picture grab(Widget widget) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display(), XtWindow(widget), &attributes);
    return grab_drawable(XtWindow(widget), attributes.width, attributes.height);
}

unsigned long colour(const char* name) {
    XColor exact, screen;
    Colormap colormap = DefaultColormapOfScreen(XtScreen(toplevel));
    if (!XAllocNamedColor(display(), colormap, name, &screen, &exact)) {
        ADD_FAILURE() << "unknown colour " << name;
        return ~0ul;
    }
    // The pixel of the colour the screen really shows, not the exact one asked for, since that is
    // what pixel_at reads back.
    return screen.pixel;
}

// The server gives the press to whatever window lies under the pointer, so the spot must not be
// covered.
void click(Widget widget, int x, int y, unsigned button) {
    int root_x, root_y;
    root_position(widget, x, y, root_x, root_y);
    XTestFakeMotionEvent(display(), -1, root_x, root_y, CurrentTime);
    XTestFakeButtonEvent(display(), button, True, CurrentTime);
    XTestFakeButtonEvent(display(), button, False, CurrentTime);
    XFlush(display());
    settle();
}

// The pointer goes into the widget first, since without a set focus the server sends keys to the
// window under it. Modifiers are released in reverse order of pressing.
void type_key(Widget widget, KeySym key, const std::vector<KeySym>& modifiers) {
    int root_x, root_y;
    root_position(widget, 5, 5, root_x, root_y);
    XTestFakeMotionEvent(display(), -1, root_x, root_y, CurrentTime);
    for (KeySym modifier : modifiers)
        XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), modifier), True, CurrentTime);
    // A key code carries no shift state: a symbol on the shifted level needs Shift among the
    // modifiers.
    KeyCode code = XKeysymToKeycode(display(), key);
    XTestFakeKeyEvent(display(), code, True, CurrentTime);
    XTestFakeKeyEvent(display(), code, False, CurrentTime);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), *it), False, CurrentTime);
    XFlush(display());
    settle();
}

// Replaces an existing file; a folder in the name must already exist. The stream closes on return,
// so the caller finds the bytes written.
std::string write_file(const std::string& name, const std::string& bytes) {
    std::string path = private_temp_dir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

std::string numbered_lines(const std::string& prefix, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += prefix + " " + std::to_string(i) + "\n";
    return text;
}

void load_pair(const std::string& left_text, const std::string& right_text,
               const std::string& left_file, const std::string& right_file) {
    std::string left = write_file(left_file, left_text);
    std::string right = write_file(right_file, right_text);
    load_both_files(left.c_str(), left.c_str(), right.c_str(), right.c_str());
    settle();
}

// Both the compound string and the text made from it are copies owned here, hence the two frees.
std::string label_of(Widget widget) {
    XmString label = nullptr;
    XtVaGetValues(widget, XmNlabelString, &label, nullptr);
    char* text = static_cast<char*>(
        XmStringUnparse(label, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string result = text ? text : "";
    XtFree(text);
    XmStringFree(label);
    return result;
}

// Only for resources of int size. Width and height are the narrower Dimension, so they have their
// own readers below.
int int_resource(Widget widget, const char* name) {
    int value = 0;
    XtVaGetValues(widget, name, &value, nullptr);
    return value;
}

int width_of(Widget widget) {
    Dimension width = 0;
    XtVaGetValues(widget, XmNwidth, &width, nullptr);
    return width;
}

int height_of(Widget widget) {
    Dimension height = 0;
    XtVaGetValues(widget, XmNheight, &height, nullptr);
    return height;
}

// The leading asterisk matches at any depth below parent, not just among its direct children.
Widget find(Widget parent, const char* name) {
    return XtNameToWidget(parent, (std::string("*") + name).c_str());
}

Widget find_dialog(const char* title) {
    Widget found = nullptr;
    collect_shells(toplevel, title, found);
    return found;
}

}  // namespace harness
