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

Display* the_display = nullptr;

std::string window_title(Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display(), window, &name) && name) title = name;
    if (name) XFree(name);
    return title;
}

bool viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display(), window, &attributes) &&
           attributes.map_state == IsViewable;
}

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

void collect(Window window, int x0, int y0, std::vector<Child>& out) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display(), window, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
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
    if (error->error_code == BadWindow || error->error_code == BadDrawable ||
        error->error_code == BadMatch)
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    ADD_FAILURE() << "X error " << text << " in request " << int(error->request_code);
    return 0;
}

}  // namespace

Display* display() {
    if (!the_display) {
        XSetErrorHandler(ignore_vanished_windows);
        the_display = XOpenDisplay(nullptr);
    }
    return the_display;
}

void prepare() {
    start_private_xvfb();
    setenv("XUSERFILESEARCHPATH", APP_DEFAULTS_DIR "/%N", 1);
    setenv("HOME", private_temp_dir().c_str(), 1);
    setenv("TMPDIR", private_temp_dir().c_str(), 1);
    unsetenv("XENVIRONMENT");
    unsetenv("XAPPLRESDIR");
    unsetenv("XFILESEARCHPATH");
    if (!display()) {
        std::fprintf(stderr, "cannot open the private display\n");
        std::exit(1);
    }
}

const std::string& temp_dir() { return private_temp_dir(); }

std::string write_file(const std::string& name, const std::string& bytes) {
    std::string path = private_temp_dir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> named_stdin_copies() {
    std::vector<std::string> names;
    if (DIR* d = opendir(private_temp_dir().c_str())) {
        while (dirent* entry = readdir(d))
            if (std::string(entry->d_name).rfind("parlo", 0) == 0) names.push_back(entry->d_name);
        closedir(d);
    }
    return names;
}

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
        if (name == "." || name == ".." || std::stoi(name) <= 2) continue;
        const std::string descriptor = fds + "/" + name;
        std::vector<char> target(4096);
        const ssize_t length = readlink(descriptor.c_str(), target.data(), target.size());
        if (length <= 0) continue;
        const std::string to(target.data(), static_cast<size_t>(length));
        if (to.rfind(folder, 0) != 0 || to.size() < deleted.size() ||
            to.compare(to.size() - deleted.size(), deleted.size(), deleted) != 0)
            continue;
        struct stat info;
        if (stat(descriptor.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (!seen.insert({info.st_dev, info.st_ino}).second) continue;
        copies.push_back({descriptor, static_cast<unsigned>(info.st_mode & 07777), read_file(descriptor)});
    }
    closedir(d);
    return copies;
}

const Way ways_to_start[2] = {{"as the system allows", PARLOX_BINARY, true},
                              {"without unnamed files", WITHOUT_UNNAMED_FILES, false}};

std::vector<std::string> launched(const Way& way, std::vector<std::string> args) {
    if (std::string(way.launcher) != PARLOX_BINARY) args.insert(args.begin(), PARLOX_BINARY);
    return args;
}

std::vector<InputCopy> stdin_copies(const Way& way, pid_t pid) {
    std::vector<InputCopy> copies;
    if (way.unnamed) {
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
    static int serial = 0;
    stderr_path_ = private_temp_dir() + "/stderr-" + std::to_string(++serial);
    std::string input_path = private_temp_dir() + "/stdin-" + std::to_string(serial);
    {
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
        _exit(127);
    }
    if (in >= 0) close(in);
}

Program::~Program() {
    if (running()) {
        kill(pid_, SIGKILL);
        wait();
    }
}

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
            waitpid(pid_, nullptr, 0);
            status_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

std::string Program::errors() { return read_file(stderr_path_); }

Window wait_for_window(const std::string& title, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Window window = find_window(title)) return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool window_shown(const std::string& title) { return find_window(title) != 0; }

unsigned long row_background(const Child& pane, int row, int row_height) {
    std::vector<unsigned long> pixel =
        grab(pane.window, pane.width - 4, row * row_height + row_height / 2, 1, 1);
    return pixel.empty() ? ~0ul : pixel[0];
}

bool click_row(const Child& pane, int row, int row_height) {
    const unsigned long before = row_background(pane, row, row_height);
    xdotool({"mousemove", "--window", std::to_string(pane.window), "40",
             std::to_string(row * row_height + row_height / 2)});
    xdotool({"click", "1"});
    return wait_until([&] { return row_background(pane, row, row_height) != before; });
}

void focus(Window window) { xdotool({"windowfocus", "--sync", std::to_string(window)}); }

void close_window(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display(), window, False, NoEventMask, &event);
    XFlush(display());
}

std::string xdotool(const std::vector<std::string>& args) {
    std::string command = "xdotool";
    for (const std::string& arg : args) {
        command += " '";
        for (char c : arg) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
        pclose(pipe);
    }
    return output;
}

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
    for (const Child& child : leaves(main))
        if (child.width > 150 && child.height > 150) found.push_back(child);
    std::sort(found.begin(), found.end(),
              [](const Child& a, const Child& b) { return a.x < b.x; });
    return found;
}

bool menu_posted() {
    Display* dpy = display();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) return false;
    bool posted = false;
    for (unsigned int i = 0; i < count && !posted; ++i) {
        XWindowAttributes attributes;
        posted = XGetWindowAttributes(dpy, children[i], &attributes) &&
                 attributes.override_redirect && attributes.map_state == IsViewable;
    }
    if (children) XFree(children);
    return posted;
}

std::vector<Child> drawn_panes(Window main, std::chrono::milliseconds timeout) {
    auto shows_text = [](const Child& pane) {
        std::vector<unsigned long> pixels = grab(pane.window, 0, 0, pane.width, pane.height);
        return std::any_of(pixels.begin(), pixels.end(),
                           [&](unsigned long pixel) { return pixel != pixels[0]; });
    };
    std::vector<Child> two;
    if (wait_until(
            [&] {
                two = panes(main);
                return two.size() == 2 && shows_text(two[0]) && shows_text(two[1]);
            },
            timeout))
        return two;
    return {};
}

unsigned long pixel_of(const char* name) {
    Display* d = display();
    XColor colour;
    Colormap map = DefaultColormap(d, DefaultScreen(d));
    if (!XParseColor(d, map, name, &colour) || !XAllocColor(d, map, &colour)) return ~0ul;
    return colour.pixel;
}

}  // namespace e2e
