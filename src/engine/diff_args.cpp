// The diff argument string: its words, the argument vector handed to diff,
// and what its options tell about how diff compares lines.
#include "diff_args.h"

#include <cstring>

namespace {

std::string dash_safe(const char* name) {
    std::string s = name ? name : "";
    if (!s.empty() && s[0] == '-') s.insert(0, "./");
    return s;
}

const char* const folding_names[] = {
    "ignore-case", "ignore-space-change", "ignore-all-space",
    "ignore-tab-expansion", "ignore-trailing-space", "strip-trailing-cr",
};
const char* const names_with_value[] = {
    "ignore-matching-lines", "show-function-line", "label", "width", "tabsize",
    "exclude", "exclude-from", "starting-file", "from-file", "to-file",
    "horizon-lines", "ifdef", "line-format", "old-line-format", "new-line-format",
    "unchanged-line-format", "old-group-format", "new-group-format",
    "changed-group-format", "unchanged-group-format", "palette",
};

// Whether `name` names one of `full_names`: getopt takes any unambiguous
// abbreviation of a long name.
template <size_t N>
bool abbreviates_any(std::string_view name, const char* const (&full_names)[N]) {
    for (const char* full : full_names)
        if (!name.empty() && std::string_view(full).substr(0, name.size()) == name) return true;
    return false;
}

// A long option, "--name" or "--name=value". `value_follows`: its value is
// the next word.
bool long_option_folds(std::string_view word, bool& value_follows) {
    const size_t equals = word.find('=');
    std::string_view name = word.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
    if (abbreviates_any(name, folding_names)) return true;
    value_follows = equals == std::string_view::npos && abbreviates_any(name, names_with_value);
    return false;
}

// A cluster of short options, "-bw" or "-I" followed by a value.
// `value_follows`: the value of its last option is the next word.
bool short_options_fold(std::string_view word, bool& value_follows) {
    for (size_t i = 1; i < word.size(); ++i) {
        char c = word[i];
        if (std::strchr("biwEZ", c)) return true;
        if (std::strchr("CDFILSUWXx", c)) {
            value_follows = i + 1 == word.size();
            return false;
        }
    }
    return false;
}

} // namespace

std::vector<std::string> split_diff_args(std::string_view args) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < args.size()) {
        while (i < args.size() && (args[i] == ' ' || args[i] == '\t')) ++i;
        size_t start = i;
        while (i < args.size() && args[i] != ' ' && args[i] != '\t') ++i;
        if (i > start) words.emplace_back(args.substr(start, i - start));
    }
    return words;
}

std::vector<std::string> diff_argv(const char* command, const char* args,
                                   const char* left, const char* right) {
    std::vector<std::string> argv;
    argv.emplace_back(command ? command : "");
    for (std::string& word : split_diff_args(args ? args : "")) argv.push_back(std::move(word));
    argv.push_back(dash_safe(left));
    argv.push_back(dash_safe(right));
    return argv;
}

bool diff_args_fold_lines(const char* args) {
    const std::vector<std::string> words = split_diff_args(args ? args : "");
    for (size_t w = 0; w < words.size(); ++w) {
        std::string_view word = words[w];
        if (word == "--") break;
        if (word.size() < 2 || word[0] != '-') continue;
        bool value_follows = false;
        if (word[1] == '-' ? long_option_folds(word, value_follows) : short_options_fold(word, value_follows))
            return true;
        if (value_follows) ++w;
    }
    return false;
}
