// Replacing the comparison on display: the new one is built first, so the old
// one stays valid (and drawn) while diff runs, and is released only after.
#include "session.h"

#include "answering.h"
#include "app_shell.h"
#include "error_dialog.h"
#include "resources.h"
#include "build.h"
#include "three_way.h"
#include "x_util.h"

#include <utility>
#include <vector>

namespace {

Session the_session;

enum class Reloaded { both, left, right };

std::vector<std::function<void()>> listeners;
std::vector<std::function<void()>> merge_saved_listeners;


// Forgets the files: nothing is shown or can be saved until a pair is opened.
void enter_no_files_state(KeepPaths keep) {
    the_session.no_files = true;
    if (keep == KeepPaths::no) {
        the_session.path[LEFT].reset();
        the_session.path[RIGHT].reset();
    }
    the_session.name[LEFT] = "(no file)";
    the_session.name[RIGHT] = "(no file)";
    if (the_session.three_way) the_session.base_name = "(no file)";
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
    if (!the_session.path[LEFT] || !the_session.path[RIGHT]) return placeholder_diff_info();
    Display* display = XtDisplay(toplevel);
    const std::string& left = *the_session.path[LEFT];
    const std::string& right = *the_session.path[RIGHT];
    auto build = [&](auto& answering) {
        if (the_session.three_way)
            return build_three_way(app_resources.diff_command, app_resources.diff_args, left.c_str(),
                                   the_session.base_path->c_str(), right.c_str(), refresh_display,
                                   [&answering] { answering.answer(); },
                                   BuildOptions{app_resources.utf8 != False, ConnectionNumber(display)});
        return build_diff_info(app_resources.diff_command, app_resources.diff_args, left.c_str(), right.c_str(),
                               refresh_display, [&answering] { answering.answer(); },
                               BuildOptions{app_resources.utf8 != False, ConnectionNumber(display)});
    };
    the_session.loading = true;
    std::unique_ptr<DiffInfo> fresh;
    if (moment == Moment::start_up) {
        // No window shows yet, but the server may go away while diff runs.
        WatchingConnection watching(display);
        fresh = build(watching);
    } else {
        AnsweringDuringBuild answering;
        fresh = build(answering);
    }
    the_session.loading = false;
    return fresh;
}

// The road of every load, the first one at start-up included.
void replace_comparison(Reloaded which, Moment moment) {
    const bool window_shows = moment == Moment::window_shows;
    if (window_shows) busy_cursor_on(toplevel);
    // The new comparison is complete before the old one goes.
    the_session.diff = build_comparison(moment);
    // A three-way comparison's automatic choices are a merge not yet saved.
    the_session.choices_unsaved = the_session.diff->three_way && the_session.diff->status == 1;

    // Anything but "same" or "different" leaves nothing to show or save.
    if (the_session.diff->status != 0 && the_session.diff->status != 1)
        enter_no_files_state(KeepPaths::no);
    else if (which == Reloaded::both || the_session.no_files)
        // A side opened while only the other one had a file (-ask) makes
        // the first pair too.
        the_session.no_files = false;

    if (window_shows) {
        comparison_changed();
        busy_cursor_off(toplevel);
    }
    // At start-up the dialog waits for the main window.
    report_diff_errors(the_session.diff.get());
}

}  // namespace

const Session& session() { return the_session; }

void note_choices_changed() { the_session.choices_unsaved = true; }

void note_merge_saved() {
    the_session.choices_unsaved = false;
    for (const std::function<void()>& listener : merge_saved_listeners) listener();
}

void on_merge_saved(std::function<void()> listener) {
    merge_saved_listeners.push_back(std::move(listener));
}

void take_file(Side side, std::string path, std::string name) {
    if (side == BASE) {
        the_session.three_way = true;
        the_session.base_path = std::move(path);
        the_session.base_name = std::move(name);
        return;
    }
    the_session.path[side] = std::move(path);
    the_session.name[side] = std::move(name);
}

std::vector<std::string> pane_names() {
    if (the_session.three_way) return {the_session.name[LEFT], the_session.base_name, the_session.name[RIGHT]};
    return {the_session.name[LEFT], the_session.name[RIGHT]};
}

void take_stdin_copy_path(std::string path) {
    the_session.stdin_copy_path = std::move(path);
}

void on_comparison_changed(std::function<void()> listener) {
    listeners.push_back(std::move(listener));
}

void comparison_changed() {
    for (const std::function<void()>& listener : listeners) listener();
}

void start_without_files(KeepPaths keep) {
    the_session.diff = placeholder_diff_info();
    enter_no_files_state(keep);
}

void swap_comparison(std::unique_ptr<DiffInfo>& other) {
    the_session.diff.swap(other);
}

void load_first_pair() {
    replace_comparison(Reloaded::both, Moment::start_up);
}

void load_both_files(const char* new_left_path, const char* new_left_name,
                     const char* new_right_path, const char* new_right_name) {
    // A load never starts inside another one.
    if (the_session.loading) return;
    the_session.path[LEFT] = new_left_path;
    the_session.name[LEFT] = new_left_name;
    the_session.path[RIGHT] = new_right_path;
    the_session.name[RIGHT] = new_right_name;
    replace_comparison(Reloaded::both, Moment::window_shows);
}

void load_left_file(const char* path, const char* name) {
    // A load never starts inside another one.
    if (the_session.loading) return;
    the_session.path[LEFT] = path;
    the_session.name[LEFT] = name;
    replace_comparison(Reloaded::left, Moment::window_shows);
}

void load_right_file(const char* path, const char* name) {
    // A load never starts inside another one.
    if (the_session.loading) return;
    the_session.path[RIGHT] = path;
    the_session.name[RIGHT] = name;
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
