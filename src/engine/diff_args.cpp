// The diff argument string: its words, the argument vector handed to diff,
// and what its options tell about how diff compares lines.
#include "diff_args.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::string dash_safe(const char* name) {
    std::string s = name ? name : "";
    if (!s.empty() && s[0] == '-') s.insert(0, "./");
    return s;
}

// The options that make diff overlook white space or case, by long name and
// by letter (0 for none).
struct FoldingOption {
    const char* name;
    char letter;
    bool LineFolding::*flag;
};
const FoldingOption folding_options[] = {
    {"ignore-case", 'i', &LineFolding::ignore_case},
    {"ignore-space-change", 'b', &LineFolding::ignore_space_change},
    {"ignore-all-space", 'w', &LineFolding::ignore_all_space},
    {"ignore-tab-expansion", 'E', &LineFolding::ignore_tab_expansion},
    {"ignore-trailing-space", 'Z', &LineFolding::ignore_trailing_space},
    {"strip-trailing-cr", 0, &LineFolding::strip_trailing_cr},
};
const char* const names_with_value[] = {
    "ignore-matching-lines", "show-function-line", "label", "width", "tabsize",
    "exclude", "exclude-from", "starting-file", "from-file", "to-file",
    "horizon-lines", "ifdef", "line-format", "old-line-format", "new-line-format",
    "unchanged-line-format", "old-group-format", "new-group-format",
    "changed-group-format", "unchanged-group-format", "palette",
};

// Whether `name` names the long option `full`: getopt takes any unambiguous
// abbreviation of a long name. (An ambiguous one makes diff fail, so it
// matters not what it is taken for here.)
bool abbreviates(std::string_view name, std::string_view full) {
    return !name.empty() && full.substr(0, name.size()) == name;
}

template <size_t N>
bool abbreviates_any(std::string_view name, const char* const (&full_names)[N]) {
    for (const char* full : full_names)
        if (abbreviates(name, full)) return true;
    return false;
}

// The tab size as diff reads it: a positive decimal number (any other value
// makes diff fail).
void read_tab_size(const std::string& value, LineFolding& folding) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long size = std::strtoull(value.c_str(), &end, 10);
    if (errno == 0 && end != value.c_str() && *end == '\0' && size > 0 && size <= SIZE_MAX / 2)
        folding.tab_size = static_cast<size_t>(size);
}

// A long option, "--name" or "--name=value". `next`: the following word, or
// null. Whether the option takes that word as its value.
bool read_long_option(std::string_view word, const std::string* next, LineFolding& folding) {
    const size_t equals = word.find('=');
    const bool has_value = equals != std::string_view::npos;
    std::string_view name = word.substr(2, has_value ? equals - 2 : std::string_view::npos);
    for (const FoldingOption& option : folding_options)
        if (abbreviates(name, option.name)) folding.*option.flag = true;
    const bool value_follows = !has_value && abbreviates_any(name, names_with_value);
    if (abbreviates(name, "tabsize")) {
        if (has_value) read_tab_size(std::string(word.substr(equals + 1)), folding);
        else if (next) read_tab_size(*next, folding);
    }
    return value_follows;
}

// A cluster of short options, "-bw" or "-I" followed by a value. Whether the
// value of its last option is the next word.
bool read_short_options(std::string_view word, LineFolding& folding) {
    for (size_t i = 1; i < word.size(); ++i) {
        const char c = word[i];
        for (const FoldingOption& option : folding_options)
            if (option.letter == c) folding.*option.flag = true;
        if (std::strchr("CDFILSUWXx", c)) return i + 1 == word.size();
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

LineFolding diff_args_line_folding(const char* args) {
    const std::vector<std::string> words = split_diff_args(args ? args : "");
    LineFolding folding;
    for (size_t w = 0; w < words.size(); ++w) {
        std::string_view word = words[w];
        if (word == "--") break;
        if (word.size() < 2 || word[0] != '-') continue;
        const std::string* next = w + 1 < words.size() ? &words[w + 1] : nullptr;
        if (word[1] == '-' ? read_long_option(word, next, folding) : read_short_options(word, folding)) ++w;
    }
    return folding;
}
