// Replacing the comparison on display: the new one is built first, so the old
// one stays valid (and drawn) while diff runs, and is released only after.
#include "load.h"

#include "answering.h"
#include "externs.h"
#include "files.h"
#include "menus.h"
#include "misc_x.h"
#include "parlox_app.h"
#include "build.h"
#include "view.h"

namespace {

enum class Reloaded { both, left, right };

void enter_no_files_state() {
    no_files = true;
    set_open_sensitive(false);
    set_save_sensitive(false);
    left_path.reset();
    right_path.reset();
    left_name = "(no file)";
    right_name = "(no file)";
}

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
        fresh = build_diff_info(diff_command, diff_args, left_path->c_str(), right_path->c_str(),
                                refresh_display, [&answering] { answering.answer(); });
    }
    building = false;
    return fresh;
}

void load(Reloaded which) {
    busy_cursor_on(toplevel);
    // The new comparison is complete before the old one goes.
    current_diff = build_comparison();

    // Anything but "same" or "different" leaves nothing to show or save.
    if (current_diff->status != 0 && current_diff->status != 1) {
        enter_no_files_state();
    } else if (which == Reloaded::both) {
        no_files = false;
        set_open_sensitive(true);
        set_save_sensitive(true);
    }

    reset_view();
    if (which != Reloaded::right) fit_file_label(w.fnamel);
    if (which != Reloaded::left) fit_file_label(w.fnamer);
    busy_cursor_off(toplevel);
    report_diff_errors(current_diff.get());
}

}  // namespace

void load_both_files(const char* new_left_path, const char* new_left_name,
                     const char* new_right_path, const char* new_right_name) {
    if (building) return;
    left_path = new_left_path;
    left_name = new_left_name;
    right_path = new_right_path;
    right_name = new_right_name;
    load(Reloaded::both);
}

void load_left_file(const char* path, const char* name) {
    if (building) return;
    left_path = path;
    left_name = name;
    load(Reloaded::left);
}

void load_right_file(const char* path, const char* name) {
    if (building) return;
    right_path = path;
    right_name = name;
    load(Reloaded::right);
}

void report_diff_errors(const DiffInfo* info) {
    if (info->errors.empty()) return;
    error_dialog_lines(toplevel, info->errors.size() == 1 ? "Diff Error" : "Diff Errors",
                       info->errors);
}
