// Unchanged stretches whose two sides are not the same lines: diff passes
// over some differences (-B, -I), and the builder must still show every line
// of both files once, in order, so that choosing one side everywhere gives
// that file back.
#include "build.h"
#include "support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using support::check_invariants;
using support::DiffPtr;
using support::merged_text;
using support::SameLines;
using support::shape;
using support::split_lines;
using support::TempDir;
using support::with_final_newline;
using support::write_file;

namespace {

// A file's bytes with the control characters spelt out, for failure messages.
std::string visible(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Whether diff, told only `folding` (options that overlook white space or
// case), calls two texts equal line for line. What it printed goes to
// `report`.
bool equal_under(const std::string& folding, const std::string& a, const std::string& b, const TempDir& dir,
                 std::string& report) {
    const std::string a_path = dir.file("text-a"), b_path = dir.file("text-b");
    write_file(a_path, a);
    write_file(b_path, b);
    const support::DiffRun run = support::run_real_diff(folding, a_path, b_path);
    report = "diff " + folding + " exits with " + std::to_string(run.status) + ":\n" + visible(run.output);
    return run.status == 0;
}

// Both merges against both files: byte for byte, or, where diff was told to
// overlook white space or case (`folding` holds those options alone) and a
// SAME line shows one file's version, line for line as diff judges lines
// under exactly those options.
void check_merges(const DiffInfo& info, const std::string& left, const std::string& right, const std::string& folding,
                  const TempDir& dir) {
    for (Side side : {LEFT, RIGHT}) {
        SCOPED_TRACE(side == LEFT ? "all-left merge" : "all-right merge");
        const std::string file = with_final_newline(side == LEFT ? left : right);
        const std::string merged = merged_text(info, side);
        std::string report;
        if (folding.empty()) EXPECT_EQ(visible(merged), visible(file));
        else EXPECT_TRUE(equal_under(folding, merged, file, dir, report)) << report;
    }
}

// The merges of many builds under one set of folding options, checked with
// one run of diff a side (each run costs far more than a build): every
// build's lines follow a line of their own that no other line equals, so the
// whole is equal only where each build's part is. Where it is not, the builds
// are checked one by one to name the one at fault.
class FoldedMerges {
public:
    explicit FoldedMerges(std::string folding) : folding_(std::move(folding)) {}

    void add(const DiffInfo& info, const std::string& left, const std::string& right, std::string name) {
        Build& b = builds_.emplace_back();
        b.name = std::move(name);
        for (Side side : {LEFT, RIGHT}) {
            b.merged[side] = merged_text(info, side);
            b.file[side] = with_final_newline(side == LEFT ? left : right);
        }
    }

    void check(const TempDir& dir) const {
        for (Side side : {LEFT, RIGHT}) {
            SCOPED_TRACE(side == LEFT ? "all-left merges" : "all-right merges");
            std::string merged, file, report;
            for (size_t k = 0; k < builds_.size(); ++k) {
                const std::string separator = "@@ build " + std::to_string(k) + " @@\n";
                merged += separator + builds_[k].merged[side];
                file += separator + builds_[k].file[side];
            }
            if (equal_under(folding_, merged, file, dir, report)) continue;
            ADD_FAILURE() << "the builds' merges together: " << report;
            for (const Build& b : builds_)
                EXPECT_TRUE(equal_under(folding_, b.merged[side], b.file[side], dir, report)) << b.name << ": " << report;
        }
    }

private:
    struct Build {
        std::string name;
        std::string merged[2], file[2];
    };
    std::string folding_;
    std::vector<Build> builds_;
};

// How a line shown once as SAME must match each file's line.
SameLines same_lines(const std::string& folding) { return folding.empty() ? SameLines::exact : SameLines::loose; }

struct AlignCase {
    const char* name;
    std::string left;
    std::string right;
    const char* args;
    const char* shape;
    int status;         // 0 when diff passed over every difference
    const char* folding;    // the options in `args` that overlook white space or case
};

std::string numbered(const char* prefix, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(prefix) + std::to_string(i) + "\n";
    return text;
}

const AlignCase align_cases[] = {
    // The right file's only line was lost: the merge held "#c".
    {"-I line only on the left, trailing", "#c\na\n", "a\n", "-I ^#", "D1:0 S1:1", 0, ""},
    // "c", in both files, was lost from the all-right merge.
    {"-B blank line before a change", "a\n\nb\nc\nd\n", "a\nb\nc\nX\n", "-B", "S1:1 D1:0 S2:2 C1:1", 1, ""},
    {"-I stretches of equal length, other content", "#a\nx\n#b\ny\nw\n", "#c\nx\n#d\ny\nW\n", "-I ^#",
     "C1:1 S1:1 C1:1 S1:1 C1:1", 1, ""},
    {"-B blank lines on each side", "a\n\nb\nc\n", "a\nb\n\nc\n", "-B", "S1:1 D1:0 S1:1 A0:1 S1:1", 0, ""},
    {"-I differences after the last change", "x\na\n#p\nb\n", "y\na\n#q\nb\n", "-I ^#", "C1:1 S1:1 C1:1 S1:1", 1,
     ""},
    // Paired by position, q r s would face blank, q, r.
    {"-B alignment by common lines", "p\n\nq\nr\ns\nZ\n", "p\nq\nr\n\ns\nY\n", "-B", "S1:1 D1:0 S2:2 A0:1 S1:1 C1:1", 1,
     ""},
    // Lines that differ only in case are not the same lines when diff was
    // not told to overlook case.
    {"-I lines differing in case only", "#A\nx\ny\n", "#a\nx\nz\n", "-I ^#", "C1:1 S1:1 C1:1", 1, ""},
    // ... and are one SAME line, with the left text, when it was.
    {"-i lines differing in case only", "#A\nx\ny\n", "#a\nx\nz\n", "-i", "S2:2 C1:1", 1, "-i"},
    // Sides of different length are aligned by lines equal byte for byte,
    // even where diff overlooks white space.
    {"-b -B stretches of different length", "x\na  b\n\nc\nz\n", "y\na b\nc\nZ\n", "-b -B", "C1:1 C2:1 S1:1 C1:1", 1,
     ""},
    // Folding options with -B or -I: diff compared none of the lines it
    // passed over, so they are one line only where diff calls them equal
    // under exactly the options given. (Under the test of no white space and
    // no case, one file's text went missing from both panes.)
    {"-i -I lines differing in white space", "#a b\nk\n1\n", "#ab\nk\n2\n", "-i -I ^#", "C1:1 S1:1 C1:1", 1,
     ""},
    {"-b -I lines differing in case", "#A\n", "#a \n", "-b -I #", "C1:1", 0, ""},
    {"-i -B blank line and tab swap places", "\n\t\n", "\t\n\n", "-i -B", "D1:0 S1:1 A0:1", 0, ""},
    {"--strip-trailing-cr -B blank line moves past spaces", "x\r\n\r\n   \r\ny\r\n", "x\r\n   \r\n\r\ny\r\n",
     "--strip-trailing-cr -B", "S1:1 D1:0 S1:1 A0:1 S1:1", 0, ""},
    {"last line without newline in a stretch", "#a\nb", "b", "-I ^#", "D1:0 S1:1", 0, ""},
    // Too far apart to search for the best alignment: one difference
    // between the common ends, which still keeps every line.
    {"-I stretch past the search's bound", "#s\n" + numbered("#l", 1100) + "#m\n" + numbered("#L", 1100) + "k\nx\n",
     "#s\n" + numbered("#r", 1100) + "#m\n" + numbered("#R", 1100) + "k\nX\n", "-I ^#", "S1:1 C2201:2201 S1:1 C1:1", 1,
     ""},
    // A long stretch with one extra blank line: the common ends are found
    // without a search.
    {"-B one blank line in a long stretch", numbered("n", 20000) + "\n" + numbered("m", 20000) + "end\n",
     numbered("n", 20000) + numbered("m", 20000) + "END\n", "-B", "S20000:20000 D1:0 S20000:20000 C1:1", 1,
     ""},
};

TEST(AlignUnchangedStretches, EveryLineOnceAndBothMergesExact) {
    TempDir dir;
    std::string left = dir.file("left"), right = dir.file("right");
    for (const AlignCase& c : align_cases) {
        SCOPED_TRACE(c.name);
        write_file(left, c.left);
        write_file(right, c.right);
        DiffPtr d(build_diff_info("diff", c.args, left.c_str(), right.c_str()));
        EXPECT_EQ(d->status, c.status);
        EXPECT_EQ(shape(*d), c.shape);
        check_invariants(*d, split_lines(c.left), split_lines(c.right), same_lines(c.folding));
        check_merges(*d, c.left, c.right, c.folding, dir);
    }
}

// Random pairs of small files, built from a few lines that the options treat
// specially (blank ones, ones that -I ^# matches, ones that differ only in
// white space, tabs, carriage returns or case), with random edits between
// them.
std::string random_line(std::mt19937& random) {
    static const char* const alphabet[] = {"a",   "b",    "c",    "A",  "a b", "ab",   "a  b",  "a\tb",
                                           "a       b",   "",     "",   " ",   "\t",   " \t",   "\r",
                                           "a\r", "#x",   "#X",   "# x", "#x ", "#x\r", "#y"};
    return alphabet[random() % (sizeof alphabet / sizeof alphabet[0])];
}

// Appends one random pair of short stretches to the two files' lines: a few
// lines, and on the right the same lines after a few random edits.
void add_random_pair(std::mt19937& random, std::vector<std::string>& left, std::vector<std::string>& right) {
    std::vector<std::string> lines(1 + random() % 10);
    for (std::string& line : lines) line = random_line(random);
    left.insert(left.end(), lines.begin(), lines.end());
    for (unsigned edits = random() % 5; edits > 0; --edits) {
        size_t at = random() % (lines.size() + 1);
        switch (random() % 3) {
        case 0:
            lines.insert(lines.begin() + static_cast<long>(at), random_line(random));
            break;
        case 1:
            if (at < lines.size() && lines.size() > 1) lines.erase(lines.begin() + static_cast<long>(at));
            break;
        default:
            if (at < lines.size()) lines[at] = random_line(random);
        }
    }
    right.insert(right.end(), lines.begin(), lines.end());
}

std::string random_file(std::mt19937& random, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // Sometimes no line feed after the last line (but an empty last line
    // needs its line feed to be a line at all).
    if (!lines.back().empty() && random() % 5 == 0) text.pop_back();
    return text;
}

TEST(AlignUnchangedStretches, RandomPairsRoundTripUnderEveryOption) {
    // `folding`: the options of `args` that overlook white space or case,
    // under which each merge must equal its file. `single_pairs`: builds of
    // one pair each, which cover the files' ends; the sets that add folding
    // options to -B or -I share those ends with the sets above them, so they
    // take fewer, to keep the test's time down.
    struct OptionSet {
        const char* args;
        const char* folding;
        unsigned single_pairs;
    } option_sets[] = {
        {"", "", 8},
        {"-B", "", 8},
        {"-I ^#", "", 8},
        {"-B -I ^#", "", 8},
        {"-b", "-b", 8},
        {"-w", "-w", 8},
        {"-i", "-i", 8},
        {"-b -B", "-b", 8},
        {"-i -I ^#", "-i", 4},
        {"-b -I ^#", "-b", 4},
        {"-i -B", "-i", 4},
        {"-w -B -I ^#", "-w", 4},
        {"-E -B", "-E", 4},
        {"-Z -I ^#", "-Z", 4},
        {"-E -Z -B -I ^#", "-E -Z", 4},
        {"--strip-trailing-cr -B", "--strip-trailing-cr", 4},
    };
    // Each build runs diff, which costs far more than the check, so most
    // builds compare many random pairs at once, one after another, with a
    // line both files share between them. Per option set: the single pairs
    // and 2 builds of 80 pairs.
    TempDir dir;
    std::string left_path = dir.file("left"), right_path = dir.file("right");
    for (const OptionSet& options : option_sets) {
        FoldedMerges folded_merges(options.folding);
        for (unsigned build = 0; build < options.single_pairs + 2; ++build) {
            const unsigned seed = build + 100 * static_cast<unsigned>(&options - option_sets);
            std::mt19937 random(seed);
            std::vector<std::string> left_lines, right_lines;
            const int pairs = build < options.single_pairs ? 1 : 80;
            for (int pair = 0; pair < pairs; ++pair) {
                if (pair > 0) {
                    left_lines.push_back("=" + std::to_string(pair));
                    right_lines.push_back("=" + std::to_string(pair));
                }
                add_random_pair(random, left_lines, right_lines);
            }
            const std::string left = random_file(random, left_lines);
            const std::string right = random_file(random, right_lines);
            write_file(left_path, left);
            write_file(right_path, right);
            // The seed rebuilds the pair; short files are shown as well.
            const std::string name = "seed " + std::to_string(seed) + ", diff " + options.args +
                                     (pairs == 1 ? ", left \"" + visible(left) + "\", right \"" + visible(right) + "\"" : "");
            SCOPED_TRACE(name);
            DiffPtr d(build_diff_info("diff", options.args, left_path.c_str(), right_path.c_str()));
            EXPECT_TRUE(d->status == 0 || d->status == 1) << "status " << d->status;
            check_invariants(*d, split_lines(left), split_lines(right), same_lines(options.folding));
            if (*options.folding) folded_merges.add(*d, left, right, name);
            else check_merges(*d, left, right, options.folding, dir);
            if (testing::Test::HasFailure()) return;
        }
        folded_merges.check(dir);
        if (testing::Test::HasFailure()) return;
    }
}

} // namespace
