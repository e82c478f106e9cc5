// The program as a user starts it from a shell: arguments, exit statuses,
// messages on standard error, standard input and its temporary copy.
#include "support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using e2e::Program;

const char* const usage_tail =
    " [-toolkitoption ...] [-quit] [-file name] [-args diffargs] [-debug] [-empty] [-out file] "
    "[-u8] [-fa name] [-fs size] [-ask] [--] [file1 file2 | local base remote]\n"
    "Parlox's options count only spelt out in full, the toolkit's also by a unique abbreviation.\n"
    "A file - is standard input; after -- every word is a file name, - too.\n";

// Waits for the main window, closes it as a window manager would and
// returns the exit status.
int close_main_window(Program& program) {
    Window window = e2e::wait_for_window("Parlox");
    EXPECT_NE(window, 0u) << "the main window never appeared";
    if (!window) return -1;
    e2e::close_window(window);
    return program.wait();
}

TEST(Startup, WrongArgumentCountsPrintUsageWithBaseName) {
    std::string left = e2e::write_file("u1", "a\n");
    std::string link = e2e::temp_dir() + "/bin/mydiff";
    mkdir((e2e::temp_dir() + "/bin").c_str(), 0755);
    ASSERT_EQ(symlink(PARLOX_BINARY, link.c_str()), 0);

    struct Case {
        std::vector<std::string> args;
        std::string argv0, name;
    } cases[] = {
        {{left}, PARLOX_BINARY, "parlox"},
        {{left, left, left, left}, PARLOX_BINARY, "parlox"},
        {{left}, link, "mydiff"},
    };
    for (const Case& c : cases) {
        Program program(c.args, "", c.argv0);
        EXPECT_EQ(program.wait(), 2);
        EXPECT_EQ(program.errors(), "Usage: " + c.name + usage_tail);
    }
    EXPECT_FALSE(e2e::window_shown("Parlox"));
}

// Runs the program with no display and no standard input; what it wrote on
// standard output and its exit status.
struct ProgramRun {
    std::string output;
    int status;
};
ProgramRun run_without_display(const std::vector<std::string>& args) {
    std::string command = "env -u DISPLAY " + e2e::shell_quoted(PARLOX_BINARY);
    for (const std::string& arg : args) command += " " + e2e::shell_quoted(arg);
    ProgramRun run{"", -1};
    run.output = e2e::shell(command + " </dev/null 2>/dev/null", &run.status);
    return run;
}

TEST(Startup, HelpAndVersionPrintOnStandardOutputWithoutADisplay) {
    const std::string usage = "Usage: parlox" + std::string(usage_tail);
    struct Case {
        std::vector<std::string> args;
        bool version;
    } cases[] = {
        {{"-help"}, false},           {{"--help"}, false},
        {{"-h"}, false},              {{"a", "-h", "b"}, false},
        {{"-out", "x", "--help"}, false},
        {{"-version"}, true},         {{"--version"}, true},
        {{"-u8", "--version", "a"}, true},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_without_display(c.args);
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(run.status, 0);
        if (c.version) {
            EXPECT_EQ(run.output, "parlox 1.0 PL0\n");
            continue;
        }
        ASSERT_EQ(run.output.compare(0, usage.size(), usage), 0) << run.output;
        // Each option named in the list after the usage line.
        const std::string options = run.output.substr(usage.size());
        for (const std::string option : {"-quit", "-file", "-args", "-debug", "-empty", "-out", "-u8",
                                         "-fa", "-fs", "-ask", "-help", "--help", "-h", "-version",
                                         "--version", "-toolkitoption", "-geometry", "-xrm"})
            EXPECT_TRUE(options.find(" " + option + " ") != std::string::npos ||
                        options.find(" " + option + ",") != std::string::npos)
                << option << " is not explained";
    }
}

TEST(Startup, HelpWordsAsFileNamesOrOptionValuesAreNoRequest) {
    // After "--" and as an option's value the words are what they are there:
    // a file name (one file only: the usage on standard error, status 2, or
    // no display to open), an output file's name.
    std::string same = e2e::write_file("help-same", "one\n");
    struct Case {
        std::vector<std::string> args;
    } cases[] = {
        {{"--", "-h"}},
        {{"--", "--version"}},
        {{"-out", "-h", same, same}},
        {{"-title", "--help", same, same}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const ProgramRun run = run_without_display(c.args);
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.status, 0);
    }
}

TEST(Startup, QuitIfSameEndsAtOnceWithoutWindow) {
    std::string left = e2e::write_file("same1", "one\ntwo\n");
    std::string right = e2e::write_file("same2", "one\ntwo\n");
    Program program({"-quit", left, right});
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.errors(), "");
    EXPECT_FALSE(e2e::window_shown("Parlox"));
}

TEST(Startup, ExitStatusFollowsTheComparisonShown) {
    std::string a = e2e::write_file("st-a", "one\ntwo\nthree\n");
    std::string b = e2e::write_file("st-b", "one\ntwo\nthree\n");
    std::string c = e2e::write_file("st-c", "one\n2\nthree\n");
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{a, b}, 0},
        {{"-quit", a, c}, 1},
        {{}, 2},
    };
    for (const Case& test : cases) {
        Program program(test.args);
        EXPECT_EQ(close_main_window(program), test.status);
        EXPECT_EQ(program.errors(), "");
    }
}

// The copy of standard input is private (mode 0600). Where the system
// allows, it has no name in any folder: only the program's own descriptor
// holds it. Either way nothing of it is left once the program has ended.
TEST(Startup, StandardInputIsCopiedPrivatelyAndGoesWithTheProgram) {
    std::string right = e2e::write_file("in-right", "alpha\nbeta\n");
    for (const e2e::Way& way : e2e::ways_to_start)
        for (std::vector<std::string> args :
             {std::vector<std::string>{"-", right}, std::vector<std::string>{"-", "-"}}) {
            SCOPED_TRACE(std::string(way.name) + ", " + args[1]);
            Program program(e2e::launched(way, args), "alpha\ngamma\n", way.launcher);
            Window window = e2e::wait_for_window("Parlox");
            if (!window && !program.running() && program.wait() == 126)
                GTEST_SKIP() << "no system call filter here: " << program.errors();
            ASSERT_NE(window, 0u);
            std::vector<e2e::InputCopy> copies = e2e::stdin_copies(way, program.pid());
            ASSERT_EQ(copies.size(), 1u) << "one private copy of standard input";
            EXPECT_EQ(copies[0].mode, 0600u);
            EXPECT_EQ(copies[0].bytes, "alpha\ngamma\n");
            e2e::close_window(window);
            EXPECT_EQ(program.wait(), args[1] == "-" ? 0 : 1);
            EXPECT_TRUE(e2e::named_stdin_copies().empty()) << "copy left behind";
        }
}

// Standard input from a pipe. Every signal that ends the program takes the
// copy with it; SIGKILL, which no program can catch, too where the copy has
// no name, and only there.
TEST(Startup, TheCopyGoesWhenASignalEndsTheProgram) {
    std::string right = e2e::write_file("sig-right", "x\n");
    const std::string fifo_dir = e2e::temp_dir() + "/fifo";
    mkdir(fifo_dir.c_str(), 0700);
    const std::string fifo = fifo_dir + "/in";
    for (const e2e::Way& way : e2e::ways_to_start)
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
            SCOPED_TRACE(std::string(way.name) + ", signal " + std::to_string(sig));
            unlink(fifo.c_str());
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" < '" + fifo + "'", way.launcher};
            for (const std::string& arg : e2e::launched(way, {"-", right})) args.push_back(arg);
            Program program(args, "", "/bin/sh");
            int writer = -1;
            ASSERT_TRUE(e2e::wait_until([&] {
                return (writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0;
            }, "the program reads the pipe"));
            const std::string input = "y\n";
            ASSERT_EQ(write(writer, input.data(), input.size()), static_cast<ssize_t>(input.size()));
            close(writer);
            Window window = e2e::wait_for_window("Parlox");
            if (!window && !program.running() && program.wait() == 126)
                GTEST_SKIP() << "no system call filter here: " << program.errors();
            ASSERT_NE(window, 0u);
            ASSERT_EQ(e2e::stdin_copies(way, program.pid()).size(), 1u);
            kill(program.pid(), sig);
            EXPECT_EQ(program.wait(), 128 + sig);
            const std::vector<std::string> left_behind = e2e::named_stdin_copies();
            EXPECT_EQ(left_behind.size(), sig == SIGKILL && !way.unnamed ? 1u : 0u);
            for (const std::string& name : left_behind) unlink((e2e::temp_dir() + "/" + name).c_str());
        }
}

TEST(Startup, IgnoredHangUpStaysIgnored) {
    // As under nohup: the program must outlive the hang-up it was told to ignore.
    std::string file = e2e::write_file("nohup", "x\n");
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGHUP, &ignore, &previous);
    Program program({file, file});
    sigaction(SIGHUP, &previous, nullptr);
    Window window = e2e::wait_for_window("Parlox");
    ASSERT_NE(window, 0u);
    kill(program.pid(), SIGHUP);
    EXPECT_EQ(program.wait(std::chrono::milliseconds(500)), -1) << "still running";
}

// The warning comes while the resources are read, before the program's own
// warning handler is installed, so the toolkit's handler prints it.
TEST(Startup, NegativeContextIsWarnedAbout) {
    std::string a = e2e::write_file("w-a", "1\n");
    Program program({"-xrm", "*linesOfContext: -4", a, a});
    EXPECT_EQ(close_main_window(program), 0);
    EXPECT_EQ(program.errors(),
              "Warning: Illegal value specified for \"linesOfContext\" resource\n");
}

TEST(Startup, BadFilesAndBadDiffOpenTheWindowWithNoFiles) {
    std::string good = e2e::write_file("good", "text\n");
    std::string empty = e2e::write_file("empty", "");
    std::string binary = e2e::write_file("binary", "\xE9t\xE9\n");
    // A folder beside a file stands for the file of that name in it, which
    // this folder lacks.
    const std::string folder = e2e::temp_dir() + "/without-good";
    mkdir(folder.c_str(), 0755);
    struct Case {
        std::vector<std::string> args;
        std::string dialog;
    } cases[] = {
        {{e2e::temp_dir() + "/missing", good}, "Parlox Error"},
        {{good, folder}, "Parlox Error"},
        {{good, empty}, "Parlox Error"},
        {{binary, good}, "Parlox Error"},
        {{good, "/dev/null"}, "Parlox Error"},
        {{"-xrm", "*diffCommand: /nonexistent/diff", good, good}, "Diff Errors"},
        {{"-args", "--no-such-option", good, good}, "Diff Errors"},
    };
    for (const Case& c : cases) {
        Program program(c.args);
        Window dialog = e2e::wait_for_window(c.dialog);
        EXPECT_NE(dialog, 0u) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(close_main_window(program), 2);
        EXPECT_EQ(program.errors(), "");
    }
}

TEST(Startup, FileThatVanishesBeforeTheComparisonEndsCleanly) {
    std::string left = e2e::write_file("vanish-left", "a\nb\n");
    std::string right = e2e::write_file("vanish-right", "a\nc\n");
    // A diff command that removes the right file before comparing.
    std::string fake = e2e::write_file("vanishing-diff", "#!/bin/sh\nrm -f \"$2\"\nexec diff \"$@\"\n");
    chmod(fake.c_str(), 0755);
    Program program({"-xrm", "*diffCommand: " + fake, left, right});
    EXPECT_NE(e2e::wait_for_window("Diff Errors"), 0u);
    EXPECT_EQ(close_main_window(program), 2);
}

TEST(Startup, NamesBeginningWithDashReachDiffAsFiles) {
    std::string dir = e2e::temp_dir() + "/dash";
    mkdir(dir.c_str(), 0755);
    e2e::write_file("dash/-old.txt", "same\n");
    e2e::write_file("dash/-new.txt", "other\n");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Program program({"-old.txt", "-new.txt"});
    // Were the names taken for options, diff would report trouble (status 2).
    EXPECT_EQ(close_main_window(program), 1);
}

// Files named like the program's options, or like "-" and "--", in the
// current folder. The program's own options count only spelt out in full;
// after the first "--" that is no option's argument, every word is a file,
// "-" too. Which files were compared shows in the exit status: "-q" and "-"
// hold the same text as "a", "-e", "-u" and "--" another one.
TEST(Startup, OwnOptionsOnlyInFullAndFilesAfterDoubleDash) {
    const std::string dir = e2e::temp_dir() + "/named-like-options";
    mkdir(dir.c_str(), 0755);
    for (const char* same : {"a", "-q", "-"}) e2e::write_file(std::string("named-like-options/") + same, "same\n");
    for (const char* other : {"-e", "-u", "--"})
        e2e::write_file(std::string("named-like-options/") + other, "other\n");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        std::string title;      // of the window that shows; empty: none shows
        int status;
    } cases[] = {
        {{"-q", "a"}, "Parlox", 0},
        {{"-e", "a"}, "Parlox", 1},
        {{"a", "-u"}, "Parlox", 1},
        {{"-quit", "-q", "a"}, "", 0},
        {{"-qui", "a", "a", "a"}, "", 2},       // four files: the usage
        {{"-em", "a", "-e", "a"}, "", 2},
        {{"--", "-", "a"}, "Parlox", 0},
        {{"-quit", "a", "--", "-"}, "", 0},     // a file before "--", one after
        {{"--", "a", "--"}, "Parlox", 1},
        {{"--", "-quit", "a"}, "Parlox", 2},    // no file "-quit": refused
        {{"-out", "--", "--", "-q", "a"}, "Parlox: merging into --", 1},
        {{"a", "-"}, "Parlox", 1},              // standard input before "--"
        {{"-geom", "400x300", "-quit", "-q", "a"}, "", 0},   // the toolkit's abbreviation
    };
    for (const Case& c : cases) {
        std::string words;
        for (const std::string& arg : c.args) words += " " + arg;
        SCOPED_TRACE("parlox" + words);
        Program program(c.args, "other\n");
        if (c.title.empty()) {
            EXPECT_EQ(program.wait(), c.status);
            EXPECT_FALSE(e2e::window_shown("Parlox"));
        } else {
            Window window = e2e::wait_for_window(c.title);
            ASSERT_NE(window, 0u) << program.errors();
            e2e::close_window(window);
            EXPECT_EQ(program.wait(), c.status);
        }
        if (c.status != 2 || !c.title.empty()) {
            EXPECT_EQ(program.errors(), "");
        }
    }
}

}  // namespace
