// Merging into a file the caller named (-out), as version-control tools call
// a merge tool: saving goes straight into that file, the window title says
// so, and the exit status tells the caller whether the merge was made.
#pragma once

#include "comparison.h"
#include "xheaders.h"

#include <functional>

// True when the caller named the merged file.
bool merging_into_output_file();

// Writes the merged text of the comparison `diff` into the named file: no
// file dialog and no overwrite question, since the caller chose the name.
// A failure is shown over `parent` as the save dialog shows it, and the file
// stays as it was.
void save_into_output_file(Widget parent, const DiffInfo* diff);

// The main window's title while merging into the named file: the usual
// title followed by ": merging into " and the name. Nothing changes without
// a named file.
void show_output_file_title();

// The status the program ends with: with a named file 0 once it was saved,
// 2 when the files could not be compared and 1 otherwise; without one, the
// status of the comparison on display (2 when there is none).
int exit_status();

// A folder comparison is open: `status` gives the exit status, and leaving
// with unsaved choices always asks first.
void leave_as_folder_comparison(std::function<int()> status);

// Ends the program with the status that exit_status gives.
void quit_cb(Widget, XtPointer, XtPointer);
