// Which lines diff calls equal under its white-space and case options: the
// engine's judgement against the real diff's, on the rules' odd corners and
// on many random pairs of lines.
#include "diff_args.h"
#include "line_folding.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

using support::run_real_diff;
using support::TempDir;
using support::write_file;

namespace {

// A line with its control characters spelt out, for failure messages.
std::string visible(std::string_view line) {
    std::string out;
    for (unsigned char c : line) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\v': out += "\\v"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c >= 0x80) out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
            else out += static_cast<char>(c);
        }
    }
    return out;
}

// The options as letters in a fixed order (r for --strip-trailing-cr), and
// the tab size where it is not 8.
std::string letters(const LineFolding& f) {
    std::string out;
    if (f.ignore_case) out += 'i';
    if (f.ignore_tab_expansion) out += 'E';
    if (f.ignore_trailing_space) out += 'Z';
    if (f.ignore_space_change) out += 'b';
    if (f.ignore_all_space) out += 'w';
    if (f.strip_trailing_cr) out += 'r';
    if (f.tab_size != 8) out += " tabsize " + std::to_string(f.tab_size);
    return out;
}

TEST(LineFolding, WhatTheDiffArgumentsSelect) {
    struct ArgsCase {
        const char* args;
        const char* folding;
    } cases[] = {
        {"", ""},
        {"-B", ""},
        {"-I ^#", ""},
        {"-b", "b"},
        {"-w", "w"},
        {"-i", "i"},
        {"-E", "E"},
        {"-Z", "Z"},
        {"-a  -Bw", "w"},
        {"-iB", "i"},
        {"-ib -EZ", "iEZb"},
        {"--ignore-case", "i"},
        {"--ignore-space", "b"},                // an abbreviation
        {"--ignore-all", "w"},
        {"--ignore-tab-expansion --ignore-trailing-space", "EZ"},
        {"--strip-trailing-cr", "r"},
        {"--strip", "r"},
        {"--ignore-blank-lines", ""},
        {"--ignore-matching-lines=-i", ""},
        {"--ignore-matching-lines -i", ""},     // the value of the option
        {"-I -b", ""},
        {"-Ib", ""},                            // -I with the expression "b"
        {"-x -i -E", "E"},                      // -x with the pattern "-i"
        {"-U3 -b", "b"},
        {"-- -b", ""},                          // a file name after the options' end
        {"-I\t^#\t-w", "w"},
        {"-E --tabsize=4", "E tabsize 4"},
        {"--tabsize 3 -E", "E tabsize 3"},
        {"--tabs=2", " tabsize 2"},
        {"--tabsize=4 --tabsize=12", " tabsize 12"},
        {"--tabsize=x", ""},                    // diff refuses it
    };
    for (const ArgsCase& c : cases)
        EXPECT_EQ(letters(diff_args_line_folding(c.args)), c.folding) << '"' << c.args << '"';
}

// Writes one line to a file, with or without its newline.
void write_line(const std::string& path, std::string_view text, bool complete) {
    write_file(path, std::string(text) + (complete ? "\n" : ""));
}

// The corners of diff's rules, each with diff's own answer (checked here
// too, so that a diff that judges otherwise shows at once).
TEST(LineFolding, CornersOfDiffsRules) {
    struct Corner {
        const char* args;
        std::string left;
        bool left_complete;
        std::string right;
        bool right_complete;
        bool equal;
    } corners[] = {
        {"-i", "#a b", true, "#ab", true, false},           // case only, not white space
        {"-i", "AbC", true, "aBc", true, true},
        {"-b", "#A", true, "#a ", true, false},             // white space only, not case
        {"-b", "a  b \t", true, "a\tb", true, true},        // runs are one space, none at the end
        {"-b", " a", true, "a", true, false},               // ... but a run at the start is one
        {"-b", "ab", true, "a b", true, false},
        {"-w", " a\tb\v", true, "ab", true, true},
        {"-Z", "a \t", true, "a", true, true},
        {"-Z", "a b", true, "a  b", true, false},
        {"-E", "a \tb", true, "a\tb", true, true},           // both end in column 8
        {"-E", "\tx", true, "    x", true, false},
        {"-E --tabsize=4", "\tx", true, "    x", true, true},
        {"-E", "a\t", true, "a", true, false},
        // With -Z, a space against a tab inside a line is a difference,
        // whatever the columns.
        {"-E -Z", "a \tb", true, "a\tb", true, false},
        {"-E -Z", "a\t ", true, "a", true, true},
        {"-b -E", "a \tb", true, "a b", true, true},         // -b outranks -E
        {"-i -w", "A B", true, "ab", true, true},
        {"--strip-trailing-cr", "a\r", true, "a", true, true},
        {"--strip-trailing-cr", "a\r\r", true, "a", true, false},
        {"--strip-trailing-cr", "a", true, "a\r", false, false},    // no newline, no stripping
        {"--strip-trailing-cr", "", true, "   ", true, false},
        // A last line without its newline is a line of its own kind,
        // unless trailing white space is overlooked.
        {"-i", "A", true, "a", false, false},
        {"-i", "A", false, "a", false, true},
        {"-E", "\t", false, "        ", true, false},
        {"-b", "a ", true, "a", false, true},
        {"-Z", "a", false, "a", true, true},
        {"-b --strip-trailing-cr", "a\r", false, "a", false, true},
    };
    TempDir dir;
    const std::string left = dir.file("left"), right = dir.file("right");
    for (const Corner& c : corners) {
        SCOPED_TRACE(std::string(c.args) + " \"" + visible(c.left) + (c.left_complete ? "\\n" : "") + "\" \"" +
                     visible(c.right) + (c.right_complete ? "\\n" : "") + "\"");
        write_line(left, c.left, c.left_complete);
        write_line(right, c.right, c.right_complete);
        EXPECT_EQ(run_real_diff(std::string("-q ") + c.args, left, right).status, c.equal ? 0 : 1) << "diff";
        const LineEquality equality(diff_args_line_folding(c.args));
        EXPECT_EQ(equality.same(DiffLine{c.left, c.left_complete}, DiffLine{c.right, c.right_complete}), c.equal);
    }
}

// Random lines of white space, letters in both cases, carriage returns and
// bytes above 127; half of the right ones are made from their left partner
// by a few edits.
std::string random_text(std::mt19937& random) {
    static const char* const pieces[] = {" ", " ", "\t", "\t", "a", "A", "b", "b", "\r", "\v", "\f", "\xc0", "\xe0"};
    std::string text;
    for (unsigned n = random() % 7; n > 0; --n) text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    return text;
}

// Edits of one or two bytes, or white space spelt another way (tabs for
// spaces, runs of other lengths).
std::string edited(std::mt19937& random, std::string text) {
    static const char* const spaces[] = {" ", "\t", "  ", " \t", "\t ", "    ", "        "};
    for (unsigned edits = 1 + random() % 2; edits > 0; --edits) {
        const size_t at = random() % (text.size() + 1);
        const std::string piece = random() % 2 ? spaces[random() % (sizeof spaces / sizeof spaces[0])]
                                               : random_text(random).substr(0, 1 + random() % 2);
        switch (random() % 3) {
        case 0: text.insert(at, piece); break;
        case 1: if (at < text.size()) text.erase(at, 1); break;
        default: if (at < text.size()) text.replace(at, 1, piece);
        }
    }
    return text;
}

// Diff compares many pairs in one run: each pair sits between two lines of
// its own that no other line equals, so that the longest common subsequence
// (--minimal finds one) keeps every pair in its place, and a change within a
// pair's place says diff calls its two lines different.
TEST(LineFolding, RandomPairsJudgedAsDiffJudgesThem) {
    const char* const option_sets[] = {
        "-i", "-b", "-w", "-E", "-Z", "--strip-trailing-cr", "-E -Z", "-i -b", "-i -E --tabsize=3",
        "-b -E -Z", "-w -i --strip-trailing-cr", "-i -E -Z --strip-trailing-cr", "-b --strip-trailing-cr",
    };
    constexpr int pairs = 1000;
    TempDir dir;
    const std::string left_path = dir.file("left"), right_path = dir.file("right");
    for (const char* args : option_sets) {
        SCOPED_TRACE(args);
        std::mt19937 random(static_cast<unsigned>(&args - option_sets) + 1);
        std::vector<std::string> left(pairs), right(pairs);
        std::string left_file, right_file;
        for (int k = 0; k < pairs; ++k) {
            left[static_cast<size_t>(k)] = random_text(random);
            right[static_cast<size_t>(k)] = random() % 2 ? edited(random, left[static_cast<size_t>(k)]) : random_text(random);
            const std::string anchors = "@" + std::to_string(k) + "\n@" + std::to_string(k) + "@\n";
            left_file += anchors + left[static_cast<size_t>(k)] + "\n";
            right_file += anchors + right[static_cast<size_t>(k)] + "\n";
        }
        write_file(left_path, left_file);
        write_file(right_path, right_file);
        const support::DiffRun run = run_real_diff(std::string("-a --minimal ") + args, left_path, right_path);
        ASSERT_TRUE(run.status == 0 || run.status == 1) << "status " << run.status;

        // Line 3k+3 of each file is the pair's; every command must lie on them.
        std::set<int> differ;
        for (const std::string& line : support::split_lines(run.output)) {
            if (line.empty() || std::strchr("<>-\\", line[0])) continue;
            const size_t at = line.find_first_of("acd");
            ASSERT_NE(at, std::string::npos) << "diff printed " << line;
            ASSERT_EQ(line[at], 'c') << "a pair's line moved out of its place: " << line;
            const std::string left_range = line.substr(0, at), right_range = line.substr(at + 1);
            ASSERT_EQ(left_range, right_range) << "a pair's line moved out of its place: " << line;
            const int number = std::atoi(left_range.c_str());
            ASSERT_TRUE(std::to_string(number) == left_range && number % 3 == 0)
                << "a change beyond one pair's line: " << line;
            differ.insert(number / 3 - 1);
        }
        const LineEquality equality(diff_args_line_folding(args));
        int mismatches = 0;
        for (int k = 0; k < pairs && mismatches < 10; ++k) {
            const std::string& a = left[static_cast<size_t>(k)];
            const std::string& b = right[static_cast<size_t>(k)];
            const bool diff_equal = differ.count(k) == 0;
            if (equality.same(DiffLine{a, true}, DiffLine{b, true}) != diff_equal) {
                ++mismatches;
                ADD_FAILURE() << "\"" << visible(a) << "\" against \"" << visible(b) << "\": diff calls them "
                              << (diff_equal ? "equal" : "different");
            }
        }
    }
}

} // namespace
