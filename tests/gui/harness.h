// In-process GUI test support: a private Xvfb per test process, the real
// application started on it, real input through XTest, pixels read back.
#pragma once

// GoogleTest comes before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "app_shell.h"
#include "main_window.h"
#include "resources.h"
#include "session.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace harness {

// Starts a private Xvfb (once per process), points DISPLAY at it and makes the
// program find its application defaults file in the source tree. The first
// call also puts the process in the C locale (LC_ALL).
void start_display();

// Runs the program's whole start-up with these arguments (program name
// added), as the program itself would before its main loop.
void start_parlox(const std::vector<std::string>& args);

// Processes events until the server and the toolkit are idle.
void settle();

// The pixel at (x, y) of a widget's window, read back from the server.
unsigned long pixel_at(Widget widget, int x, int y);

// The whole picture of a widget's window.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;
    unsigned long at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Picture& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};
Picture grab(Widget widget);
// The top-left width x height pixels of any drawable (a window or a pixmap).
Picture grab_drawable(Drawable drawable, int width, int height);

// The pixel value of a colour name on the test display.
unsigned long colour(const char* name);

// Real input through the server: the pointer moves to (x, y) of the widget's
// window and the button is pressed and released.
void click(Widget widget, int x, int y, unsigned button = 1);
// A key typed through the server with the pointer over the widget, with
// modifier keys (XK_Control_L, XK_Shift_L ...) held down.
void type_key(Widget widget, KeySym key, const std::vector<KeySym>& modifiers = {});

// A file with the given bytes in a private temporary directory; returns its path.
std::string write_file(const std::string& name, const std::string& bytes);
// Lines "prefix 1" ... joined with line feeds, for quick fixtures.
std::string numbered_lines(const std::string& prefix, int count);

// Writes the two texts as files and loads them as the comparison on display.
void load_pair(const std::string& left_text, const std::string& right_text,
               const std::string& left_file = "left.txt",
               const std::string& right_file = "right.txt");

// The text of a label's (or button's) compound string.
std::string label_of(Widget widget);

// An int-sized resource and the size of a widget.
int int_resource(Widget widget, const char* name);
int width_of(Widget widget);
int height_of(Widget widget);

// Finds a widget by its name below a parent ("*name" search), or null.
Widget find(Widget parent, const char* name);
// The shell of the newest popped-up dialog whose title is `title`, or null.
Widget find_dialog(const char* title);

// What the program writes on standard error while `action` runs.
template <typename Action>
std::string stderr_of(Action action) {
    std::fflush(stderr);
    std::string path = harness::write_file("stderr-capture", "");
    int saved = dup(2);
    int capture = open(path.c_str(), O_WRONLY | O_TRUNC);
    dup2(capture, 2);
    close(capture);
    action();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    char buffer[4096];
    std::string text;
    int fd = open(path.c_str(), O_RDONLY);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(fd);
    return text;
}

}  // namespace harness
