// The comparison on display and the files it compares: loading and
// reloading them, and telling the modules that show it when it changed.
#pragma once

#include "comparison.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

extern std::unique_ptr<DiffInfo> current_diff;   // the comparison on display
extern bool no_files;                   // true while no pair of files is loaded
extern std::optional<std::string> left_path, right_path;   // handed to diff
extern std::string left_name, right_name;                  // shown above the panes
// The path by which diff and the reader open the copy of standard input:
// "/dev/fd/N" where the copy has no name, else its name.
extern std::optional<std::string> temp_file_name;

inline const char* path_or_null(const std::optional<std::string>& p) {
    return p ? p->c_str() : nullptr;
}
// A side's path as the file dialogs start from it: none for the copy of
// standard input, whose folder is not one the user chose.
inline const char* dialog_path_or_null(const std::optional<std::string>& p) {
    return p && p != temp_file_name ? p->c_str() : nullptr;
}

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

// The loads while the main window shows: the busy cursor is on and the
// user may only leave while diff runs, and the listeners are told.
void load_both_files(const char* left_path, const char* left_name,
                     const char* right_path, const char* right_name);
void load_left_file(const char* path, const char* name);
void load_right_file(const char* path, const char* name);
// Shows the comparison's error report in a "Diff Error(s)" dialog, if any.
void report_diff_errors(const DiffInfo* info);
