// The command line: the program's own options as the toolkit parses them,
// the file arguments the toolkit leaves, and the usage text.
#pragma once

#include "xheaders.h"

#include <vector>

// The table the toolkit parses the command line with: the program's own
// options, taken only by their whole names and only before "--".
const std::vector<XrmOptionDescRec>& option_table();

// A file argument as the command line gave it. After "--" every word is a
// file name: "-" there is the file of that name, not standard input.
struct FileArgument {
    const char* word;
    bool after_end_of_options;
};

// True when the argument stands for standard input.
bool is_standard_input(const FileArgument& argument);

// The words the toolkit left in `argv`: before the first "--" (which the
// toolkit leaves where it was) and after it.
std::vector<FileArgument> file_arguments(int argc, char** argv);

// Prints the usage text to standard error and ends the program, status 2.
[[noreturn]] void exit_with_usage();

// What the command line asks for instead of a comparison: the usage (-help,
// --help, -h) or the version (-version, --version), given anywhere before
// "--" but as no option's value. Read before the toolkit opens the display,
// so that it works without one.
enum class InformationRequest { none, help, version };
InformationRequest information_request(int argc, char** argv);
// Prints what was asked for on standard output and ends the program, status 0.
[[noreturn]] void exit_with_information(InformationRequest request);
