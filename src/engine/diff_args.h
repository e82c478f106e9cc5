// The diff argument string: its words, the argument vector handed to diff,
// and what its options tell about how diff compares lines.
#pragma once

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

// Whether the diff arguments hold an option that makes diff call lines equal
// that differ only in white space or case (-b, -w, -i, -E, -Z,
// --strip-trailing-cr, in short or long form). The values of options that
// take one are passed over, so "-I -b" does not count.
bool diff_args_fold_lines(const char* args);
