// Replacing the comparison on display: the new one is built first, so the old
// one stays valid (and drawn) while diff runs, and is released only after.
#include "session.h"

#include "answering.h"
#include "app_shell.h"
#include "error_dialog.h"
#include "resources.h"
#include "build.h"
#include "x_util.h"

#include <utility>
#include <vector>

std::unique_ptr<DiffInfo> current_diff;
bool no_files;
std::optional<std::string> left_path, right_path;
std::string left_name, right_name;
std::optional<std::string> temp_file_name;

namespace {

enum class Reloaded { both, left, right };

std::vector<std::function<void()>> listeners;

// True while a comparison is built: the user can only leave meanwhile, but
// a load must never start inside another one.
bool building = false;

// Forgets the files: nothing is shown or can be saved until a pair is opened.
void enter_no_files_state(KeepPaths keep) {
    no_files = true;
    if (keep == KeepPaths::no) {
        left_path.reset();
        right_path.reset();
    }
    left_name = "(no file)";
    right_name = "(no file)";
}

// When a load runs. Before the main window exists the program only watches
// the X connection while diff runs, and nothing shows the comparison yet;
// after, the user may leave meanwhile, and what shows it follows.
enum class Moment { start_up, window_shows };

// The one build of every comparison: the session's paths, the diff command,
// its arguments and the text encoding from the resources, and the X
// connection's descriptor, whose input is answered at once while diff runs.
std::unique_ptr<DiffInfo> build_comparison(Moment moment) {
    // A side without a file cannot be compared; the menus keep single-side
    // reloads away while no pair is loaded, so this is only a safeguard.
    if (!left_path || !right_path) return placeholder_diff_info();
    Display* display = XtDisplay(toplevel);
    auto build = [display](auto& answering) {
        return build_diff_info(app_resources.diff_command, app_resources.diff_args, left_path->c_str(),
                               right_path->c_str(), refresh_display, [&answering] { answering.answer(); },
                               BuildOptions{app_resources.utf8 != False, ConnectionNumber(display)});
    };
    building = true;
    std::unique_ptr<DiffInfo> fresh;
    if (moment == Moment::start_up) {
        // No window shows yet, but the server may go away while diff runs.
        WatchingConnection watching(display);
        fresh = build(watching);
    } else {
        AnsweringDuringBuild answering;
        fresh = build(answering);
    }
    building = false;
    return fresh;
}

// The road of every load, the first one at start-up included.
void replace_comparison(Reloaded which, Moment moment) {
    const bool window_shows = moment == Moment::window_shows;
    if (window_shows) busy_cursor_on(toplevel);
    // The new comparison is complete before the old one goes.
    current_diff = build_comparison(moment);

    // Anything but "same" or "different" leaves nothing to show or save.
    if (current_diff->status != 0 && current_diff->status != 1)
        enter_no_files_state(KeepPaths::no);
    else if (which == Reloaded::both)
        no_files = false;

    if (window_shows) {
        comparison_changed();
        busy_cursor_off(toplevel);
    }
    // At start-up the dialog waits for the main window.
    report_diff_errors(current_diff.get());
}

}  // namespace

void on_comparison_changed(std::function<void()> listener) {
    listeners.push_back(std::move(listener));
}

void comparison_changed() {
    for (const std::function<void()>& listener : listeners) listener();
}

void start_without_files(KeepPaths keep) {
    current_diff = placeholder_diff_info();
    enter_no_files_state(keep);
}

void load_first_pair() {
    replace_comparison(Reloaded::both, Moment::start_up);
}

void load_both_files(const char* new_left_path, const char* new_left_name,
                     const char* new_right_path, const char* new_right_name) {
    if (building) return;
    left_path = new_left_path;
    left_name = new_left_name;
    right_path = new_right_path;
    right_name = new_right_name;
    replace_comparison(Reloaded::both, Moment::window_shows);
}

void load_left_file(const char* path, const char* name) {
    if (building) return;
    left_path = path;
    left_name = name;
    replace_comparison(Reloaded::left, Moment::window_shows);
}

void load_right_file(const char* path, const char* name) {
    if (building) return;
    right_path = path;
    right_name = name;
    replace_comparison(Reloaded::right, Moment::window_shows);
}

void report_diff_errors(const DiffInfo* info) {
    if (info->errors.empty()) return;
    // A line diff printed keeps the line feed that ended it, which is no
    // part of what it says.
    std::vector<std::string> lines = info->errors;
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\n') line.pop_back();
    error_dialog_lines(toplevel, lines.size() == 1 ? "Diff Error" : "Diff Errors", lines);
}
