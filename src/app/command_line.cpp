// The command line.
#include "command_line.h"

#include "fatal.h"
#include "app_shell.h"
#include "patchlevel.h"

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
    {xt_text("-ask"), xt_text("askForFiles"), XrmoptionNoArg, xt_text("true")},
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

namespace {

// The usage line, as wrong arguments print it on standard error.
const char* const usage_text =
    "Usage: %s [-toolkitoption ...] [-quit] [-file name] [-args diffargs] "
    "[-debug] [-empty] [-out file] [-u8] [-fa name] [-fs size] [-ask] [--] "
    "[file1 file2 | local base remote]\n"
    "Parlox's options count only spelt out in full, the toolkit's also by a "
    "unique abbreviation.\n"
    "A file - is standard input; after -- every word is a file name, - too.\n";

// What -help adds: every option with what it does.
const char* const options_text =
    "Shows two text files side by side, as diff compares them, and merges them;\n"
    "three files are two versions and their common base, merged three ways.\n"
    "Two folders open a folder comparison that lists every file of both.\n"
    "  -quit            exit at once, status 0, when the files are the same\n"
    "  -file name       the name shown for standard input (a file -)\n"
    "  -args diffargs   extra arguments for diff, split at blanks and tabs\n"
    "  -debug           X and toolkit errors end the program with a report\n"
    "  -empty           accept an empty file or /dev/null as an empty side\n"
    "  -out file        save the merged file there (exit 0 saved, 1 not, 2 trouble)\n"
    "  -u8              the files are UTF-8 text, shown as characters (by default\n"
    "                   so in a locale whose character set is UTF-8)\n"
    "  -fa name         draw the panes in this scalable face (a fontconfig name)\n"
    "  -fs size         the face's size in points\n"
    "  -ask             with fewer than two files, open the window and ask for the\n"
    "                   missing ones in the open dialog (one file goes on the left)\n"
    "  -help, -h, --help      print this text and exit\n"
    "  -version, --version    print the version and exit\n"
    "  -toolkitoption   any X Toolkit option: -display, -geometry, -fn, -bg, -fg,\n"
    "                   -title, -name, -iconic, -xrm resource ...\n";

// The options whose next word is their value, not an option: the program's
// own and the X Toolkit's standard ones.
bool takes_value(const char* word) {
    for (const XrmOptionDescRec& option : own_options)
        if (option.argKind == XrmoptionSepArg && std::strcmp(word, option.option) == 0) return true;
    static const char* const toolkit[] = {
        "-bd", "-bordercolor", "-bg", "-background", "-bw", "-borderwidth", "-display",
        "-fg", "-foreground", "-fn", "-font", "-geometry", "-name", "-selectionTimeout",
        "-title", "-xnllanguage", "-xrm", "-xtsessionID"};
    for (const char* name : toolkit)
        if (std::strcmp(word, name) == 0) return true;
    return false;
}

}  // namespace

void exit_with_usage() {
    std::fprintf(stderr, usage_text, progname.c_str());
    std::exit(2);
}

InformationRequest information_request(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, end_of_options) == 0) break;
        if (std::strcmp(word, "-help") == 0 || std::strcmp(word, "--help") == 0 ||
            std::strcmp(word, "-h") == 0)
            return InformationRequest::help;
        if (std::strcmp(word, "-version") == 0 || std::strcmp(word, "--version") == 0)
            return InformationRequest::version;
        if (takes_value(word)) ++i;
    }
    return InformationRequest::none;
}

void exit_with_information(InformationRequest request) {
    if (request == InformationRequest::version) {
        std::printf("parlox %s PL%s\n", PARLOX_VERSION, PARLOX_PATCHLEVEL);
    } else {
        std::printf(usage_text, progname.c_str());
        std::fputs(options_text, stdout);
    }
    // Output that could not be written (a closed pipe, a full disk) is trouble.
    std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2);
}
