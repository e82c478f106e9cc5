// The comparison on display and the files it compares: loading and
// reloading them, and telling the modules that show it when it changed.
#pragma once

#include "comparison.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the session holds. The sides are indexed by their Side.
struct Session {
    std::unique_ptr<DiffInfo> diff;         // the comparison on display
    bool no_files = false;                  // true while no pair of files is loaded
    std::optional<std::string> path[2];     // handed to diff
    std::string name[2];                    // shown above the panes
    // A three-way comparison: LEFT is the local version, RIGHT the remote
    // one, and these name their common base. Set by start-up only; the open
    // dialogs replace no file of it.
    bool three_way = false;
    std::optional<std::string> base_path;
    std::string base_name;
    // The path by which diff and the reader open the copy of standard input:
    // "/dev/fd/N" where the copy has no name, else its name.
    std::optional<std::string> stdin_copy_path;
    // True once a choice was made, undone or redone since the comparison
    // was loaded or its merged text last saved.
    bool choices_unsaved = false;
    // True while a comparison is built (the user can only leave meanwhile).
    bool loading = false;
};

// The session, to read; it changes only through the functions below.
const Session& session();

inline const char* path_or_null(const std::optional<std::string>& p) {
    return p ? p->c_str() : nullptr;
}
// A side's path as the file dialogs start from it: none for the copy of
// standard input, whose folder is not one the user chose.
inline const char* dialog_path_or_null(const std::optional<std::string>& p) {
    return p && p != session().stdin_copy_path ? p->c_str() : nullptr;
}

// Start-up takes a side's file, not yet compared. BASE makes the
// comparison a three-way one.
void take_file(Side side, std::string path, std::string name);
// The names shown above the panes, left to right.
std::vector<std::string> pane_names();
// Start-up made the copy of standard input that "-" stands for.
void take_stdin_copy_path(std::string path);

// Start-up without a pair to compare: nothing is shown or can be saved
// until a pair is opened. A refused argument keeps the paths already taken,
// so that the open dialogs start where the command line pointed.
enum class KeepPaths { no, yes };
void start_without_files(KeepPaths keep);

// Start-up's load of the pair the command line named, before the main
// window exists: the same road as every later load, except that while diff
// runs only the X connection is watched, and nothing is told of the new
// comparison (what shows it is not built yet). Its "Diff Error(s)" dialog
// waits for the main window.
void load_first_pair();

// `listener` runs every time the comparison on display has been replaced,
// in the order of registration. The view, the overview strip and the menus
// follow the session through this one path.
void on_comparison_changed(std::function<void()> listener);
// Tells every listener that the comparison on display was replaced.
void comparison_changed();
// Exchanges the comparison on display with `other`, telling no listener:
// for a tool that lends the view comparisons built elsewhere.
void swap_comparison(std::unique_ptr<DiffInfo>& other);

// The loads while the main window shows: the busy cursor is on and the
// user may only leave while diff runs, and the listeners are told.
void load_both_files(const char* left_path, const char* left_name,
                     const char* right_path, const char* right_name);
void load_left_file(const char* path, const char* name);
void load_right_file(const char* path, const char* name);
// A choice was made, undone or redone; the merged text of the comparison on
// display was saved.
void note_choices_changed();
void note_merge_saved();
// `listener` runs after every save of the merged text.
void on_merge_saved(std::function<void()> listener);

// Shows the comparison's error report in a "Diff Error(s)" dialog, if any.
void report_diff_errors(const DiffInfo* info);
