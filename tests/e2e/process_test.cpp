// The program among other processes: what it inherits from its parent
// (ignored signals, closed descriptors), the signals that end it, the X
// server going away, the diff it runs failing or never ending.
#include "support.h"

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using e2e::Program;
using namespace std::chrono_literals;

// A shell script in the private directory, made executable.
std::string write_script(const std::string& name, const std::string& body) {
    std::string path = e2e::write_file(name, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

// Waits for a file to hold a line; its words.
std::vector<long> wait_for_numbers(const std::string& path, std::chrono::milliseconds timeout = 15s) {
    std::string text;
    if (!e2e::wait_until(
            [&] { return !(text = e2e::read_file(path)).empty() && text.back() == '\n'; },
            path + " holds a line", timeout))
        return {};
    std::vector<long> numbers;
    std::istringstream words(text);
    for (long n; words >> n;) numbers.push_back(n);
    return numbers;
}

// True while the process runs (a zombie that nobody reaps counts as gone).
bool process_alive(long pid) {
    std::string stat = e2e::read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size()) return false;
    return stat[paren + 2] != 'Z' && stat[paren + 2] != 'X';
}

// True when every process is gone within a few seconds.
bool processes_end(const std::vector<long>& pids) {
    return e2e::wait_until([&] { return std::none_of(pids.begin(), pids.end(), process_alive); },
                           "the processes have ended", 3s);
}

// A diff command that never ends, with a background child; it writes its
// own process number and the child's to `pids`.
std::string endless_diff(const std::string& name, const std::string& pids) {
    return write_script(name, "sleep 1000 &\necho \"$$ $!\" > '" + pids + "'\nwait\n");
}

// Sets a signal's action in the test program for the life of the object, so
// that a program started meanwhile inherits it.
class SignalAction {
public:
    SignalAction(int sig, void (*handler)(int)) : sig_(sig) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigaction(sig, &action, &previous_);
    }
    ~SignalAction() { sigaction(sig_, &previous_, nullptr); }

private:
    int sig_;
    struct sigaction previous_ {};
};

int close_main_window(Program& program) {
    Window window = e2e::wait_for_window("Parlox");
    EXPECT_NE(window, 0u) << "the main window never appeared";
    if (!window) return -1;
    e2e::close_window(window);
    return program.wait();
}

// A parent that ignores SIGCHLD passes that on; the program must still be
// able to wait for its diff.
TEST(Process, ChildSignalIgnoredByTheParent) {
    e2e::prepare();
    std::string a = e2e::write_file("chld-a", "one\n");
    std::string b = e2e::write_file("chld-b", "two\n");
    std::unique_ptr<Program> program;
    {
        SignalAction ignore(SIGCHLD, SIG_IGN);
        program = std::make_unique<Program>(std::vector<std::string>{a, b});
    }
    EXPECT_EQ(close_main_window(*program), 1);
    EXPECT_EQ(program->errors(), "");
}

// Started with a standard descriptor closed, the program must not hand its
// number to the X connection.
TEST(Process, ClosedStandardDescriptors) {
    std::string a = e2e::write_file("fd-a", "same\n");
    std::string b = e2e::write_file("fd-b", "other\n");
    {
        // The toolkit warns about the resource on standard error.
        SCOPED_TRACE("standard error closed");
        Program program({"-c", "exec \"$0\" \"$@\" 2>&-", PARLOX_BINARY, "-xrm",
                         "*linesOfContext: -4", a, a},
                        "", "/bin/sh");
        EXPECT_EQ(close_main_window(program), 0);
    }
    {
        SCOPED_TRACE("standard input closed");
        Program program({"-c", "exec \"$0\" \"$@\" <&-", PARLOX_BINARY, "-", b}, "", "/bin/sh");
        Window window = e2e::wait_for_window("Parlox");
        ASSERT_NE(window, 0u);
        std::vector<e2e::HeldCopy> copies = e2e::held_stdin_copies(program.pid());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].bytes, "") << "nothing to read";
        e2e::close_window(window);
        EXPECT_EQ(program.wait(), 1) << "an empty file against one line";
    }
}

// Every signal whose default action ends the program leaves nothing of the
// copy of standard input behind, a named copy included, and the program still
// ends by that signal: those that end it quietly, and those whose default
// action also dumps core (no core file is written under the limit of 0 set
// here).
TEST(Process, FatalSignalsRemoveTheCopyOfStandardInput) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    std::string right = e2e::write_file("sig-right", "x\n");
    for (const e2e::Way& way : e2e::ways_to_start)
        for (int sig : {SIGQUIT, SIGPIPE, SIGABRT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                        SIGVTALRM, SIGPROF, SIGPOLL, SIGRTMIN,
                        SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS}) {
            SCOPED_TRACE(std::string(way.name) + ", signal " + std::to_string(sig));
            Program program(e2e::launched(way, {"-", right}), "y\n", way.launcher);
            Window window = e2e::wait_for_window("Parlox");
            if (!window && !program.running() && program.wait() == 126)
                GTEST_SKIP() << "no system call filter here: " << program.errors();
            ASSERT_NE(window, 0u);
            ASSERT_EQ(e2e::stdin_copies(way, program.pid()).size(), 1u);
            kill(program.pid(), sig);
            EXPECT_EQ(program.wait(), 128 + sig);
            EXPECT_TRUE(e2e::named_stdin_copies().empty());
            // A copy left behind must not hide how the next signal fares.
            for (const std::string& name : e2e::named_stdin_copies())
                unlink((e2e::temp_dir() + "/" + name).c_str());
        }
}

// A diff that never ends keeps the window from showing at start-up, but
// ending the program ends that diff and everything it started.
TEST(Process, SignalDuringEndlessFirstComparisonEndsTheDiff) {
    e2e::prepare();
    std::string right = e2e::write_file("endless-right", "x\n");
    std::string pids = e2e::temp_dir() + "/endless-pids";
    std::string diff = endless_diff("endless-diff", pids);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        unlink(pids.c_str());
        Program program({"-xrm", "*diffCommand: " + diff, "-", right}, "y\n");
        std::vector<long> started = wait_for_numbers(pids);
        ASSERT_EQ(started.size(), 2u);
        kill(program.pid(), sig);
        EXPECT_EQ(program.wait(), 128 + sig);
        EXPECT_TRUE(processes_end(started)) << started[0] << " " << started[1];
        EXPECT_TRUE(e2e::named_stdin_copies().empty());
    }
}

// A server of its own, to be killed under the program.
class DoomedServer {
public:
    DoomedServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
                   "-noreset", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~DoomedServer() { kill_now(); }

    const std::string& name() const { return name_; }

    void kill_now() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    // True once a top-level window named `title` is mapped on this server.
    bool wait_for_window(const std::string& title) {
        Display* display = XOpenDisplay(name_.c_str());
        if (!display) return false;
        bool found = false;
        for (int tries = 0; tries < 750 && !found; ++tries) {
            Window root = DefaultRootWindow(display), parent, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, root, &root, &parent, &children, &count)) {
                for (unsigned i = 0; i < count && !found; ++i) {
                    XWindowAttributes attributes;
                    char* name = nullptr;
                    if (XGetWindowAttributes(display, children[i], &attributes) &&
                        attributes.map_state == IsViewable && XFetchName(display, children[i], &name) &&
                        name && title == name)
                        found = true;
                    if (name) XFree(name);
                }
                if (children) XFree(children);
            }
            if (!found) std::this_thread::sleep_for(20ms);
        }
        XCloseDisplay(display);
        return found;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// Losing the X connection is trouble: exit status 2 (1 would read as "the
// files differ"), and the temporary files go.
TEST(Process, LostXConnectionEndsWithStatusTwo) {
    std::string right = e2e::write_file("lost-right", "x\n");
    {
        SCOPED_TRACE("server killed");
        DoomedServer server;
        ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
        Program program({"-display", server.name(), "-", right}, "y\n");
        ASSERT_TRUE(server.wait_for_window("Parlox"));
        ASSERT_EQ(e2e::held_stdin_copies(program.pid()).size(), 1u);
        server.kill_now();
        EXPECT_EQ(program.wait(), 2);
        EXPECT_TRUE(e2e::named_stdin_copies().empty());
        EXPECT_NE(program.errors().find("lost the connection to the X server"), std::string::npos)
            << program.errors();
    }
    {
        SCOPED_TRACE("connection closed by the server");
        Program program({"-", right}, "y\n");
        Window window = e2e::wait_for_window("Parlox");
        ASSERT_NE(window, 0u);
        e2e::xdotool({"windowkill", std::to_string(window)});
        EXPECT_EQ(program.wait(), 2);
        EXPECT_TRUE(e2e::named_stdin_copies().empty());
    }
}

// The left part of the menu bar, where the program greys out the View,
// Select and Options menus while it waits on a reload's diff.
std::vector<unsigned long> menu_bar_picture(Window main) { return e2e::grab(main, 0, 0, 300, 30); }

// The X server going away while the first comparison's diff runs, before any
// window shows, ends the program at once: not when that diff ends (here
// never), but with status 2, its diff and what that started ended, and the
// copy of standard input removed.
TEST(Process, LostXConnectionDuringTheFirstComparison) {
    e2e::prepare();
    std::string right = e2e::write_file("lost-first-right", "x\n");
    std::string pids = e2e::temp_dir() + "/lost-first-pids";
    std::string diff = endless_diff("lost-first-diff", pids);
    for (const e2e::Way& way : e2e::ways_to_start) {
        SCOPED_TRACE(way.name);
        unlink(pids.c_str());
        DoomedServer server;
        ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
        Program program(e2e::launched(way, {"-display", server.name(), "-xrm",
                                            "*diffCommand: " + diff, "-", right}),
                        "y\n", way.launcher);
        std::vector<long> started = wait_for_numbers(pids);
        if (started.empty() && !program.running() && program.wait() == 126)
            GTEST_SKIP() << "no system call filter here: " << program.errors();
        ASSERT_EQ(started.size(), 2u) << "the first comparison's diff runs";
        ASSERT_EQ(e2e::stdin_copies(way, program.pid()).size(), 1u);
        server.kill_now();
        EXPECT_EQ(program.wait(5s), 2) << "still waiting for its diff";
        EXPECT_TRUE(processes_end(started)) << started[0] << " " << started[1];
        EXPECT_TRUE(e2e::named_stdin_copies().empty());
        EXPECT_NE(program.errors().find("lost the connection to the X server"), std::string::npos)
            << program.errors();
    }
}

// The selection field of the one-box open dialog: the lower of its two
// one-line text fields.
e2e::Child selection_field(Window dialog) {
    std::vector<e2e::Child> fields;
    for (const e2e::Child& child : e2e::leaves(dialog))
        if (child.width >= 150 && child.height >= 20 && child.height <= 40) fields.push_back(child);
    std::sort(fields.begin(), fields.end(),
              [](const e2e::Child& a, const e2e::Child& b) { return a.y < b.y; });
    return fields.empty() ? e2e::Child{} : fields.back();
}

// Picks File → item by its mnemonic.
void file_menu(Window main, const std::string& mnemonic) {
    e2e::post_menu(main, 20);
    e2e::xdotool({"key", mnemonic});
}

// While a reload's diff never ends, File → Exit, its accelerator typed over
// a pane, and the window manager's close still end the program, with the
// status of the comparison on display, and end the diff and its children.
TEST(Process, LeavingWhileAReloadsDiffNeverEnds) {
    e2e::prepare();
    std::string a = e2e::write_file("reload-a", "one\n");
    std::string b = e2e::write_file("reload-b", "two\n");
    std::string pids = e2e::temp_dir() + "/reload-pids";
    std::string mark = e2e::temp_dir() + "/reload-mark";
    // Compares at once the first time, then never ends.
    std::string diff = write_script(
        "reload-diff", "if [ -e '" + mark + "' ]; then\n  sleep 1000 &\n  echo \"$$ $!\" > '" + pids +
                           "'\n  wait\nfi\ntouch '" + mark + "'\nexec diff \"$@\"\n");
    for (const std::string way : {"File Exit", "Ctrl+Q", "window close"}) {
        SCOPED_TRACE(way);
        unlink(pids.c_str());
        unlink(mark.c_str());
        Program program({"-geometry", "700x500", "-xrm", "*diffCommand: " + diff, a, b});
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u);
        std::vector<e2e::Child> two = e2e::drawn_panes(main);
        ASSERT_EQ(two.size(), 2u) << "the first comparison is drawn";
        const std::vector<unsigned long> menus_before = menu_bar_picture(main);

        file_menu(main, "l");
        Window dialog = e2e::wait_for_window("Parlox: Open File");
        ASSERT_NE(dialog, 0u);
        e2e::Child field = selection_field(dialog);
        ASSERT_NE(field.window, 0u);
        e2e::focus(dialog);
        e2e::xdotool({"mousemove", "--window", std::to_string(field.window), "20",
                      std::to_string(field.height / 2)});
        e2e::xdotool({"click", "--repeat", "3", "--delay", "80", "1"});
        e2e::xdotool({"type", "--delay", "5", b});
        e2e::xdotool({"key", "Return"});
        std::vector<long> started = wait_for_numbers(pids);
        ASSERT_EQ(started.size(), 2u) << "the reload's diff runs";
        // The program waits on that diff once it has greyed out the menus.
        ASSERT_TRUE(e2e::wait_until([&] { return menu_bar_picture(main) != menus_before; },
                                    "the menus are held back during the reload"));

        if (way == "File Exit") {
            file_menu(main, "x");
        } else if (way == "Ctrl+Q") {
            e2e::focus(main);
            e2e::xdotool({"mousemove", "--window", std::to_string(two[0].window), "40", "40"});
            e2e::xdotool({"key", "ctrl+q"});
        } else {
            e2e::close_window(main);
        }
        EXPECT_EQ(program.wait(10s), 1) << "the comparison on display differs";
        EXPECT_TRUE(processes_end(started)) << started[0] << " " << started[1];
    }
}

// Any end of diff but status 0 or 1 is trouble: it is reported with how diff
// ended, and nothing is loaded.
TEST(Process, DiffTroubleIsReportedAndLoadsNothing) {
    e2e::prepare();
    std::string a = e2e::write_file("trouble-a", "one\n");
    std::string b = e2e::write_file("trouble-b", "two\n");
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        {"one complaint, status 127", "echo 'wrapper: difff: not found'\nexit 127\n"},
        {"silent, status 124", "exit 124\n"},
        {"killed", "echo 1c1\nkill -s KILL $$\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string diff = write_script("trouble-diff", c.script);
        Program program({"-xrm", std::string("*diffCommand: ") + diff, a, b});
        EXPECT_NE(e2e::wait_for_window("Diff Errors"), 0u);
        EXPECT_EQ(close_main_window(program), 2);
    }
}

}  // namespace
