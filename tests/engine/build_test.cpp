// Building comparisons with the real diff program.
#include "build.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using support::check_invariants;
using support::DiffPtr;
using support::shape;
using support::split_lines;
using support::TempDir;
using support::write_file;

namespace {

const std::string fixtures = FIXTURES_DIR;

TEST(BuildWorkedExamples, LinesAddedInTheMiddle) {
    // a b c d e against a b c X Y d e: diff says 3a4,5.
    std::string left = fixtures + "/add_left.txt", right = fixtures + "/add_right.txt";
    DiffPtr d(build_diff_info("diff", "", left.c_str(), right.c_str()));
    check_invariants(*d, split_lines(support::read_file(left)), split_lines(support::read_file(right)));
    EXPECT_EQ(shape(*d), "S3:3 A0:2 S2:2");
    EXPECT_EQ(d->status, 1);
    EXPECT_TRUE(d->errors.empty());
    EXPECT_EQ(d->nrows, 7);
    EXPECT_EQ(d->llines, 5);
    EXPECT_EQ(d->rlines, 7);

    const Block* same = d->first;
    EXPECT_EQ(same->firstrow, 0);
    EXPECT_EQ(same->nrows, 3);
    const Block* add = same->next;
    EXPECT_EQ(add->left.kind, BLANK);
    EXPECT_EQ(add->right.kind, INSERT);
    EXPECT_EQ(add->left.firstline, 3);
    EXPECT_EQ(add->right.firstline, 3);
    EXPECT_EQ(add->firstrow, 3);
    EXPECT_EQ(add->nrows, 2);
    EXPECT_STREQ(add->right.dtext[0], "X");
    EXPECT_STREQ(add->right.dtext[1], "Y");
    const Block* tail = add->next;
    EXPECT_EQ(tail->left.firstline, 3);
    EXPECT_EQ(tail->right.firstline, 5);
    EXPECT_EQ(tail->firstrow, 5);
    EXPECT_EQ(tail->nrows, 2);
    EXPECT_STREQ(tail->left.dtext[0], "d");
    EXPECT_EQ(tail->next, nullptr);
}

TEST(BuildWorkedExamples, TwoLinesChangedIntoOne) {
    // a b c d against a X d: diff says 2,3c2.
    std::string left = fixtures + "/change_left.txt", right = fixtures + "/change_right.txt";
    DiffPtr d(build_diff_info("diff", "", left.c_str(), right.c_str()));
    check_invariants(*d, split_lines(support::read_file(left)), split_lines(support::read_file(right)));
    EXPECT_EQ(shape(*d), "S1:1 C2:1 S1:1");
    EXPECT_EQ(d->nrows, 4);
    const Block* change = d->first->next;
    EXPECT_EQ(change->nrows, 2);
    EXPECT_EQ(change->firstrow, 1);
    EXPECT_STREQ(change->left.dtext[0], "b");
    EXPECT_STREQ(change->left.dtext[1], "c");
    EXPECT_STREQ(change->right.dtext[0], "X");
    const Block* tail = change->next;
    EXPECT_EQ(tail->left.firstline, 3);
    EXPECT_EQ(tail->right.firstline, 2);
    EXPECT_EQ(tail->firstrow, 3);
}

struct RealDiffCase {
    const char* name;
    std::string left;
    std::string right;
    const char* args;
    const char* shape;
    int status;
    size_t errors;      // lines in the error report
};

const std::string long_line(100000, 'x');

const RealDiffCase real_diff_cases[] = {
    {"identical files", "a\nb\nc\n", "a\nb\nc\n", "", "S3:3", 0, 0},
    {"first line deleted", "x\na\nb\n", "a\nb\n", "", "D1:0 S2:2", 1, 0},
    {"line added before the first", "a\n", "x\na\n", "", "A0:1 S1:1", 1, 0},
    {"first line changed", "x\na\n", "y\na\n", "", "C1:1 S1:1", 1, 0},
    {"lines added at the end", "a\nb\n", "a\nb\nc\nd\n", "", "S2:2 A0:2", 1, 0},
    {"lines deleted at the end", "a\nb\nc\n", "a\n", "", "S1:1 D2:0", 1, 0},
    {"everything different", "a\nb\n", "c\nd\ne\n", "", "C2:3", 1, 0},
    {"changes next to each other", "a\nb\nc\nd\ne\nf\n", "a\nB\nc\nd\nE\nf\ng\n", "", "S1:1 C1:1 S2:2 C1:1 S1:1 A0:1", 1, 0},
    {"last line without newline, equal", "x\na\nb", "y\na\nb", "", "C1:1 S2:2", 1, 0},
    // diff adds its "\ No newline" remark, which lands in the error report.
    {"last line differs only by its newline", "a\nb\n", "a\nb", "", "S1:1 C1:1", 1, 7},
    {"long lines kept whole", long_line + "\na\n", long_line + "\nb\n", "", "S1:1 C1:1", 1, 0},
    {"long changed lines kept whole", "a\n" + long_line + "y\n", "a\n" + long_line + "z\n", "", "S1:1 C1:1", 1, 0},
    {"NUL bytes kept", std::string("a\0b\nc\n", 6), std::string("a\0b\nd\n", 6), "-a", "S1:1 C1:1", 1, 0},
    {"CRLF line ends", "a\r\nb\r\n", "a\r\nc\r\n", "", "S1:1 C1:1", 1, 0},
    {"tabs, controls and high bytes", "\tx\n\x01y\ncaf\xe9\n", "\tx\n\x02y\ncaf\xe9\n", "", "S1:1 C1:1 S1:1", 1, 0},
    {"blank lines", "\n\n\n", "\n\nz\n\n", "", "S2:2 A0:1 S1:1", 1, 0},
    // -B passes over changes of blank lines: the stretches around them differ
    // in length, and the extra blank line stays in its place on its own side.
    {"blank line ignored before a change", "a\n\nb\nc\nd\n", "a\nb\nc\nX\n", "-B", "S1:1 D1:0 S2:2 C1:1", 1, 0},
    {"blank line ignored between changes", "a\nb\nc\n\nd\ne\nf\n", "A\nb\nc\nd\ne\nF\n", "-B",
     "C1:1 S2:2 D1:0 S2:2 C1:1", 1, 0},
};

TEST(BuildWithRealDiff, InvariantsAndShapes) {
    TempDir dir;
    for (const RealDiffCase& c : real_diff_cases) {
        SCOPED_TRACE(c.name);
        std::string left = dir.file("left"), right = dir.file("right");
        write_file(left, c.left);
        write_file(right, c.right);
        DiffPtr d(build_diff_info("diff", c.args, left.c_str(), right.c_str()));
        EXPECT_EQ(shape(*d), c.shape);
        EXPECT_EQ(d->status, c.status);
        EXPECT_EQ(d->errors.size(), c.errors);
        check_invariants(*d, split_lines(c.left), split_lines(c.right));
    }
}

TEST(BuildWithRealDiff, LongLineIsTheLongline) {
    TempDir dir;
    std::string left = dir.file("left"), right = dir.file("right");
    write_file(left, "short\n" + long_line + "\nend\n");
    write_file(right, "short\n" + long_line + "\nEND\n");
    DiffPtr d(build_diff_info("diff", "", left.c_str(), right.c_str()));
    EXPECT_EQ(d->maxcols, 100000);
    EXPECT_EQ(std::strlen(d->longline), 100000u);
    EXPECT_EQ(d->longline, d->first->left.dtext[1]);
}

TEST(BuildWithRealDiff, NulByteShownAsCaretAtAndKeptRaw) {
    TempDir dir;
    std::string left = dir.file("left"), right = dir.file("right");
    write_file(left, std::string("a\0b\nsame\n", 9));
    write_file(right, std::string("a\0c\nsame\n", 9));
    DiffPtr d(build_diff_info("diff", "--text", left.c_str(), right.c_str()));
    ASSERT_EQ(shape(*d), "C1:1 S1:1");
    EXPECT_STREQ(d->first->left.dtext[0], "a^@b");
    EXPECT_EQ(d->first->left.tlen[0], 4);
    EXPECT_EQ(chunk_raw_line(d->first->left, 0), std::string_view("a\0b", 3));
    EXPECT_EQ(chunk_raw_line(d->first->right, 0), std::string_view("a\0c", 3));
}

TEST(BuildWithRealDiff, PlainLinesKeepNoRawCopy) {
    TempDir dir;
    std::string left = dir.file("left"), right = dir.file("right");
    write_file(left, "plain\n\tindented\nplain too\n");
    write_file(right, "plain\n\tindented\nother\n");
    DiffPtr d(build_diff_info("diff", "", left.c_str(), right.c_str()));
    ASSERT_EQ(shape(*d), "S2:2 C1:1");
    const Chunk& same = d->first->left;
    ASSERT_EQ(same.raw.size(), 1u);
    EXPECT_EQ(same.raw[0].line, 1);
    EXPECT_EQ(same.raw[0].bytes, "\tindented");
    EXPECT_STREQ(same.dtext[1], "        indented");
    EXPECT_TRUE(d->first->next->left.raw.empty());
}

TEST(BuildWithRealDiff, EqualStretchesKeepLeftTextTrailingKeepsRight) {
    // With -i diff calls lines equal that differ in case: the inner equal
    // stretch shows the left file's version, the trailing one the right's.
    TempDir dir;
    std::string left = dir.file("left"), right = dir.file("right");
    write_file(left, "ONE\nx\nTHREE\n");
    write_file(right, "one\ny\nthree\n");
    DiffPtr d(build_diff_info("diff", "-i", left.c_str(), right.c_str()));
    ASSERT_EQ(shape(*d), "S1:1 C1:1 S1:1");
    EXPECT_STREQ(d->first->left.dtext[0], "ONE");
    EXPECT_STREQ(d->last->left.dtext[0], "three");

    write_file(left, "A\nB\n");
    write_file(right, "a\nb\n");
    DiffPtr same(build_diff_info("diff", "-i", left.c_str(), right.c_str()));
    ASSERT_EQ(shape(*same), "S2:2");
    EXPECT_EQ(same->status, 0);
    EXPECT_STREQ(same->first->left.dtext[0], "a");
    EXPECT_STREQ(same->first->left.dtext[1], "b");

    // With -b a trailing blank does not count; the right file's shorter
    // line is the one kept.
    write_file(left, "x\nab \n");
    write_file(right, "y\nab\n");
    DiffPtr blanks(build_diff_info("diff", "-b", left.c_str(), right.c_str()));
    ASSERT_EQ(shape(*blanks), "C1:1 S1:1");
    EXPECT_STREQ(blanks->last->left.dtext[0], "ab");
    EXPECT_EQ(blanks->last->left.tlen[0], 2);
}

TEST(BuildWithRealDiff, BinaryFilesGiveThePlaceholderWithTheReport) {
    // Without --text diff only says the files differ: no change command.
    TempDir dir;
    std::string left = dir.file("left"), right = dir.file("right");
    write_file(left, std::string("a\0b\n", 4));
    write_file(right, std::string("a\0c\n", 4));
    DiffPtr d(build_diff_info("diff", "", left.c_str(), right.c_str()));
    EXPECT_EQ(shape(*d), "S1:1");
    EXPECT_STREQ(d->first->left.dtext[0], "  ");
    // Nothing was compared, so the load fails even though diff exits with 1.
    EXPECT_EQ(d->status, 2);
    ASSERT_EQ(d->errors.size(), 7u);
    EXPECT_EQ(d->errors[6], "Binary files " + left + " and " + right + " differ\n");
}

TEST(BuildWithRealDiff, DiffRejectingItsArguments) {
    std::string left = fixtures + "/add_left.txt", right = fixtures + "/add_right.txt";
    DiffPtr d(build_diff_info("diff", "--no-such-option", left.c_str(), right.c_str()));
    EXPECT_EQ(d->status, 2);
    EXPECT_EQ(shape(*d), "S1:1");
    ASSERT_GE(d->errors.size(), 7u);
    EXPECT_EQ(d->errors[2], "    \"diff --no-such-option " + left + " " + right + "\"");
    EXPECT_NE(d->errors[6].find("no-such-option"), std::string::npos);
}

TEST(BuildWithRealDiff, FileNamesStartingWithDashReachDiffAsFiles) {
    // If "-b" and "-i" reached diff as they are, it would take them for
    // options and miss its operands.
    TempDir dir;
    write_file(dir.file("-b"), "a\nb\n");
    write_file(dir.file("-i"), "a\nB\n");
    char old_dir[4096];
    ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    DiffPtr d(build_diff_info("diff", "", "-b", "-i"));
    ASSERT_EQ(chdir(old_dir), 0);
    EXPECT_EQ(shape(*d), "S1:1 C1:1");
    EXPECT_EQ(d->status, 1);
    EXPECT_TRUE(d->errors.empty());
}

// Input on the application's wake descriptor calls the waiting function at
// once, while diff writes its output and after it has closed it alike. The
// fake diff pokes the descriptor and waits for the answer that the waiting
// function gives to each poke, 20 times in each part: answered only at the
// waiting function's turn, every 100 ms, that takes over 4 s.
TEST(BuildWaiting, WakeDescriptorCallsWaitingAtOnce) {
    TempDir dir;
    int wake[2], answer[2];
    ASSERT_EQ(pipe(wake), 0);
    ASSERT_EQ(pipe(answer), 0);
    fcntl(wake[0], F_SETFL, O_NONBLOCK);
    fcntl(wake[0], F_SETFD, FD_CLOEXEC);
    fcntl(answer[1], F_SETFD, FD_CLOEXEC);
    const std::string pokes = "i=0\nwhile [ $i -lt 20 ]; do\n  printf x > /dev/fd/" + std::to_string(wake[1]) +
                              "\n  read reply < /dev/fd/" + std::to_string(answer[0]) + "\n  i=$((i + 1))\ndone\n";
    write_file(dir.file("diff"), "#!/bin/sh\n" + pokes + "exec >&- 2>&-\n" + pokes, 0755);
    write_file(dir.file("a"), "same\n");
    int pokes_seen = 0;
    auto waiting = [&] {
        char bytes[64];
        ssize_t n = read(wake[0], bytes, sizeof bytes);
        for (ssize_t i = 0; i < n; ++i, ++pokes_seen) EXPECT_EQ(write(answer[1], "\n", 1), 1);
    };
    const auto start = std::chrono::steady_clock::now();
    DiffPtr d(build_diff_info(dir.file("diff").c_str(), "", dir.file("a").c_str(), dir.file("a").c_str(), {},
                              waiting, BuildOptions{false, wake[0]}));
    const long long took_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    for (int fd : {wake[0], wake[1], answer[0], answer[1]}) close(fd);
    EXPECT_EQ(d->status, 0);
    EXPECT_EQ(pokes_seen, 40);
    EXPECT_LT(took_ms, 2000);
}

TEST(BuildWithRealDiff, FileThatCannotBeOpened) {
    std::string right = fixtures + "/add_right.txt";
    std::string missing = fixtures + "/no-such-file";
    DiffPtr d(build_diff_info("diff", "", missing.c_str(), right.c_str()));
    EXPECT_EQ(d->status, 2);
    EXPECT_EQ(shape(*d), "S1:1");
    ASSERT_EQ(d->errors.size(), 1u);
    EXPECT_EQ(d->errors[0], missing + ": No such file or directory");

    DiffPtr d2(build_diff_info("diff", "", right.c_str(), missing.c_str()));
    EXPECT_EQ(d2->status, 2);
    ASSERT_EQ(d2->errors.size(), 1u);
    EXPECT_EQ(d2->errors[0], missing + ": No such file or directory");
}

// A file without a name, held by the program as a descriptor that its other
// children must not inherit, reaches diff and the reader as "/dev/fd/N", on
// either side and on both, as often as it is compared.
TEST(BuildWithRealDiff, FileHeldOnlyByADescriptor) {
    TempDir dir;
    const int fd = open(dir.path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string held_text = "a\nb\nc\n";
    ASSERT_EQ(write(fd, held_text.data(), held_text.size()), static_cast<ssize_t>(held_text.size()));
    const std::string held = "/dev/fd/" + std::to_string(fd);
    const std::string named = dir.file("named");
    write_file(named, "a\nB\nc\n");
    struct Case {
        std::string left, right, shape;
        int status;
    } cases[] = {
        {held, named, "S1:1 C1:1 S1:1", 1},
        {named, held, "S1:1 C1:1 S1:1", 1},
        {held, held, "S3:3", 0},
        {held, named, "S1:1 C1:1 S1:1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left + " against " + c.right);
        DiffPtr d(build_diff_info("diff", "", c.left.c_str(), c.right.c_str()));
        EXPECT_TRUE(d->errors.empty()) << d->errors.back();
        EXPECT_EQ(d->status, c.status);
        EXPECT_EQ(shape(*d), c.shape);
    }
    EXPECT_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC) << "only diff inherits it";
    close(fd);
}

TEST(Placeholder, OneBlankLookingLine) {
    DiffPtr d(placeholder_diff_info());
    EXPECT_EQ(d->status, 2);
    EXPECT_TRUE(d->errors.empty());
    EXPECT_EQ(shape(*d), "S1:1");
    check_invariants(*d, {"  "}, {"  "});
    EXPECT_EQ(d->maxcols, 2);
    EXPECT_STREQ(d->longline, "  ");
    EXPECT_TRUE(d->first->left.raw.empty());
}

} // namespace

namespace {

// An added or deleted file reaches the engine as the null device (as
// version-control tools hand it over) or as an empty file: the other file is
// then wholly inserted or deleted, and two empty sides give no rows at all.
TEST(BuildWithRealDiff, EmptySidesAndTheNullDevice) {
    TempDir dir;
    const std::string text = dir.file("text"), empty = dir.file("empty");
    write_file(text, "one\ntwo\nthree\n");
    write_file(empty, "");
    const std::vector<std::string> lines = {"one", "two", "three"};
    struct Case {
        const char* name;
        std::string left, right;
        const char* shape;
        int status;
    } cases[] = {
        {"null device left", "/dev/null", text, "A0:3", 1},
        {"null device right", text, "/dev/null", "D3:0", 1},
        {"empty file left", empty, text, "A0:3", 1},
        {"empty file right", text, empty, "D3:0", 1},
        {"null device both", "/dev/null", "/dev/null", "", 0},
        {"empty file and null device", empty, "/dev/null", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiffPtr d(build_diff_info("diff", "", c.left.c_str(), c.right.c_str()));
        EXPECT_EQ(shape(*d), c.shape);
        EXPECT_EQ(d->status, c.status);
        EXPECT_TRUE(d->errors.empty()) << d->errors.front();
        const bool left_empty = c.left != text, right_empty = c.right != text;
        if (left_empty && right_empty) {
            EXPECT_EQ(d->first, nullptr);
            EXPECT_EQ(d->last, nullptr);
            EXPECT_EQ(d->nrows, 0);
            EXPECT_EQ(d->llines, 0);
            EXPECT_EQ(d->rlines, 0);
        } else {
            check_invariants(*d, left_empty ? std::vector<std::string>{} : lines,
                             right_empty ? std::vector<std::string>{} : lines);
        }
    }
}

} // namespace

namespace {

// With exact_lines, lines that diff calls equal under its white-space and
// case options but that differ stay apart, each side with its own bytes;
// without it they are one SAME line (the default, unchanged).
TEST(BuildExactLines, FoldedLinesStayApart) {
    TempDir dir;
    const std::string left = dir.file("left"), right = dir.file("right");
    write_file(left, "a\nx y\nc\nd\n");
    write_file(right, "a\nx  y\nc\nD\n");
    const struct {
        const char* args;
        bool exact;
        std::string shape;
    } rows[] = {
        {"-b -i", false, "S4:4"},
        {"-b -i", true, "S1:1 C1:1 S1:1 C1:1"},
        {"-b", false, "S3:3 C1:1"},
        {"-b", true, "S1:1 C1:1 S1:1 C1:1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.args) + (row.exact ? " exact" : ""));
        BuildOptions options;
        options.exact_lines = row.exact;
        DiffPtr d(build_diff_info("diff", row.args, left.c_str(), right.c_str(), {}, {}, options));
        EXPECT_EQ(shape(*d), row.shape);
        if (row.exact) check_invariants(*d, split_lines(support::read_file(left)), split_lines(support::read_file(right)));
    }
}

} // namespace
