// Classifying the lines of diff's normal output: a change command (its kind
// and line numbers), a line of text diff quotes, or anything else.
#include "diff_output.h"

#include "byte_scan.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the text the way sscanf's "%d" and literal characters do.
struct Scanner {
    const char* p;
    const char* end;

    bool number(int& out) {
        while (p < end && is_c_space(*p)) ++p;
        const char* q = p;
        bool negative = false;
        if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
        if (q == end || !is_digit(*q)) return false;
        long long value = 0;
        for (; q < end && is_digit(*q); ++q) {
            // Saturates: no file has that many lines, so the command is
            // rejected later as running past the end.
            if (value <= INT_MAX) value = value * 10 + (*q - '0');
        }
        if (negative) value = -value;
        out = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
        p = q;
        return true;
    }

    bool literal(char c) {
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
};

struct CommandPattern {
    const char* form;       // '#' stands for a number, other characters for themselves
    DiffLineKind kind;
    int take[4];            // which number fills left first, left last, right first, right last
};

const CommandPattern command_patterns[] = {
    {"#,#c#,#", CHANGE, {0, 1, 2, 3}},
    {"#,#c#", CHANGE, {0, 1, 2, 2}},
    {"#c#,#", CHANGE, {0, 0, 1, 2}},
    {"#c#", CHANGE, {0, 0, 1, 1}},
    {"#,#d#", DELETE, {0, 1, 2, 2}},
    {"#d#", DELETE, {0, 0, 1, 1}},
    {"#a#,#", ADD, {0, 0, 1, 2}},
    {"#a#", ADD, {0, 0, 1, 1}},
};

bool match_pattern(const CommandPattern& pattern, const char* begin, const char* end, int numbers[4]) {
    Scanner scan{begin, end};
    int count = 0;
    for (const char* f = pattern.form; *f; ++f) {
        if (*f == '#') {
            if (!scan.number(numbers[count])) return false;
            ++count;
        } else if (!scan.literal(*f)) {
            return false;
        }
    }
    return true;
}

} // namespace

DiffLineKind parse_diff_line(std::string_view line, int& left_first, int& left_last,
                             int& right_first, int& right_last) {
    // The line is read as a C string would be: it ends at a NUL byte.
    const char* begin = line.data();
    const char* end = begin + line.size();
    if (const void* nul = std::memchr(begin, '\0', line.size())) end = static_cast<const char*>(nul);
    if (begin == end) return OTHER;
    if (*begin == '<' || *begin == '>' || *begin == '-') return IGNORED;
    for (const CommandPattern& pattern : command_patterns) {
        int numbers[4] = {0, 0, 0, 0};
        if (match_pattern(pattern, begin, end, numbers)) {
            left_first = numbers[pattern.take[0]];
            left_last = numbers[pattern.take[1]];
            right_first = numbers[pattern.take[2]];
            right_last = numbers[pattern.take[3]];
            return pattern.kind;
        }
    }
    return OTHER;
}
