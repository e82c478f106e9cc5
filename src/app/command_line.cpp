// The command line.
#include "command_line.h"

#include "fatal.h"
#include "app_shell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The program's own options. They are taken only by their whole names (see
// option_table), and only before "--".
const XrmOptionDescRec own_options[] = {
    {xt_text("-quit"), xt_text("quitIfSame"), XrmoptionNoArg, xt_text("true")},
    {xt_text("-args"), xt_text("diffArgs"), XrmoptionSepArg, nullptr},
    {xt_text("-file"), xt_text("filename"), XrmoptionSepArg, nullptr},
    {xt_text("-debug"), xt_text("debug"), XrmoptionNoArg, xt_text("true")},
    {xt_text("-empty"), xt_text("allowEmpty"), XrmoptionNoArg, xt_text("true")},
    {xt_text("-out"), xt_text("outputFile"), XrmoptionSepArg, nullptr},
    {xt_text("-u8"), xt_text("utf8"), XrmoptionNoArg, xt_text("true")},
    {xt_text("-fa"), xt_text("faceName"), XrmoptionSepArg, nullptr},
    {xt_text("-fs"), xt_text("faceSize"), XrmoptionSepArg, nullptr},
};

const char* const end_of_options = "--";

}  // namespace

// The table the toolkit parses the command line with. XrmParseCommand takes
// a unique abbreviation of any entry for the entry, so a file named "-q"
// would be -quit and "-e" -empty. Every shortened form of an own option is
// therefore an entry of its own that is no option (skipping no argument
// after it): the word stays in the arguments, a file name. None of these
// forms is the name of a toolkit option, which would lose to it; the
// toolkit's options keep the toolkit's rule. "--" leaves itself and every
// word after it in the arguments, unparsed.
const std::vector<XrmOptionDescRec>& option_table() {
    static std::vector<std::string> shortened;
    static std::vector<XrmOptionDescRec> table;
    if (!table.empty()) return table;
    auto is_own_option = [](const std::string& word) {
        for (const XrmOptionDescRec& option : own_options)
            if (word == option.option) return true;
        return false;
    };
    for (const XrmOptionDescRec& option : own_options) {
        const std::string name = option.option;
        for (size_t length = 2; length < name.size(); ++length) {
            std::string prefix = name.substr(0, length);
            if (!is_own_option(prefix) &&
                std::find(shortened.begin(), shortened.end(), prefix) == shortened.end())
                shortened.push_back(prefix);
        }
    }
    table.assign(std::begin(own_options), std::end(own_options));
    for (const std::string& prefix : shortened)
        table.push_back({const_cast<char*>(prefix.c_str()), nullptr, XrmoptionSkipNArgs, nullptr});
    table.push_back({xt_text(end_of_options), nullptr, XrmoptionSkipLine, nullptr});
    return table;
}

bool is_standard_input(const FileArgument& argument) {
    return !argument.after_end_of_options && std::strcmp(argument.word, "-") == 0;
}

std::vector<FileArgument> file_arguments(int argc, char** argv) {
    std::vector<FileArgument> files;
    bool after_end = false;
    for (int i = 1; i < argc; ++i) {
        if (!after_end && std::strcmp(argv[i], end_of_options) == 0) {
            after_end = true;
            continue;
        }
        files.push_back({argv[i], after_end});
    }
    return files;
}

void exit_with_usage() {
    std::fprintf(stderr,
                 "Usage: %s [-toolkitoption ...] [-quit] [-file name] [-args diffargs] "
                 "[-debug] [-empty] [-out file] [-u8] [-fa name] [-fs size] [--] "
                 "[file1 file2]\n"
                 "Parlox's options count only spelt out in full, the toolkit's also by a "
                 "unique abbreviation.\n"
                 "A file - is standard input; after -- every word is a file name, - too.\n",
                 progname.c_str());
    std::exit(2);
}
