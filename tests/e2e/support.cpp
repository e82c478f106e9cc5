/*
 * Runs a program as a child process on a private X display, drives it from outside and reads back
 * its windows, files and exit status. prepare() comes first: it fixes the environment that the
 * child inherits and opens the one Xlib connection shared by the window helpers, and Program calls
 * it before forking. Windows are inspected through that connection, while mouse and key input goes
 * out through xdotool run in a shell. The two are separate X clients, so helpers such as click_row
 * and post_menu wait for a visible effect before they return. wait_until is the usual way for such
 * a wait to become a test failure.
 */
#include "support.h"

#include "private_xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

// The process's one connection, opened by the first display() call and reused from then on.
Display* the_display = nullptr;

// An untitled or vanished window gives an empty string. Xlib allocates the name, so it is copied
// before XFree.
std::string window_title(Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display(), window, &name) && name) title = name;
    if (name) XFree(name);
    return title;
}

// IsViewable requires the window and its ancestors to be mapped, so a window that exists but is
// not shown yet does not count.
bool viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display(), window, &attributes) &&
           attributes.map_state == IsViewable;
}

// Only direct children of the root are examined, so a window manager that wrapped windows in
// frames of its own would hide them from this search. The title must match in full: looking for
// "Parlox" does not find "Parlox Error".
Window find_window(const std::string& title) {
    Window root = DefaultRootWindow(display()), parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display(), root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            if (viewable(children[i]) && window_title(children[i]) == title) found = children[i];
        if (children) XFree(children);
    }
    return found;
}

// Adds a parent before its children and passes the summed offset down: a child at 5,20 holding a
// grandchild at 3,4 records the latter at 8,24. The geometry is thus relative to the window the
// walk began at.
void collect(Window window, int x0, int y0, std::vector<Child>& out) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display(), window, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        // A child gone since the query is skipped with its subtree; its siblings are still
        // collected.
        if (!XGetWindowAttributes(display(), children[i], &a)) continue;
        out.push_back({children[i], x0 + a.x, y0 + a.y, a.width, a.height});
        collect(children[i], x0 + a.x, y0 + a.y, out);
    }
    if (children) XFree(children);
}

// The tests only look at the program's windows, which come and go while they
// look (menus, dialogs laying out): a window gone meanwhile is no failure,
// and the call that met it says so by its result. Anything else is reported.
int ignore_vanished_windows(Display* display, XErrorEvent* error) {
    // BadMatch belongs here because XGetImage raises it for a window that is no longer viewable.
    // Xlib's default handler would end the whole test process on such an error.
    if (error->error_code == BadWindow || error->error_code == BadDrawable ||
        error->error_code == BadMatch)
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    ADD_FAILURE() << "X error " << text << " in request " << int(error->request_code);
    return 0;
}

}  // namespace

// The handler goes in before the connection opens, so no request on it can meet the default one.
// XOpenDisplay(nullptr) takes the display from DISPLAY, hence the server has to be started first,
// as prepare() does.
Display* display() {
    if (!the_display) {
        XSetErrorHandler(ignore_vanished_windows);
        the_display = XOpenDisplay(nullptr);
    }
    return the_display;
}

// Runs again for each Program, so all of these settings except LC_ALL are restored every time.
// They are made in the test process itself, and the child gets them through fork and execv.
void prepare() {
    start_private_xvfb();
    setenv("XUSERFILESEARCHPATH", APP_DEFAULTS_DIR "/%N", 1);
    setenv("HOME", private_temp_dir().c_str(), 1);
    setenv("TMPDIR", private_temp_dir().c_str(), 1);
    // The program's text mode follows the locale's character set (utf8:
    // auto): every test process starts in the C locale, and a test that
    // needs another one sets it after its first call here.
    static const bool locale_pinned = setenv("LC_ALL", "C", 1) == 0;
    (void)locale_pinned;
    // These variables would let X resources from the developer's own session change the program's
    // look and behaviour.
    unsetenv("XENVIRONMENT");
    unsetenv("XAPPLRESDIR");
    unsetenv("XFILESEARCHPATH");
    if (!display()) {
        std::fprintf(stderr, "cannot open the private display\n");
        std::exit(1);
    }
}

const std::string& temp_dir() { return private_temp_dir(); }

// An existing file of that name is replaced. The stream closes on return, so the bytes are written
// out by the time a caller can start a program on the path.
std::string write_file(const std::string& name, const std::string& bytes) {
    std::string path = private_temp_dir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

// A file that cannot be opened reads as an empty string, which lets a test poll for an output file
// before the program has created it.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stdin-N and stderr-N files that Program makes in the same folder do not match the prefix.
std::vector<std::string> named_stdin_copies() {
    std::vector<std::string> names;
    if (DIR* d = opendir(private_temp_dir().c_str())) {
        while (dirent* entry = readdir(d))
            if (std::string(entry->d_name).rfind("parlo", 0) == 0) names.push_back(entry->d_name);
        closedir(d);
    }
    return names;
}

// Relies on Linux's /proc, where the link of an open file without a name ends in " (deleted)". A
// process that has gone, or whose descriptors cannot be listed, gives an empty result.
std::vector<HeldCopy> held_stdin_copies(pid_t pid) {
    std::vector<HeldCopy> copies;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    const std::string folder = private_temp_dir() + "/";
    const std::string deleted = " (deleted)";
    // A copy the program reads while it holds it (during a comparison) is
    // open twice: it is still one copy.
    std::set<std::pair<dev_t, ino_t>> seen;
    DIR* d = opendir(fds.c_str());
    if (!d) return copies;
    while (dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        // Descriptor 0 must be left out: Program feeds it from a file already unlinked in the same
        // folder, which would otherwise pass every test below.
        if (name == "." || name == ".." || std::stoi(name) <= 2) continue;
        const std::string descriptor = fds + "/" + name;
        std::vector<char> target(4096);
        const ssize_t length = readlink(descriptor.c_str(), target.data(), target.size());
        if (length <= 0) continue;
        // readlink does not terminate its result, so the length it returned bounds the string.
        const std::string to(target.data(), static_cast<size_t>(length));
        if (to.rfind(folder, 0) != 0 || to.size() < deleted.size() ||
            to.compare(to.size() - deleted.size(), deleted.size(), deleted) != 0)
            continue;
        struct stat info;
        // stat follows the /proc link to the open file itself, which works although no name leads
        // there any more.
        if (stat(descriptor.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (!seen.insert({info.st_dev, info.st_ino}).second) continue;
        copies.push_back({descriptor, static_cast<unsigned>(info.st_mode & 07777), read_file(descriptor)});
    }
    closedir(d);
    return copies;
}

const Way ways_to_start[2] = {{"as the system allows", PARLOX_BINARY, true},
                              {"without unnamed files", WITHOUT_UNNAMED_FILES, false}};

// With a launcher, the parlox path becomes its first argument: {"a", "b"} turns into
// {PARLOX_BINARY, "a", "b"}. Run directly, the arguments stay as they are.
std::vector<std::string> launched(const Way& way, std::vector<std::string> args) {
    if (std::string(way.launcher) != PARLOX_BINARY) args.insert(args.begin(), PARLOX_BINARY);
    return args;
}

// Call this while the program runs, since unnamed copies are reachable only through its
// descriptors. The check on the other kind of copy records a failure but does not stop the
// collecting.
std::vector<InputCopy> stdin_copies(const Way& way, pid_t pid) {
    std::vector<InputCopy> copies;
    if (way.unnamed) {
        // The streamed message is evaluated only when the check fails, so [0] is not taken from a
        // list just found empty.
        EXPECT_TRUE(named_stdin_copies().empty()) << named_stdin_copies()[0];
        for (const HeldCopy& held : held_stdin_copies(pid)) copies.push_back({held.mode, held.bytes});
    } else {
        EXPECT_TRUE(held_stdin_copies(pid).empty());
        for (const std::string& name : named_stdin_copies()) {
            const std::string path = private_temp_dir() + "/" + name;
            struct stat info;
            if (stat(path.c_str(), &info) == 0)
                copies.push_back({static_cast<unsigned>(info.st_mode & 07777), read_file(path)});
        }
    }
    return copies;
}

Program::Program(const std::vector<std::string>& args, const std::string& input,
                 const std::string& argv0) {
    prepare();
    // Shared by all runs in this process, so programs alive at the same time get separate files:
    // the first uses stderr-1 and stdin-1.
    static int serial = 0;
    stderr_path_ = private_temp_dir() + "/stderr-" + std::to_string(++serial);
    std::string input_path = private_temp_dir() + "/stdin-" + std::to_string(serial);
    {
        // The inner scope closes the stream, and so flushes the input, before the file is opened
        // for reading.
        std::ofstream in(input_path, std::ios::binary);
        in << input;
    }
    // Opened before the fork: the name goes at once, and the child must not
    // look for it after that.
    const int in = open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) ADD_FAILURE() << "cannot open " << input_path;
    unlink(input_path.c_str());
    pid_ = fork();
    if (pid_ == 0) {
        int err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(argv0.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv0.c_str(), argv.data());
        // Reached only when execv fails; wait() then returns 127. _exit keeps the child from
        // running the test process's exit handlers and flushing its inherited buffers.
        _exit(127);
    }
    if (in >= 0) close(in);
}

// A test that returns early through a failed ASSERT leaves its program running; it is killed and
// reaped here so that its windows do not meet the next test.
Program::~Program() {
    if (running()) {
        kill(pid_, SIGKILL);
        wait();
    }
}

// A status_ of -2 means not reaped yet. waitpid yields an exit status only once, so it is stored
// on the spot and later calls answer from it. A normal exit with 2 stores 2; death by SIGKILL,
// signal 9, stores 137.
bool Program::running() {
    if (status_ != -2) return false;
    int status;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

int Program::wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            // Blocks until the killed child is reaped. Storing -1 then makes running() false, so a
            // later wait() or the destructor does not signal the pid again.
            waitpid(pid_, nullptr, 0);
            status_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

std::string Program::errors() { return read_file(stderr_path_); }

// The condition is tested before the clock, so it is tried at least once even with a zero timeout,
// and once more after the last sleep.
bool holds_within(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool wait_until(const std::function<bool()>& condition, const std::string& what,
                std::chrono::milliseconds timeout, const char* file, int line) {
    if (holds_within(condition, timeout)) return true;
    ADD_FAILURE_AT(file, line) << "waited " << timeout.count() << " ms in vain until " << what;
    return false;
}

Window wait_for_window(const std::string& title, std::chrono::milliseconds timeout,
                       const char* file, int line) {
    Window window = 0;
    // The lambda stores each search result, so after a timeout the window still holds the 0 of the
    // last try.
    wait_until([&] { return (window = find_window(title)) != 0; },
               "a window titled \"" + title + "\" is shown", timeout, file, line);
    return window;
}

bool window_shown(const std::string& title) { return find_window(title) != 0; }

// Samples one pixel at the middle height of the row: row 2 at height 13 gives y = 26 + 6 = 32.
// When the pixel cannot be read the result is ~0.
unsigned long row_background(const Child& pane, int row, int row_height) {
    std::vector<unsigned long> pixel =
        grab(pane.window, pane.width - 4, row * row_height + row_height / 2, 1, 1);
    return pixel.empty() ? ~0ul : pixel[0];
}

bool click_row(const Child& pane, int row, int row_height) {
    // Must be read before the click, as the wait below compares against it.
    const unsigned long before = row_background(pane, row, row_height);
    xdotool({"mousemove", "--window", std::to_string(pane.window), "40",
             std::to_string(row * row_height + row_height / 2)});
    xdotool({"click", "1"});
    return wait_until([&] { return row_background(pane, row, row_height) != before; },
                      "the background of the clicked row " + std::to_string(row) + " changes");
}

void focus(Window window) { xdotool({"windowfocus", "--sync", std::to_string(window)}); }

// Takes the caller's file and line so that a question that never comes is reported in the test.
bool leave_past_exit_question(const char* file, int line) {
    const Window question =
        wait_for_window("Parlox Exit Question", std::chrono::seconds(15), file, line);
    if (!question) return false;
    // xdotool sends keys to whichever window has the focus, so the dialog needs it before Return
    // is typed.
    focus(question);
    xdotool({"key", "Return"});
    return true;
}

// Only asks: the program may close or put up a question first, so callers still have to wait for
// the outcome.
void close_window(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. XFlush is needed because no request that waits for a reply follows.
    XSendEvent(display(), window, False, NoEventMask, &event);
    XFlush(display());
}

// Within single quotes only the quote itself is special to the shell, so each one closes the
// string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string shell(const std::string& command, int* status) {
    std::string output;
    // Set beforehand so that a popen that fails also reports -1.
    if (status) *status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
        const int result = pclose(pipe);
        if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    }
    return output;
}

std::string xdotool(const std::vector<std::string>& args) {
    std::string command = "xdotool";
    for (const std::string& arg : args) command += " " + shell_quoted(arg);
    return shell(command);
}

// Pixel column, row of the picture is at index row * width + column. An area that cannot be read,
// such as one in a window no longer viewable, gives an empty vector.
std::vector<unsigned long> grab(Window window, int x, int y, int width, int height) {
    std::vector<unsigned long> pixels;
    XSync(display(), False);
    XImage* image = XGetImage(display(), window, x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(XGetPixel(image, column, row));
    XDestroyImage(image);
    return pixels;
}

std::vector<Child> descendants(Window window) {
    std::vector<Child> out;
    collect(window, 0, 0, out);
    return out;
}

std::vector<Child> leaves(Window window) {
    std::vector<Child> found;
    for (const Child& child : descendants(window)) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display(), child.window, &root, &parent, &children, &count);
        if (children) XFree(children);
        if (count == 0) found.push_back(child);
    }
    return found;
}

std::vector<Child> panes(Window main) {
    std::vector<Child> found;
    // Both sides must exceed 150 pixels, which leaves out small leaf windows. The sort by x makes
    // index 0 the leftmost pane, whatever the stacking order.
    for (const Child& child : leaves(main))
        if (child.width > 150 && child.height > 150) found.push_back(child);
    std::sort(found.begin(), found.end(),
              [](const Child& a, const Child& b) { return a.x < b.x; });
    return found;
}

Window posted_menu() {
    Display* dpy = display();
    const Window root = DefaultRootWindow(dpy);
    // Motif names its drag window in a property of the root window. It is
    // made through a connection of its own that the server keeps, so it
    // stays mapped after the program that made it has gone.
    Window drag_window = 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, root, XInternAtom(dpy, "_MOTIF_DRAG_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands over format 32 data as an array of unsigned long, even where a long has 64
        // bits, hence the cast.
        if (type == XA_WINDOW && format == 32 && count == 1)
            drag_window = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    // A menu is an override-redirect shell on the screen that shows the
    // menu's row column. The pulldown menus of one menu bar share a shell,
    // so the menu is told by its row column.
    auto menu_in = [&](Window window) -> Window {
        XWindowAttributes a;
        if (window == drag_window || !XGetWindowAttributes(dpy, window, &a) ||
            !a.override_redirect || a.map_state != IsViewable)
            return 0;
        // Drops shells parked wholly outside the screen: one 10 wide at x = -100 ends at -90 and
        // is rejected.
        if (a.x + a.width <= 0 || a.y + a.height <= 0 || a.x >= WidthOfScreen(a.screen) ||
            a.y >= HeightOfScreen(a.screen))
            return 0;
        Window found_root = 0, parent = 0, *children = nullptr;
        unsigned int inside = 0;
        if (!XQueryTree(dpy, window, &found_root, &parent, &children, &inside)) return 0;
        Window shown = 0;
        for (unsigned int i = 0; i < inside && !shown; ++i)
            if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
                shown = children[i];
        if (children) XFree(children);
        return shown;
    };
    // Top of the stack last: a cascaded menu is above the one it came from.
    Window found_root = 0, parent = 0, *children = nullptr;
    unsigned int windows = 0;
    if (!XQueryTree(dpy, root, &found_root, &parent, &children, &windows)) return 0;
    Window posted = 0;
    // XQueryTree lists windows from bottom to top, so the loop runs to the end and the last match,
    // the topmost menu, wins.
    for (unsigned int i = 0; i < windows; ++i)
        if (Window menu = menu_in(children[i])) posted = menu;
    if (children) XFree(children);
    return posted;
}

bool menu_posted() { return posted_menu() != 0; }

bool post_menu(Window main, int x) {
    xdotool({"mousemove", "--window", std::to_string(main), std::to_string(x), "15"});
    // The button goes up only once the menu is up, as in a person's click.
    // A release that the server had delivered before the program posted
    // the menu on the press leaves the menu waiting for one, deaf to keys.
    xdotool({"mousedown", "1"});
    // The result is kept rather than returned at once, so that the button is released even when no
    // menu came up.
    const bool posted = wait_until(menu_posted, "the menu is posted");
    xdotool({"mouseup", "1"});
    return posted && wait_until(
                         [] {
                             Window root = 0, child = 0;
                             int root_x = 0, root_y = 0, x = 0, y = 0;
                             unsigned int buttons = 0;
                             // Asks the server for the actual button state, since xdotool's
                             // release arrives over another connection.
                             XQueryPointer(display(), DefaultRootWindow(display()), &root, &child,
                                           &root_x, &root_y, &x, &y, &buttons);
                             return (buttons & Button1Mask) == 0 && menu_posted();
                         },
                         "the button is up and the menu stays");
}

void walk_menus_right(int count) {
    for (int i = 0; i < count; ++i) {
        // Read before the key is sent; otherwise the new menu could be taken for the old one. In
        // the wait, 0 is refused too, as there may be a moment with no menu between the two.
        const Window before = posted_menu();
        xdotool({"key", "Right"});
        wait_until(
            [before] {
                const Window now = posted_menu();
                return now != 0 && now != before;
            },
            "the menu to the right is posted");
    }
}

std::vector<Child> drawn_panes(Window main, std::chrono::milliseconds timeout) {
    auto shows_text = [](const Child& pane) {
        // A pane that cannot be grabbed gives no pixels; any_of is then false without touching
        // pixels[0], and the wait goes on.
        std::vector<unsigned long> pixels = grab(pane.window, 0, 0, pane.width, pane.height);
        return std::any_of(pixels.begin(), pixels.end(),
                           [&](unsigned long pixel) { return pixel != pixels[0]; });
    };
    std::vector<Child> two;
    if (wait_until(
            [&] {
                // The panes are looked up afresh on each try, as their windows and sizes may
                // change while the program lays itself out.
                two = panes(main);
                return two.size() == 2 && shows_text(two[0]) && shows_text(two[1]);
            },
            "both panes show text", timeout))
        return two;
    return {};
}

// Allocates the colour in the default colormap, so the value can be compared with those from
// grab() for windows that use that colormap.
unsigned long pixel_of(const char* name) {
    Display* d = display();
    XColor colour;
    Colormap map = DefaultColormap(d, DefaultScreen(d));
    if (!XParseColor(d, map, name, &colour) || !XAllocColor(d, map, &colour)) return ~0ul;
    return colour.pixel;
}

}  // namespace e2e
