#include <gtest/gtest.h>
#include "harness.h"

#include "parlox_app.h"

#include <X11/IntrinsicP.h>
#include <X11/CoreP.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {
namespace {

pid_t xvfb_pid = -1;
std::string temp_dir;

void stop_display() {
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
        xvfb_pid = -1;
    }
    if (!temp_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(temp_dir, ignored);
    }
}

const std::string& private_dir() {
    if (temp_dir.empty()) {
        char pattern[] = "/tmp/parlox-gui-XXXXXX";
        if (!mkdtemp(pattern)) {
            perror("mkdtemp");
            std::exit(1);
        }
        temp_dir = pattern;
    }
    return temp_dir;
}

Display* display() { return XtDisplay(toplevel); }

void root_position(Widget widget, int x, int y, int& root_x, int& root_y) {
    Window child;
    XTranslateCoordinates(display(), XtWindow(widget), DefaultRootWindow(display()), x, y,
                          &root_x, &root_y, &child);
}

void collect_shells(Widget widget, const char* title, Widget& found) {
    if (!widget || widget->core.being_destroyed) return;
    if (XtIsShell(widget) && XtIsRealized(widget)) {
        char* shell_title = nullptr;
        if (XtIsWMShell(widget)) XtVaGetValues(widget, XtNtitle, &shell_title, nullptr);
        XWindowAttributes attributes;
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
    if (xvfb_pid > 0) return;
    int fds[2];
    if (pipe(fds) != 0) {
        perror("pipe");
        std::exit(1);
    }
    xvfb_pid = fork();
    if (xvfb_pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        // The server must not outlive a test program that crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-noreset", "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        std::exit(1);
    }
    std::atexit(stop_display);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("XUSERFILESEARCHPATH", APP_DEFAULTS_DIR "/%N", 1);
    setenv("HOME", private_dir().c_str(), 1);
    unsetenv("XENVIRONMENT");
    unsetenv("XAPPLRESDIR");
    unsetenv("XFILESEARCHPATH");
}

void start_parlox(const std::vector<std::string>& args) {
    start_display();
    // The toolkit keeps the argument vector, so it lives for the whole run.
    static std::vector<char*> argv;
    argv.push_back(strdup("parlox"));
    for (const std::string& arg : args) argv.push_back(strdup(arg.c_str()));
    argv.push_back(nullptr);
    start_up(static_cast<int>(argv.size() - 1), argv.data());
    settle();
}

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

Picture grab(Widget widget) {
    Picture picture;
    XWindowAttributes attributes;
    XGetWindowAttributes(display(), XtWindow(widget), &attributes);
    XImage* image = XGetImage(display(), XtWindow(widget), 0, 0, attributes.width,
                              attributes.height, AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return picture;
}

unsigned long colour(const char* name) {
    XColor exact, screen;
    Colormap colormap = DefaultColormapOfScreen(XtScreen(toplevel));
    if (!XAllocNamedColor(display(), colormap, name, &screen, &exact)) {
        ADD_FAILURE() << "unknown colour " << name;
        return ~0ul;
    }
    return screen.pixel;
}

void click(Widget widget, int x, int y, unsigned button) {
    int root_x, root_y;
    root_position(widget, x, y, root_x, root_y);
    XTestFakeMotionEvent(display(), -1, root_x, root_y, CurrentTime);
    XTestFakeButtonEvent(display(), button, True, CurrentTime);
    XTestFakeButtonEvent(display(), button, False, CurrentTime);
    XFlush(display());
    settle();
}

void type_key(Widget widget, KeySym key, const std::vector<KeySym>& modifiers) {
    int root_x, root_y;
    root_position(widget, 5, 5, root_x, root_y);
    XTestFakeMotionEvent(display(), -1, root_x, root_y, CurrentTime);
    for (KeySym modifier : modifiers)
        XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), modifier), True, CurrentTime);
    KeyCode code = XKeysymToKeycode(display(), key);
    XTestFakeKeyEvent(display(), code, True, CurrentTime);
    XTestFakeKeyEvent(display(), code, False, CurrentTime);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), *it), False, CurrentTime);
    XFlush(display());
    settle();
}

std::string write_file(const std::string& name, const std::string& bytes) {
    std::string path = private_dir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

std::string numbered_lines(const std::string& prefix, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += prefix + " " + std::to_string(i) + "\n";
    return text;
}

Widget find(Widget parent, const char* name) {
    return XtNameToWidget(parent, (std::string("*") + name).c_str());
}

Widget find_dialog(const char* title) {
    Widget found = nullptr;
    collect_shells(toplevel, title, found);
    return found;
}

}  // namespace harness
