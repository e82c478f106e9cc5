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

std::unique_ptr<DiffInfo> build_comparison() {
    // A side without a file cannot be compared; the menus keep single-side
    // reloads away while no pair is loaded, so this is only a safeguard.
    if (!left_path || !right_path) return placeholder_diff_info();
    building = true;
    std::unique_ptr<DiffInfo> fresh;
    {
        AnsweringDuringBuild answering;
        fresh = build_diff_info(app_resources.diff_command, app_resources.diff_args, left_path->c_str(), right_path->c_str(),
                                refresh_display, [&answering] { answering.answer(); },
                                BuildOptions{app_resources.utf8 != False, ConnectionNumber(XtDisplay(toplevel))});
    }
    building = false;
    return fresh;
}

void replace_comparison(Reloaded which) {
    busy_cursor_on(toplevel);
    // The new comparison is complete before the old one goes.
    current_diff = build_comparison();

    // Anything but "same" or "different" leaves nothing to show or save.
    if (current_diff->status != 0 && current_diff->status != 1)
        enter_no_files_state();
    else if (which == Reloaded::both)
        no_files = false;

    comparison_changed();
    busy_cursor_off(toplevel);
    report_diff_errors(current_diff.get());
}

}  // namespace

void enter_no_files_state(KeepPaths keep) {
    no_files = true;
    if (keep == KeepPaths::no) {
        left_path.reset();
        right_path.reset();
    }
    left_name = "(no file)";
    right_name = "(no file)";
}

void on_comparison_changed(std::function<void()> listener) {
    listeners.push_back(std::move(listener));
}

void comparison_changed() {
    for (const std::function<void()>& listener : listeners) listener();
}

void load_both_files(const char* new_left_path, const char* new_left_name,
                     const char* new_right_path, const char* new_right_name) {
    if (building) return;
    left_path = new_left_path;
    left_name = new_left_name;
    right_path = new_right_path;
    right_name = new_right_name;
    replace_comparison(Reloaded::both);
}

void load_left_file(const char* path, const char* name) {
    if (building) return;
    left_path = path;
    left_name = name;
    replace_comparison(Reloaded::left);
}

void load_right_file(const char* path, const char* name) {
    if (building) return;
    right_path = path;
    right_name = name;
    replace_comparison(Reloaded::right);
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
