// Building a comparison: diff's normal output read while both files are read.
#pragma once

#include "comparison.h"

#include <functional>
#include <memory>

// A callback of the application, called during a build.
using RefreshFn = std::function<void()>;

// How the lines of a comparison are shown.
struct BuildOptions {
    // UTF-8 display forms (utf8.h): valid characters are kept as characters,
    // and the comparison's maxcols and longline count columns, not bytes.
    // Chunk::tlen stays the display text's length in bytes.
    bool utf8 = false;
    // A descriptor of the application's, watched while diff runs: input on
    // it calls `waiting` at once (diff_process.h, wake_gap). -1: none.
    int wake_fd = -1;
    // Unchanged stretches pair only byte-identical lines: lines that diff
    // calls equal under -b, -w, -i, -E, -Z or --strip-trailing-cr but that
    // differ are aligned as changes, so each side's Blocks hold its own
    // bytes (a merge of several versions needs every file's own text).
    bool exact_lines = false;
};

// Compares the two files with the diff command. Never returns null.
// `refresh` is called at the start and about every 500 rows, so the display
// can repaint. `waiting` is called about every 100 ms for as long as diff
// runs, whether it is silent or floods its output, so the application can
// answer its user (and end the program) during a comparison that does not
// end.
// Any end of diff but exit status 0 or 1 is trouble: the result is then the
// placeholder with status 2 and an error report that says how diff ended. A
// file that cannot be opened or read, or is no longer an ordinary file, gives
// the placeholder with status 2 and the one line "<name>: <reason>".
std::unique_ptr<DiffInfo> build_diff_info(const char* command, const char* args,
                                          const char* left, const char* right,
                                          const RefreshFn& refresh = {}, const RefreshFn& waiting = {},
                                          const BuildOptions& options = {});

// The one-blank-line comparison shown when there is nothing real to show.
std::unique_ptr<DiffInfo> placeholder_diff_info();
