// Deciding whether a file can be compared.
#include "input_check.h"
#include "support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

using support::TempDir;
using support::write_file;

namespace {

// One row of a table-driven test. A problem of nullopt means the file can be compared; otherwise
// it is the exact reason text expected, and name only labels a failure.
struct ProblemCase {
    const char* name;
    std::string path;
    std::optional<std::string> problem;
};

// A child that hangs on a FIFO must not hang the test run.
struct AlarmGuard {
    // When the 20 seconds run out, SIGALRM's default action ends the process, so a blocked open
    // shows as a failed run.
    AlarmGuard() { alarm(20); }
    // Cancels the pending alarm, which would otherwise go off during a later test.
    ~AlarmGuard() { alarm(0); }
};

TEST(InputFileProblem, ReasonsInTheirOrder) {
    TempDir dir;
    std::string text_1024(1024, 'a');
    write_file(dir.file("text"), "hello\n");
    write_file(dir.file("empty"), "");
    write_file(dir.file("high first"), "\xe9t\xe9\n");
    // The high byte has offset 1023, the last of the first 1024 bytes, so it still counts.
    write_file(dir.file("high at 1023"), std::string(1023, 'a') + "\x80");
    // Here the high byte has offset 1024, one past the part that decides, so the file passes as
    // text.
    write_file(dir.file("high after 1024"), text_1024 + "\xe9\n");
    // The length is given because construction from a plain literal would stop at the first NUL
    // and leave just "a".
    write_file(dir.file("nul bytes"), std::string("a\0b\0\n", 5));
    write_file(dir.file("controls"), "\x01\x1b\x7f\t\r\n");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    // A relative target is resolved from the link's own directory, so this reaches the file made
    // above.
    ASSERT_EQ(symlink("text", dir.file("link to text").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("dir").c_str(), 0755), 0);
    // Paths that cannot be looked up expect the system's error text; the other refusals expect the
    // checker's own wording.
    const ProblemCase cases[] = {
        {"ordinary text", dir.file("text"), std::nullopt},
        {"missing", dir.file("missing"), "No such file or directory"},
        {"in a missing directory", dir.file("nodir/x"), "No such file or directory"},
        {"below a file", dir.file("text/x"), "Not a directory"},
        {"dangling link", dir.file("dangling"), "No such file or directory"},
        {"link to text", dir.file("link to text"), std::nullopt},
        {"directory", dir.file("dir"), "not an ordinary file"},
        {"FIFO", dir.file("fifo"), "not an ordinary file"},
        {"/dev/null", "/dev/null", "not an ordinary file"},
        {"empty", dir.file("empty"), "file is empty"},
        {"high byte first", dir.file("high first"), "file is not a text file"},
        {"high byte at 1023", dir.file("high at 1023"), "file is not a text file"},
        {"high byte after 1024", dir.file("high after 1024"), std::nullopt},
        {"NUL bytes", dir.file("nul bytes"), std::nullopt},
        {"control characters", dir.file("controls"), std::nullopt},
    };
    AlarmGuard guard;
    for (const ProblemCase& c : cases) EXPECT_EQ(input_file_problem(c.path.c_str()), c.problem) << c.name;
}

// With empty sides allowed, an empty file and the null device pass (also
// through a link, or as another node of the same device); every other
// problem stays as it was.
TEST(InputFileProblem, EmptySidesAllowed) {
    TempDir dir;
    write_file(dir.file("text"), "hello\n");
    write_file(dir.file("empty"), "");
    write_file(dir.file("high first"), "\xe9t\xe9\n");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.file("dir").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/null", dir.file("link to null").c_str()), 0);
    struct stat null_device;
    ASSERT_EQ(stat("/dev/null", &null_device), 0);
    // Making a device node takes privileges, so a failure is only remembered and the node's check
    // below is skipped. Reusing st_rdev makes the node the same device as /dev/null under another
    // path.
    const bool made_node =
        mknod(dir.file("null node").c_str(), S_IFCHR | 0666, null_device.st_rdev) == 0;
    const ProblemCase cases[] = {
        {"ordinary text", dir.file("text"), std::nullopt},
        {"empty", dir.file("empty"), std::nullopt},
        {"/dev/null", "/dev/null", std::nullopt},
        {"link to /dev/null", dir.file("link to null"), std::nullopt},
        {"/dev/zero", "/dev/zero", "not an ordinary file"},
        {"directory", dir.file("dir"), "not an ordinary file"},
        {"FIFO", dir.file("fifo"), "not an ordinary file"},
        {"missing", dir.file("missing"), "No such file or directory"},
        {"high byte first", dir.file("high first"), "file is not a text file"},
    };
    AlarmGuard guard;
    InputFileOptions allow_empty;
    allow_empty.allow_empty = true;
    for (const ProblemCase& c : cases)
        EXPECT_EQ(input_file_problem(c.path.c_str(), allow_empty), c.problem) << c.name;
    if (made_node) {
        EXPECT_EQ(input_file_problem(dir.file("null node").c_str(), allow_empty), std::nullopt);
    }
    // Without the flag, today's reasons.
    EXPECT_EQ(input_file_problem("/dev/null"), "not an ordinary file");
    EXPECT_EQ(input_file_problem(dir.file("empty").c_str()), "file is empty");
    // Default-made options must act like the omitted argument: allow_empty has to start out false.
    EXPECT_EQ(input_file_problem(dir.file("link to null").c_str(), InputFileOptions{}), "not an ordinary file");
}

TEST(InputFileProblem, UnreadableFileForAnOrdinaryUser) {
    SKIP_UNLESS_ROOT();
    TempDir dir;
    // The other user must be able to pass through the directory, or the readable file would be
    // refused as well.
    chmod(dir.path().c_str(), 0755);
    std::string secret = dir.file("secret");
    // Mode 0600 leaves the file readable to its owner alone, apart from root, whom permission bits
    // do not stop.
    write_file(secret, "text\n", 0600);
    std::string open_file = dir.file("open");
    write_file(open_file, "text\n", 0644);
    // 0: permission denied, as it should; 1: the check passed; 2: other.
    int result = support::run_as_nobody([&] {
        std::optional<std::string> problem = input_file_problem(secret.c_str());
        if (!problem) return 1;
        if (*problem != "Permission denied") return 2;
        // 3 means the file with mode 0644 was refused too, so the first refusal would prove
        // nothing about the secret file's mode.
        return input_file_problem(open_file.c_str()) ? 3 : 0;
    });
    EXPECT_EQ(result, 0);
}

TEST(IsTextFile, FirstKilobyteDecides) {
    TempDir dir;
    // Only a byte of 0x80 or above within the first 1024 makes a file non-text: after 100 spaces
    // 0xff counts, after 1024 it does not. An empty file is text here; its refusal belongs to
    // input_file_problem.
    const std::pair<std::string, bool> cases[] = {
        {"plain\n", true},
        {"", true},
        {"\x7f\x01", true},
        {"\x80", false},
        {std::string(1024, ' ') + "\xff", true},
        {std::string(100, ' ') + "\xff", false},
    };
    for (const auto& [bytes, text] : cases) {
        write_file(dir.file("f"), bytes);
        EXPECT_EQ(is_text_file(dir.file("f").c_str()), text) << bytes.size() << " bytes";
    }
    // Handed a FIFO directly, it reads nothing and does not wait for a writer.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    // The FIFO has no writer, so a plain blocking open for reading would wait here until the
    // alarm.
    AlarmGuard guard;
    EXPECT_TRUE(is_text_file(dir.file("fifo").c_str()));
}

} // namespace
