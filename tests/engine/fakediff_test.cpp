// Building comparisons with a stand-in diff whose output and exit the test
// decides: argument passing, the error report, exit statuses, refreshes, and
// change commands that no working diff prints.
#include "fatal.h"
#include "build.h"
#include "diff_args.h"
#include "diff_process.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using support::check_invariants;
using support::DiffPtr;
using support::ScopedEnv;
using support::shape;
using support::split_lines;
using support::TempDir;
using support::write_file;

namespace {

const std::string fake_diff = std::string(TEST_HELPERS_DIR) + "/fake_diff";

// The arguments the fake diff received, split at its NUL terminators.
std::vector<std::string> logged_args(const std::string& log) {
    std::string bytes = support::read_file(log);
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1)
        args.push_back(bytes.substr(start, nul - start));
    return args;
}

class FakeDiff : public ::testing::Test {
protected:
    TempDir dir;
    std::string left = dir.file("left");
    std::string right = dir.file("right");

    // Runs the build with the fake diff printing `output` and exiting with
    // `status` (or killed by `signal`).
    std::unique_ptr<DiffInfo> build(const std::string& output, int status = 1, const char* args = "",
                    const char* signal = nullptr, const RefreshFn& refresh = {}) {
        write_file(dir.file("output"), output);
        ScopedEnv out("FAKE_DIFF_OUTPUT", dir.file("output"));
        ScopedEnv st("FAKE_DIFF_STATUS", std::to_string(status));
        std::unique_ptr<ScopedEnv> sig;
        if (signal) sig.reset(new ScopedEnv("FAKE_DIFF_SIGNAL", signal));
        return build_diff_info(fake_diff.c_str(), args, left.c_str(), right.c_str(), refresh);
    }

    // The report's first lines: diff's command line as diff got it, its
    // words `args_shown` (as they appear there) among single blanks.
    std::vector<std::string> header(const std::string& args_shown = "") const {
        return {"diff command line:", "",
                "    \"" + fake_diff + (args_shown.empty() ? "" : " " + args_shown) + " " + left + " " +
                    right + "\"",
                "", "produced this output:", ""};
    }
};

struct ArgsCase {
    const char* name;
    const char* args;
    std::vector<std::string> words;
};

TEST(DiffArgs, SplitAtBlanksAndTabsOnly) {
    std::vector<std::string> many;
    std::string many_args;
    for (int i = 1; i <= 25; ++i) {
        many.push_back("w" + std::to_string(i));
        many_args += (i % 2 ? " " : "\t") + many.back();
    }
    const ArgsCase cases[] = {
        {"empty", "", {}},
        {"only separators", " \t \t", {}},
        {"-b and -i among blanks and tabs", " \t-b  \t -i\t ", {"-b", "-i"}},
        {"quotes are not special", "\"a b\" 'c d'", {"\"a", "b\"", "'c", "d'"}},
        {"backslashes are not special", "a\\ b", {"a\\", "b"}},
        {"other white space is part of a word", "a\nb\rc", {"a\nb\rc"}},
        {"twenty-five words", many_args.c_str(), many},
    };
    for (const ArgsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split_diff_args(c.args), c.words);
    }
}

TEST(DiffArgs, ArgumentVector) {
    using V = std::vector<std::string>;
    EXPECT_EQ(diff_argv("diff", "", "l", "r"), (V{"diff", "l", "r"}));
    EXPECT_EQ(diff_argv("diff", nullptr, "l", "r"), (V{"diff", "l", "r"}));
    EXPECT_EQ(diff_argv("/usr/bin/diff", " -b -i ", "a b", "c"), (V{"/usr/bin/diff", "-b", "-i", "a b", "c"}));
    EXPECT_EQ(diff_argv("diff", "", "-x", "--y"), (V{"diff", "./-x", "./--y"}));
    EXPECT_EQ(diff_argv("diff", "", "-", "a-"), (V{"diff", "./-", "a-"}));
    // The command itself is never changed.
    EXPECT_EQ(diff_argv("-diff", "-q", "/a", "b"), (V{"-diff", "-q", "/a", "b"}));
}

TEST_F(FakeDiff, ArgumentsReachDiffOneEach) {
    struct Names {
        const char* left;
        const char* right;
        const char* args;
        std::vector<std::string> expected;     // after the names are made absolute
    };
    std::string log = dir.file("log");
    ScopedEnv log_env("FAKE_DIFF_LOG", log);
    std::vector<std::string> many;
    std::string many_args;
    for (int i = 1; i <= 25; ++i) {
        many.push_back("--opt" + std::to_string(i));
        many_args += " " + many.back();
    }
    const Names cases[] = {
        {"plain", "other", "", {}},
        {"with blanks  in it", "tab\there", " -b\t-i ", {"-b", "-i"}},
        {"quote\"s and 'apostrophes'", "back\\slash", "\"x y\"", {"\"x", "y\""}},
        {"caf\xe9", "\xff\xfe", "", {}},
        {"a\nnewline", "star*", "", {}},
        {"plain", "other", many_args.c_str(), many},
    };
    for (const Names& c : cases) {
        SCOPED_TRACE(c.left);
        left = dir.file(c.left);
        right = dir.file(c.right);
        write_file(left, "a\n");
        write_file(right, "a\n");
        unlink(log.c_str());
        DiffPtr d(build("", 0, c.args));
        std::vector<std::string> expected = c.expected;
        expected.push_back(left);
        expected.push_back(right);
        EXPECT_EQ(logged_args(log), expected);
        EXPECT_EQ(d->status, 0);
    }
}

TEST_F(FakeDiff, NamesStartingWithDashArriveAfterDotSlash) {
    std::string log = dir.file("log");
    ScopedEnv log_env("FAKE_DIFF_LOG", log);
    write_file(dir.file("-x"), "a\n");
    write_file(dir.file("--"), "a\n");
    char old_dir[4096];
    ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    left = "-x";
    right = "--";
    DiffPtr d(build("", 0, "-q"));
    ASSERT_EQ(chdir(old_dir), 0);
    EXPECT_EQ(logged_args(log), (std::vector<std::string>{"-q", "./-x", "./--"}));
    EXPECT_EQ(shape(*d), "S1:1");
    EXPECT_EQ(d->status, 0);
}

TEST_F(FakeDiff, ErrorReportKeepsHeaderAndNineteenLines) {
    write_file(left, "a\n");
    write_file(right, "a\n");
    std::string output;
    for (int i = 1; i <= 30; ++i) output += "complaint " + std::to_string(i) + "\n";
    // Blanks and tabs around and between the arguments: one blank each in
    // the report.
    DiffPtr d(build(output, 2, " -x \t -y "));
    std::vector<std::string> expected = header("-x -y");
    for (int i = 1; i <= 19; ++i) expected.push_back("complaint " + std::to_string(i) + "\n");
    EXPECT_EQ(d->errors, expected);
    EXPECT_EQ(d->nerrors(), 25);
    EXPECT_EQ(d->status, 2);
    EXPECT_EQ(shape(*d), "S1:1");
    EXPECT_STREQ(d->first->left.dtext[0], "  ");
}

TEST_F(FakeDiff, ErrorLinesAreKeptExactlyAndWhole) {
    write_file(left, "a\nb\n");
    write_file(right, "a\nc\n");
    std::string long_complaint(20000, 'q');
    std::string output = "2c2\n< b\n---\n> c\n" + long_complaint + "\n" +
                         std::string("nul\0byte\n", 9) + "no newline at the end";
    DiffPtr d(build(output));
    std::vector<std::string> expected = header();
    expected.push_back(long_complaint + "\n");
    expected.push_back(std::string("nul\0byte\n", 9));
    expected.push_back("no newline at the end");
    EXPECT_EQ(d->errors, expected);
    EXPECT_EQ(shape(*d), "S1:1 C1:1");
    EXPECT_EQ(d->status, 1);
}

// A placeholder saved as the merged file would lose both files' text, so a
// run that printed only complaints never counts as loaded.
TEST_F(FakeDiff, OnlyComplaintsIsTroubleWhateverDiffExitedWith) {
    write_file(left, "a\n");
    write_file(right, "b\n");
    for (int exit : {0, 1, 2}) {
        DiffPtr d(build("Binary files differ\n", exit));
        EXPECT_EQ(d->status, 2) << "exit " << exit;
        EXPECT_EQ(shape(*d), "S1:1");
        EXPECT_EQ(d->errors.back(), "Binary files differ\n");
    }
}

// The command line in the report is the words diff got, one blank apart,
// whatever separated the arguments, and none doubled where there are none.
TEST_F(FakeDiff, TheReportedCommandLineHasNoDoubledBlank) {
    write_file(left, "a\n");
    write_file(right, "a\n");
    const struct {
        const char* args;
        const char* shown;
    } cases[] = {{"", ""}, {" \t ", ""}, {"-b", " -b"}, {"\t-b   -i \t", " -b -i"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("arguments \"") + c.args + "\"");
        DiffPtr d(build("oops\n", 2, c.args));
        ASSERT_EQ(d->errors.size(), 7u);
        EXPECT_EQ(d->errors[2], "    \"" + fake_diff + c.shown + " " + left + " " + right + "\"");
    }
}

// Any end but exit status 0 or 1 is trouble: nothing of the run may be shown
// or saved as a comparison, and the report says how diff ended.
TEST_F(FakeDiff, ExitStatusBecomesTheStatus) {
    write_file(left, "a\nb\n");
    write_file(right, "a\nc\n");
    struct StatusCase {
        const char* output;
        int exit;
        const char* signal;
        int status;
        const char* shape;
        std::vector<std::string> output_lines;  // reported after the header, if any
        const char* ending;                     // the report's last line, if any
    };
    const StatusCase cases[] = {
        // Files that differ where diff claims none: the difference shows.
        {"", 0, nullptr, 0, "S1:1 C1:1", {}, nullptr},
        {"2c2\n< b\n---\n> c\n", 1, nullptr, 1, "S1:1 C1:1", {}, nullptr},
        {"2c2\n", 2, nullptr, 2, "S1:1", {}, "diff exited with status 2"},
        {"complaint\n", 2, nullptr, 2, "S1:1", {"complaint\n"}, nullptr},
        {"2c2\ncomplaint\n", 2, nullptr, 2, "S1:1", {"complaint\n"}, nullptr},
        {"", 7, nullptr, 2, "S1:1", {}, "diff exited with status 7"},
        {"", 124, nullptr, 2, "S1:1", {}, "diff exited with status 124"},
        {"2c2\n", 124, nullptr, 2, "S1:1", {}, "diff exited with status 124"},
        {"sh: 1: difff: not found\n", 127, nullptr, 2, "S1:1", {"sh: 1: difff: not found\n"},
         "diff exited with status 127"},
        {"2c2\n", 0, "KILL", 2, "S1:1", {}, "diff was ended by signal 9 (Killed)"},
        {"", 0, "TERM", 2, "S1:1", {}, "diff was ended by signal 15 (Terminated)"},
        {"complaint\n", 0, "SEGV", 2, "S1:1", {"complaint\n"},
         "diff was ended by signal 11 (Segmentation fault)"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(std::string("output \"") + c.output + "\" exit " + std::to_string(c.exit) +
                     " signal " + (c.signal ? c.signal : "none"));
        DiffPtr d(build(c.output, c.exit, "", c.signal));
        EXPECT_EQ(d->status, c.status);
        EXPECT_EQ(shape(*d), c.shape);
        std::vector<std::string> expected;
        if (!c.output_lines.empty()) {
            expected = header();
            expected.insert(expected.end(), c.output_lines.begin(), c.output_lines.end());
            if (c.ending) expected.push_back("");
        } else if (c.ending) {
            expected = header();
            expected.resize(4);     // the command line, no output to speak of
        }
        if (c.ending) expected.push_back(c.ending);
        EXPECT_EQ(d->errors, expected);
        if (c.status == 2) {
            EXPECT_STREQ(d->first->left.dtext[0], "  ") << "the placeholder";
        }
    }
}

// A read error is no end of the file: the load fails with the system's
// reason, as for a file that cannot be opened. /proc/self/mem opens as an
// ordinary file, and reading at offset 0 (never mapped) fails with EIO.
TEST_F(FakeDiff, ReadErrorFailsTheBuild) {
    write_file(left, "a\n");
    write_file(right, "a\n");
    const std::string mem = "/proc/self/mem";
    const std::string reason = mem + ": " + std::strerror(EIO);
    for (bool on_left : {true, false}) {
        SCOPED_TRACE(on_left ? "left" : "right");
        std::string other = on_left ? right : left;
        (on_left ? left : right) = mem;
        DiffPtr d(build("", 0));
        EXPECT_EQ(d->status, 2);
        EXPECT_EQ(shape(*d), "S1:1");
        EXPECT_EQ(d->errors, std::vector<std::string>{reason});
        (on_left ? left : right) = dir.file(on_left ? "left" : "right");
    }
}

// A file that passed the checks can be replaced before the build opens it.
// Whatever is not an ordinary file is refused at once: a FIFO without a
// writer would block the opening for ever.
TEST_F(FakeDiff, InputsThatAreNoLongerOrdinaryFilesAreRefusedAtOnce) {
    write_file(left, "a\n");
    write_file(right, "a\n");
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    support::Deadline deadline(20);
    struct Case {
        std::string left, right, refused;
    } cases[] = {
        {fifo, right, fifo},
        {left, fifo, fifo},
        {dir.path(), right, dir.path()},
        // Another device than the null device (which stands for an empty side).
        {left, "/dev/zero", "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left + " " + c.right);
        left = c.left;
        right = c.right;
        DiffPtr d(build("", 0));
        EXPECT_EQ(d->status, 2);
        EXPECT_EQ(shape(*d), "S1:1");
        EXPECT_EQ(d->errors, std::vector<std::string>{c.refused + ": not an ordinary file"});
    }
}

// Diff commands that do not end by themselves. The application is called
// about every 100 ms meanwhile, so that its user can leave; ending the running
// diff ends the build, and whatever diff started goes with it.
TEST_F(FakeDiff, DiffThatNeverEndsLeavesTheApplicationInCharge) {
    write_file(left, "a\nb\n");
    write_file(right, "a\nc\n");
    const std::string pids = dir.file("pids");
    struct Case {
        const char* name;
        std::string script;
        const char* first_reported;     // the first line of output reported, if any
    } cases[] = {
        {"silent, with a child", "sleep 1000 & echo $! > \"$PIDS\"\nwait\n", nullptr},
        {"flooding", "echo $$ > \"$PIDS\"\nexec yes complaint\n", "complaint\n"},
        {"silent after a change", "echo 2c2\necho $$ > \"$PIDS\"\nexec sleep 1000\n", nullptr},
    };
    support::Deadline deadline(60);
    ScopedEnv pid_env("PIDS", pids);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string command = dir.file("endless");
        write_file(command, std::string("#!/bin/sh\n") + c.script, 0755);
        unlink(pids.c_str());
        using Clock = std::chrono::steady_clock;
        std::vector<Clock::time_point> calls;
        Clock::time_point start = Clock::now();
        DiffPtr d(build_diff_info(command.c_str(), "", left.c_str(), right.c_str(), {}, [&] {
            calls.push_back(Clock::now());
            if (calls.size() == 4) end_running_diff();
        }));
        EXPECT_GE(calls.size(), 4u);
        Clock::time_point previous = start;
        for (Clock::time_point call : calls) {
            EXPECT_LT(call - previous, std::chrono::milliseconds(1000)) << "called regularly";
            previous = call;
        }
        EXPECT_EQ(d->status, 2);
        EXPECT_EQ(shape(*d), "S1:1");
        ASSERT_FALSE(d->errors.empty());
        EXPECT_EQ(d->errors.back(), "diff was ended by signal 9 (Killed)");
        if (c.first_reported) {
            ASSERT_GT(d->errors.size(), 6u);
            EXPECT_EQ(d->errors[6], c.first_reported);
        }
        pid_t started = static_cast<pid_t>(std::stol(support::read_file(pids)));
        EXPECT_TRUE(support::process_ends(started)) << "pid " << started;
    }
}

// Diff has exited, but a background child of it still holds the pipe open:
// the build ends with what diff said, and ends that child too.
TEST_F(FakeDiff, BackgroundChildHoldingThePipeCannotHoldTheBuild) {
    write_file(left, "a\nb\n");
    write_file(right, "a\nc\n");
    const std::string pids = dir.file("pids");
    std::string command = dir.file("leaves-a-child");
    write_file(command, "#!/bin/sh\necho 2c2\nsleep 1000 & echo $! > \"$PIDS\"\nexit 1\n", 0755);
    ScopedEnv pid_env("PIDS", pids);
    support::Deadline deadline(30);
    int calls = 0;
    DiffPtr d(build_diff_info(command.c_str(), "", left.c_str(), right.c_str(), {}, [&] { ++calls; }));
    EXPECT_EQ(d->status, 1);
    EXPECT_EQ(shape(*d), "S1:1 C1:1");
    EXPECT_TRUE(d->errors.empty());
    pid_t child = static_cast<pid_t>(std::stol(support::read_file(pids)));
    EXPECT_TRUE(support::process_ends(child)) << "pid " << child;
}

TEST_F(FakeDiff, MissingDiffCommand) {
    write_file(left, "a\n");
    write_file(right, "b\n");
    DiffPtr d(build_diff_info("/nonexistent/diff", "-q", left.c_str(), right.c_str()));
    EXPECT_EQ(d->status, 2);
    EXPECT_EQ(shape(*d), "S1:1");
    ASSERT_EQ(d->errors.size(), 7u);
    EXPECT_EQ(d->errors[2], "    \"/nonexistent/diff -q " + left + " " + right + "\"");
    EXPECT_EQ(d->errors[6], progname + ": exec: /nonexistent/diff: No such file or directory\n");
}

TEST_F(FakeDiff, RefreshAtStartAndEveryFiveHundredRows) {
    // 2,000 lines on each side, a one-line change every 100 lines: the row
    // count is 100 k when the k-th command's quoted lines are read.
    std::string text_l, text_r, output;
    for (int i = 1; i <= 2000; ++i) {
        text_l += "line " + std::to_string(i) + "\n";
        text_r += (i % 100 == 0 ? "LINE " : "line ") + std::to_string(i) + "\n";
        if (i % 100 == 0) {
            std::string n = std::to_string(i);
            output += n + "c" + n + "\n< line " + n + "\n---\n> LINE " + n + "\n";
        }
    }
    write_file(left, text_l);
    write_file(right, text_r);
    int refreshes = 0;
    DiffPtr d(build(output, 1, "", nullptr, [&] { ++refreshes; }));
    EXPECT_EQ(d->nrows, 2000);
    EXPECT_TRUE(d->errors.empty());
    // At the start, then at rows 600, 1,200 and 1,800 (more than 500 since
    // the last refresh).
    EXPECT_EQ(refreshes, 4);
    check_invariants(*d, split_lines(text_l), split_lines(text_r));

    // One command covering everything: the rows grow after the last output
    // line was tested, so only a following line can see the growth.
    refreshes = 0;
    DiffPtr one(build("1,2000c1,2000\n", 1, "", nullptr, [&] { ++refreshes; }));
    EXPECT_EQ(refreshes, 1);
    refreshes = 0;
    DiffPtr two(build("1,2000c1,2000\n---\n", 1, "", nullptr, [&] { ++refreshes; }));
    EXPECT_EQ(refreshes, 2);
    // Exactly 500 rows is not more than 500.
    refreshes = 0;
    DiffPtr edge(build("500c500\n---\n", 1, "", nullptr, [&] { ++refreshes; }));
    EXPECT_EQ(refreshes, 1);
    refreshes = 0;
    DiffPtr past(build("501c501\n---\n", 1, "", nullptr, [&] { ++refreshes; }));
    EXPECT_EQ(refreshes, 2);
}

struct BadCommandCase {
    const char* name;
    std::string output;
    const char* shape;
    std::vector<std::string> reported;
};

TEST_F(FakeDiff, CommandsNoWorkingDiffPrintsAreReported) {
    // Five equal lines on each side unless the case says otherwise.
    const std::string five = "a\nb\nc\nd\ne\n";
    write_file(left, five);
    write_file(right, five);
    const BadCommandCase cases[] = {
        {"backwards", "3c3\n2c2\n", "S2:2 C1:1 S2:2", {"2c2\n"}},
        {"overlapping the previous change", "2,3c2,3\n3c3\n", "S1:1 C2:2 S2:2", {"3c3\n"}},
        {"past the end of both files", "9c9\n", "S1:1", {"9c9\n"}},
        {"left range past the end", "5,6d4\n", "S1:1", {"5,6d4\n"}},
        {"right range past the end", "5a6\n", "S1:1", {"5a6\n"}},
        {"change past the right end", "4c4,6\n", "S1:1", {"4c4,6\n"}},
        {"last before first", "3,2c3\n", "S1:1", {"3,2c3\n"}},
        {"negative numbers", " -1c-1\n", "S1:1", {" -1c-1\n"}},
        {"huge numbers", "99999999999c1\n", "S1:1", {"99999999999c1\n"}},
        {"good commands around a bad one", "1c1\n9d9\n5c5\n", "C1:1 S3:3 C1:1", {"9d9\n"}},
    };
    for (const BadCommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        DiffPtr d(build(c.output));
        EXPECT_EQ(shape(*d), c.shape);
        std::vector<std::string> expected = header();
        expected.insert(expected.end(), c.reported.begin(), c.reported.end());
        EXPECT_EQ(d->errors, expected);
        // With no command left to trust the result is the placeholder, a failed load.
        const bool placeholder = std::string(c.shape) == "S1:1";
        EXPECT_EQ(d->status, placeholder ? 2 : 1);
        if (!placeholder) check_invariants(*d, split_lines(five), split_lines(five));
    }
}

// Diff told to pass over some differences (-B, -I) leaves unchanged stretches
// of different lengths between its changes. Their two sides are aligned line
// by line: shared lines once, the rest as one side's own lines, so both files
// keep every line in its place.
TEST_F(FakeDiff, UnchangedStretchesOfDifferentLengths) {
    const std::string five = "a\nb\nc\nd\ne\n";
    write_file(left, five);
    write_file(right, five);
    struct GapCase {
        const char* output;
        const char* shape;
    } cases[] = {
        {"2c3\n", "S1:1 A0:1 C1:1 D1:0 S2:2"},
        {"1a3\n", "S1:1 A0:1 A0:1 D2:0 S2:2"},
        {"3d1\n", "S1:1 D1:0 D1:0 A0:2 S2:2"},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.output);
        DiffPtr d(build(c.output));
        EXPECT_EQ(shape(*d), c.shape);
        EXPECT_TRUE(d->errors.empty());
        EXPECT_EQ(d->status, 1);
        check_invariants(*d, split_lines(five), split_lines(five));
    }
}

TEST_F(FakeDiff, WrongCommandsOverFilesOfDifferentLengths) {
    // Each command here fits the files, but diff's claims do not add up: the
    // lines left over after the last command differ in number, and the
    // surplus shows as lines of one side only.
    write_file(left, "a\nb\nc\nd\ne\n");
    write_file(right, "a\nb\nc\nd\ne\nf\ng\n");
    DiffPtr d(build(""));
    EXPECT_EQ(shape(*d), "S5:5 A0:2");
    check_invariants(*d, split_lines("a\nb\nc\nd\ne\n"), split_lines("a\nb\nc\nd\ne\nf\ng\n"));

    // A diff stopped half-way is trouble: no partial comparison is kept.
    DiffPtr killed(build("2c2\n", 0, "", "KILL"));
    EXPECT_EQ(killed->status, 2);
    EXPECT_EQ(shape(*killed), "S1:1");

    write_file(left, "a\nb\nc\n");
    write_file(right, "a\n");
    DiffPtr shorter(build(""));
    EXPECT_EQ(shape(*shorter), "S1:1 D2:0");
    EXPECT_TRUE(shorter->errors.empty());
    check_invariants(*shorter, split_lines("a\nb\nc\n"), split_lines("a\n"));
}

} // namespace
