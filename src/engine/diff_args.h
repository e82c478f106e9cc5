// The diff argument string: its words, the argument vector handed to diff,
// and what its options tell about how diff compares lines.
#pragma once

#include "line_folding.h"

#include <string>
#include <string_view>
#include <vector>

// The words of a diff argument string: split at blanks and tabs, no quoting.
std::vector<std::string> split_diff_args(std::string_view args);

// The argument vector handed to diff: command, argument words, left, right.
// A file name that begins with "-" is passed as "./" followed by the name, so
// that diff never takes it for an option.
std::vector<std::string> diff_argv(const char* command, const char* args,
                                   const char* left, const char* right);

// How the diff arguments make diff compare lines: the options that overlook
// white space or case (-b, -w, -i, -E, -Z, --strip-trailing-cr, in short or
// long form) and the tab size -E counts with. The values of options that
// take one are passed over, so "-I -b" holds no -b.
LineFolding diff_args_line_folding(const char* args);
