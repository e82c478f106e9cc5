// End-to-end test support: the built program started on a private Xvfb,
// driven with xdotool and plain Xlib, its exit status and messages checked.
#pragma once

// GoogleTest comes before the X headers, whose macros clash with it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

// Starts the private Xvfb and a clean environment for the program: its
// defaults file from the source tree, a private home and temporary directory,
// and (on the first call) the C locale.
void prepare();

// A file with these bytes in the private directory; returns its path.
std::string write_file(const std::string& name, const std::string& bytes);
std::string read_file(const std::string& path);
const std::string& temp_dir();

// Files of the private temporary directory whose names begin "parlo": named
// copies of standard input.
std::vector<std::string> named_stdin_copies();
// The files of the private temporary directory that a running program holds
// open without a name (beyond its standard descriptors): a copy of standard
// input that has none. Each is read through the program's descriptor.
struct HeldCopy {
    std::string descriptor;   // "/proc/PID/fd/N"
    unsigned mode = 0;        // the permission bits
    std::string bytes;
};
std::vector<HeldCopy> held_stdin_copies(pid_t pid);

// How a test starts the program: as the system allows (the copy of standard
// input then has no name), or as on a system without unnamed files (a named
// copy in the temporary folder).
struct Way {
    const char* name;
    const char* launcher;   // the program to run: parlox, or a launcher of it
    bool unnamed;
};
extern const Way ways_to_start[2];
// The arguments for `way.launcher` that start parlox with `args`.
std::vector<std::string> launched(const Way& way, std::vector<std::string> args);
// The copies of standard input a running program started that way has,
// wherever that way keeps them (expecting none the other way).
struct InputCopy {
    unsigned mode = 0;
    std::string bytes;
};
std::vector<InputCopy> stdin_copies(const Way& way, pid_t pid);

// Answers the question that leaving with unsaved choices asks (with -out)
// with OK, leaving without saving; false, with a failure, when it never came.
bool leave_past_exit_question(const char* file = __builtin_FILE(), int line = __builtin_LINE());

// A run of the program.
class Program {
public:
    // Starts parlox with these arguments; `input` is fed to its standard input.
    explicit Program(const std::vector<std::string>& args, const std::string& input = "",
                     const std::string& argv0 = PARLOX_BINARY);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits for the program to end; its exit status, or -1 on a timeout (the
    // program is then killed), or 128 + the signal that ended it.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool running();
    // Everything the program wrote on standard error so far.
    std::string errors();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = -2;
    std::string stderr_path_;
};

// The mapped top-level window whose title is `title`, waiting for it to
// appear. When none does in time the test fails where this was called, and
// the result is 0.
Window wait_for_window(const std::string& title,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15),
                       const char* file = __builtin_FILE(), int line = __builtin_LINE());
// Polls `condition` every 20 ms until it holds: true then. When it has not
// held within `timeout` the test fails where this was called, saying that it
// waited in vain until `what`, and the result is false (a caller that cannot
// go on without it stops).
bool wait_until(const std::function<bool()>& condition, const std::string& what,
                std::chrono::milliseconds timeout = std::chrono::seconds(10),
                const char* file = __builtin_FILE(), int line = __builtin_LINE());
// Whether `condition` comes to hold within `timeout`, failing nothing: for
// what must not happen, such as a menu that a modal dialog keeps from
// coming up. The caller checks the result.
[[nodiscard]] bool holds_within(const std::function<bool()>& condition,
                                std::chrono::milliseconds timeout);
// The window of the pulled-down or popped-up menu on the screen (the
// innermost, where menus cascade), or 0. Motif's drag window, a 10x10
// override-redirect window kept at -100,-100 from start-up on, is no menu.
Window posted_menu();
// True while a menu is on the screen.
bool menu_posted();
// Clicks the menu bar of a main window at `x`, the button held until the
// menu is up, and waits until the button is up again with the menu still
// posted: from then on the menu takes keys. False, and the test fails, when
// it did not come to that.
bool post_menu(Window main, int x);
// Types Right into the posted menu `count` times, each time waiting until
// the menu to the right is up, so that no key reaches a menu on its way.
void walk_menus_right(int count);
// True while a window of that title is mapped.
bool window_shown(const std::string& title);
// Gives a window the keyboard focus, as a window manager does for the window
// a user works in: without one, the focus may be left nowhere once a window
// that had it goes away.
void focus(Window window);
// Sends the window manager's close request (WM_DELETE_WINDOW) to a window.
void close_window(Window window);
// Runs xdotool on the private display with these arguments; its output.
std::string xdotool(const std::vector<std::string>& args);

// `text` as one word of a shell command line.
std::string shell_quoted(const std::string& text);
// Runs a shell command; its standard output, and its exit status in `status`
// (-1 when it did not exit).
std::string shell(const std::string& command, int* status = nullptr);
// The picture of a window (or a child of it) as pixel values, row by row.
std::vector<unsigned long> grab(Window window, int x, int y, int width, int height);
// Children of a window, depth first, with their geometry relative to it.
struct Child {
    Window window;
    int x, y, width, height;
};
std::vector<Child> descendants(Window window);
// The descendants that have no children of their own.
std::vector<Child> leaves(Window window);
// The two text panes of a main window (the large leaf windows), left first.
std::vector<Child> panes(Window main);
// The two panes once both show text (more than one pixel value); fewer than
// two, and the test fails, when they have not within `timeout`.
std::vector<Child> drawn_panes(Window main,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The default view font's row height (7x13bold), in pixels.
constexpr int default_row_height = 13;
// The background of a pane's display row, taken at its right end where no
// text is drawn.
unsigned long row_background(const Child& pane, int row, int row_height = default_row_height);
// Clicks a display row of a pane and waits until that row's background
// changes, as choosing or clearing a side does; false, and the test fails,
// when it did not.
bool click_row(const Child& pane, int row, int row_height = default_row_height);

Display* display();
// The pixel value of a named colour on the private display (~0 when it
// cannot be had).
unsigned long pixel_of(const char* name);

}  // namespace e2e
