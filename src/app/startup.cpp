// Start-up, resources, command line, error handlers and quitting.
#include "startup.h"

#include "answering.h"
#include "app_shell.h"
#include "error_dialog.h"
#include "icon.h"
#include "file_check.h"
#include "open_dialogs.h"
#include "save_dialog.h"
#include "main_window.h"
#include "menus.h"
#include "overview.h"
#include "view.h"
#include "mergeout.h"
#include "current_difference.h"
#include "wheel.h"
#include "fatal.h"
#include "inline_marks.h"
#include "paths.h"
#include "temp_files.h"
#include "stdin_copy.h"
#include "resources.h"
#include "build.h"
#include "session.h"
#include "diff_process.h"
#include "find_in_view.h"
#include "typed_text.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The program's own options. They are taken only by their whole names (see
// option_table), and only before "--".
const XrmOptionDescRec own_options[] = {
    {xt_text("-quit"), xt_text("quitIfSame"), XrmoptionNoArg, xt_text("true")},
    {xt_text("-args"), xt_text("diffArgs"), XrmoptionSepArg, nullptr},
    {xt_text("-file"), xt_text("filename"), XrmoptionSepArg, nullptr},
    {xt_text("-debug"), xt_text("debug"), XrmoptionNoArg, xt_text("true")},
    {xt_text("-empty"), xt_text("allowEmpty"), XrmoptionNoArg, xt_text("true")},
    {xt_text("-out"), xt_text("outputFile"), XrmoptionSepArg, nullptr},
    {xt_text("-u8"), xt_text("utf8"), XrmoptionNoArg, xt_text("true")},
    {xt_text("-fa"), xt_text("faceName"), XrmoptionSepArg, nullptr},
    {xt_text("-fs"), xt_text("faceSize"), XrmoptionSepArg, nullptr},
};

const char* const end_of_options = "--";

// The table the toolkit parses the command line with. XrmParseCommand takes
// a unique abbreviation of any entry for the entry, so a file named "-q"
// would be -quit and "-e" -empty. Every shortened form of an own option is
// therefore an entry of its own that is no option (skipping no argument
// after it): the word stays in the arguments, a file name. None of these
// forms is the name of a toolkit option, which would lose to it; the
// toolkit's options keep the toolkit's rule. "--" leaves itself and every
// word after it in the arguments, unparsed.
const std::vector<XrmOptionDescRec>& option_table() {
    static std::vector<std::string> shortened;
    static std::vector<XrmOptionDescRec> table;
    if (!table.empty()) return table;
    auto is_own_option = [](const std::string& word) {
        for (const XrmOptionDescRec& option : own_options)
            if (word == option.option) return true;
        return false;
    };
    for (const XrmOptionDescRec& option : own_options) {
        const std::string name = option.option;
        for (size_t length = 2; length < name.size(); ++length) {
            std::string prefix = name.substr(0, length);
            if (!is_own_option(prefix) &&
                std::find(shortened.begin(), shortened.end(), prefix) == shortened.end())
                shortened.push_back(prefix);
        }
    }
    table.assign(std::begin(own_options), std::end(own_options));
    for (const std::string& prefix : shortened)
        table.push_back({const_cast<char*>(prefix.c_str()), nullptr, XrmoptionSkipNArgs, nullptr});
    table.push_back({xt_text(end_of_options), nullptr, XrmoptionSkipLine, nullptr});
    return table;
}

String fallback_resources[] = {
    xt_text("*menubar.button_0.XmString: File"),
    xt_text("*file_menu*button_4.XmString: Exit"),
    nullptr,
};

// Runs in a signal handler: only async-signal-safe calls. The handler is
// installed to run once (SA_RESETHAND), so the signal raised again, or the
// fault repeated, ends the program as it would have without it.
extern "C" void remove_temp_files_and_die(int sig) {
    int saved_errno = errno;
    end_running_diff();
    remove_temp_files();
    raise(sig);
    errno = saved_errno;
}

// Every signal whose default action ends the program.
std::vector<int> fatal_signals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                SIGALRM, SIGTERM, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
                                SIGPOLL, SIGSYS};
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    return signals;
}

// Temporary files and the running diff go with the program on every fatal
// signal. A signal the program was started with ignored (nohup, a background
// job of a script) stays ignored.
void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = remove_temp_files_and_die;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int sig : fatal_signals()) {
        struct sigaction previous;
        if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
}

// A program started with one of the standard descriptors closed would hand
// that number to the first file it opens: the X connection would become
// "standard input" or receive the toolkit's warnings. They are opened on
// /dev/null instead, before anything else is opened.
void open_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) std::exit(2);     // no standard error to say why
    }
}

// The X server went away (or closed the connection): nothing can be shown
// any more, and the files were not compared to the user's end.
int x_io_error_handler(Display*) {
    end_running_diff();
    remove_temp_files();
    std::fprintf(stderr, "%s: lost the connection to the X server\n", progname.c_str());
    std::exit(2);
}

// The folder for the copy of standard input.
std::string temp_folder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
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

void xt_warning_filter(String message) {
    if (!warning_is_filtered(message)) std::fprintf(stderr, "Xt Warning: %s\n", message);
}

void install_handlers() {
    if (app_resources.debug) {
        XSetErrorHandler(x_error_handler);
        XtAppSetErrorHandler(app_context, xt_error_handler);
    } else {
        XtAppSetWarningHandler(app_context, xt_warning_filter);
    }
}

void make_icon() {
    std::vector<unsigned char> bits = icon_bitmap_bits();
    Screen* screen = XtScreen(toplevel);
    icon_pixmap = XCreatePixmapFromBitmapData(
        XtDisplay(toplevel), RootWindowOfScreen(screen), reinterpret_cast<char*>(bits.data()),
        icon_width, icon_height, BlackPixelOfScreen(screen), WhitePixelOfScreen(screen), 1);
    XtVaSetValues(toplevel, XtNiconPixmap, icon_pixmap, nullptr);
}

// A file argument as the command line gave it. After "--" every word is a
// file name: "-" there is the file of that name, not standard input.
struct FileArgument {
    const char* word;
    bool after_end_of_options;
};

// The words the toolkit left: before the first "--" (which the toolkit
// leaves where it was) and after it.
std::vector<FileArgument> file_arguments(int argc, char** argv) {
    std::vector<FileArgument> files;
    bool after_end = false;
    for (int i = 1; i < argc; ++i) {
        if (!after_end && std::strcmp(argv[i], end_of_options) == 0) {
            after_end = true;
            continue;
        }
        files.push_back({argv[i], after_end});
    }
    return files;
}

// Takes one file argument for `side`: "-" becomes a private copy of
// standard input. False when the file fails its checks (the check has shown
// why).
bool take_file_argument(const FileArgument& argument, Side side) {
    if (!argument.after_end_of_options && std::strcmp(argument.word, "-") == 0) {
        // Standard input can be read only once: both "-" arguments share one copy.
        if (!session().stdin_copy_path) {
            // A copy without a name stays open for the whole run: its
            // descriptor is what keeps it.
            StdinCopy copy;
            std::string copy_name;
            if (!copy_stdin(stdin, temp_folder(), copy, copy_name)) {
                std::fprintf(stderr, "Error copying stdin to temp file \"%s\"\n",
                             copy_name.c_str());
                std::exit(2);
            }
            take_stdin_copy_path(copy.path);
        }
        take_file(side, *session().stdin_copy_path, app_resources.filename ? app_resources.filename : "");
        return true;
    }
    if (!check_input_file(toplevel, argument.word)) return false;
    take_file(side, argument.word, argument.word);
    return true;
}

void handle_arguments(int argc, char** argv) {
    const std::vector<FileArgument> files = file_arguments(argc, argv);
    if (files.empty()) {
        start_without_files(KeepPaths::no);
        return;
    }
    if (files.size() != 2) {
        std::fprintf(stderr,
                     "Usage: %s [-toolkitoption ...] [-quit] [-file name] [-args diffargs] "
                     "[-debug] [-empty] [-out file] [-u8] [-fa name] [-fs size] [--] "
                     "[file1 file2]\n"
                     "Parlox's options count only spelt out in full, the toolkit's also by a "
                     "unique abbreviation.\n"
                     "A file - is standard input; after -- every word is a file name, - too.\n",
                     progname.c_str());
        std::exit(2);
    }
    if (!take_file_argument(files[0], LEFT) || !take_file_argument(files[1], RIGHT)) {
        start_without_files(KeepPaths::yes);
        return;
    }
    load_first_pair();
    // -quit: the same files end the program before any window shows.
    if (session().diff->status == 0 && app_resources.quit_if_same) std::exit(exit_status());
}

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

}  // namespace

bool warning_is_filtered(const char* message) {
    static const char* const quiet[] = {"linenuml", "linenumr", "osfBeginData", "osfEndData",
                                        "specified slider size", "scrollbar page increment"};
    for (const char* text : quiet)
        if (std::strstr(message, text)) return true;
    return false;
}

namespace {

// What the process needs before anything else runs: the standard
// descriptors, the default child-signal action and the out-of-memory exit.
void prepare_process(const char* argv0) {
    open_standard_descriptors();
    // Ignored, it would make the system reap diff before the program can
    // wait for it; a parent that ignores it passes that on.
    std::signal(SIGCHLD, SIG_DFL);
    install_out_of_memory_handler();
    progname = program_basename(argv0 ? argv0 : "parlox");
}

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
}

// However the program ends, its temporary files and a running diff go with it.
void arrange_cleanup() {
    std::atexit(remove_temp_files);
    std::atexit(end_running_diff);
    install_signal_handlers();
    XSetIOErrorHandler(x_io_error_handler);
}

// Builds and maps the main window; from then on every new comparison
// reaches what shows it through the session.
void show_main_window() {
    build_main_window(options_from_resources(), build_menu_bar);
    when_open_dialog_closes([] { set_open_all_sensitive(true); });
    add_wheel_bindings();
    add_current_difference_handlers();
    // What is drawn in the panes besides the text: the changes within lines,
    // then over the rows the found match and the current difference's frame.
    set_row_marks(inline_marks_of);
    add_pane_overlay(draw_match_mark);
    add_pane_overlay(draw_current_frame);
    on_view_moved(current_difference_after_vertical_move, current_difference_after_horizontal_move);
    // What is kept of the old comparison goes first: the current difference,
    // the found match and the marks within lines. The panes must never draw
    // them on the new one, whose Blocks are new.
    on_comparison_changed(forget_current_difference);
    on_comparison_changed(forget_found_match);
    on_comparison_changed(inline_marks_follow_comparison);
    on_comparison_changed(view_show_comparison);
    on_comparison_changed(overview_follow_comparison);
    on_comparison_changed(menus_follow_comparison);
    on_comparison_changed(current_difference_follow_comparison);

    XtRealizeWidget(toplevel);
    XtVaSetValues(toplevel, XmNminWidth, static_cast<int>(menubar_preferred_width), XmNminHeight,
                  static_cast<int>(menubar_preferred_width) * 3 / 4, nullptr);
    add_view_event_handlers();
    current_difference_follow_comparison();
    // Only now that the main window is mapped do start-up errors come up
    // above it, and hold it while they are up.
    show_waiting_error_dialogs();
}

}  // namespace

void start_up(int argc, char** argv) {
    prepare_process(argv[0]);
    open_toolkit(argc, argv);

    make_icon();
    read_application_resources(toplevel);
    // Before any text field is made: a field takes typed text in the locale
    // it was made in.
    if (app_resources.utf8) take_typed_text_as_utf8();
    show_output_file_title();
    check_app_defaults_version();
    install_handlers();
    arrange_cleanup();

    handle_arguments(argc, argv);
    view_show_comparison();
    show_main_window();
}
