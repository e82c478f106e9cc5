// Helpers for the tests of the dialogs and auxiliary windows: reading their
// texts back, finding them, answering them from inside a nested event loop,
// closing them as a window manager would, and running a check as an
// unprivileged user.
#pragma once

#include "harness.h"

#include <X11/IntrinsicP.h>
#include <X11/CoreP.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dialogs {

// The text segments of a compound string, split at its separators.
inline std::vector<std::string> compound_lines(XmString s) {
    std::vector<std::string> lines(1);
    XmStringContext context;
    if (!s || !XmStringInitContext(&context, s)) return lines;
    unsigned int length = 0;
    XtPointer value = nullptr;
    XmStringComponentType type;
    while ((type = XmStringGetNextTriple(context, &length, &value)) !=
           XmSTRING_COMPONENT_END) {
        if (type == XmSTRING_COMPONENT_TEXT || type == XmSTRING_COMPONENT_LOCALE_TEXT)
            lines.back().append(static_cast<char*>(value), length);
        else if (type == XmSTRING_COMPONENT_SEPARATOR)
            lines.emplace_back();
        XtFree(static_cast<char*>(value));
        value = nullptr;
    }
    XmStringFreeContext(context);
    return lines;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

// A compound-string resource of a widget, line by line.
inline std::vector<std::string> resource_lines(Widget widget, const char* resource) {
    XmString value = nullptr;
    XtVaGetValues(widget, resource, &value, nullptr);
    std::vector<std::string> lines = compound_lines(value);
    if (value) XmStringFree(value);
    return lines;
}

inline std::string message_of(Widget message_box) {
    return joined(resource_lines(message_box, XmNmessageString));
}

// All of an error dialog's message: one too large for the screen is in the
// scrolled text `errortext` inside the dialog, and the message box then has
// no message of its own.
inline std::string error_message_of(Widget box) {
    Widget text = XtNameToWidget(box, "*errortext");
    if (!text) return message_of(box);
    std::string own = message_of(box);
    char* value = XmTextGetString(text);
    std::string result = value ? value : "";
    XtFree(value);
    return own.empty() ? result : "(message label not empty: " + own + ")";
}

inline std::string title_of(Widget shell) {
    char* title = nullptr;
    XtVaGetValues(shell, XtNtitle, &title, nullptr);
    return title ? title : "";
}

inline bool viewable(Widget widget) {
    if (!widget || widget->core.being_destroyed || !XtIsRealized(widget)) return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(XtDisplay(widget), XtWindow(widget), &attributes) &&
           attributes.map_state == IsViewable;
}

namespace detail {
inline void collect_named(Widget widget, const char* name, std::vector<Widget>& found) {
    if (!widget || widget->core.being_destroyed) return;
    if (std::strcmp(XtName(widget), name) == 0) found.push_back(widget);
    // Gadgets and other objects have neither popups nor children.
    if (!XtIsWidget(widget)) return;
    for (Cardinal i = 0; i < widget->core.num_popups; ++i)
        collect_named(widget->core.popup_list[i], name, found);
    if (XtIsComposite(widget)) {
        CompositeWidget composite = reinterpret_cast<CompositeWidget>(widget);
        for (Cardinal i = 0; i < composite->composite.num_children; ++i)
            collect_named(composite->composite.children[i], name, found);
    }
}
}  // namespace detail

// Every live widget of that name anywhere below the top-level shell, oldest first.
inline std::vector<Widget> all_named(const char* name) {
    std::vector<Widget> found;
    detail::collect_named(toplevel, name, found);
    return found;
}

// The newest widget of that name that is on the screen, or null.
inline Widget shown_named(const char* name) {
    Widget result = nullptr;
    for (Widget widget : all_named(name))
        if (viewable(widget)) result = widget;
    return result;
}

// The newest dialog shell with this title and its message box (first child).
inline Widget dialog_box(Widget shell) {
    if (!shell) return nullptr;
    CompositeWidget composite = reinterpret_cast<CompositeWidget>(shell);
    return composite->composite.num_children ? composite->composite.children[0] : nullptr;
}

// What a window manager sends when the user closes a window.
inline void wm_close(Widget shell) {
    Display* display = XtDisplay(shell);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = XtWindow(shell);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, XtWindow(shell), False, NoEventMask, &event);
    XFlush(display);
}

// A real click in the middle of a button, without waiting for it to be
// processed (for use inside a nested event loop).
inline void press(Widget button) {
    Display* display = XtDisplay(button);
    Dimension width = 0, height = 0;
    XtVaGetValues(button, XtNwidth, &width, XtNheight, &height, nullptr);
    int x = 0, y = 0;
    Window child;
    Widget windowed = XtIsWidget(button) ? button : XtParent(button);
    XTranslateCoordinates(display, XtWindow(windowed), DefaultRootWindow(display), width / 2,
                          height / 2, &x, &y, &child);
    if (!XtIsWidget(button)) {
        x += button->core.x;
        y += button->core.y;
    }
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

// The same click, processed before returning.
inline void click(Widget button) {
    press(button);
    harness::settle();
}

// While it lives, runs `action` once with the shell of the first dialog with
// this title that comes on the screen, from whatever event loop is running
// then (the question dialog runs its own).
class DialogWatch {
public:
    DialogWatch(std::string title, std::function<void(Widget)> action)
        : title_(std::move(title)), action_(std::move(action)) {
        schedule();
    }
    DialogWatch(const DialogWatch&) = delete;
    DialogWatch& operator=(const DialogWatch&) = delete;
    ~DialogWatch() {
        if (timer_) XtRemoveTimeOut(timer_);
    }
    bool seen() const { return seen_; }

private:
    void schedule() { timer_ = XtAppAddTimeOut(app_context, 20, poll, this); }
    static void poll(XtPointer self, XtIntervalId*) {
        auto* watch = static_cast<DialogWatch*>(self);
        watch->timer_ = 0;
        if (Widget shell = harness::find_dialog(watch->title_.c_str())) {
            watch->seen_ = true;
            watch->action_(shell);
        } else {
            watch->schedule();
        }
    }

    std::string title_;
    std::function<void(Widget)> action_;
    XtIntervalId timer_ = 0;
    bool seen_ = false;
};

// A directory that any user may enter, removed at exit: files for checks run
// as an unprivileged user must not be hidden behind a private directory.
inline const std::string& public_dir() {
    // Never released: the removal at exit still needs the name.
    static const std::string* dir = [] {
        char pattern[] = "/tmp/parlox-public-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        chmod(pattern, 0755);
        auto* name = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(public_dir(), ignored);
        });
        return name;
    }();
    return *dir;
}

inline std::string write_public_file(const std::string& name, const std::string& bytes,
                                     mode_t mode) {
    std::string path = public_dir() + "/" + name;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    chmod(path.c_str(), mode);
    return path;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `check` with the real and effective user "nobody", as root passes
// every access test. The saved user stays root so that the process can come
// back; the open display connection keeps working. A test run by an ordinary
// user runs the check as that user.
inline void as_unprivileged(const std::function<void()>& check) {
    if (geteuid() != 0) {
        check();
        return;
    }
    const uid_t nobody = 65534;
    gid_t real_gid = getgid();
    ASSERT_EQ(setresgid(nobody, nobody, 0), 0) << std::strerror(errno);
    ASSERT_EQ(setresuid(nobody, nobody, 0), 0) << std::strerror(errno);
    check();
    ASSERT_EQ(setresuid(0, 0, 0), 0) << std::strerror(errno);
    ASSERT_EQ(setresgid(real_gid, real_gid, real_gid), 0) << std::strerror(errno);
}

}  // namespace dialogs
