// The small shared helpers and the child-process services.
#include "diff_args.h"
#include "fatal.h"
#include "numbers.h"
#include "paths.h"
#include "temp_files.h"
#include "stdin_copy.h"
#include "diff_process.h"
#include "support.h"
#include "../common/refuse_open.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using support::read_file;
using support::TempDir;
using support::write_file;

namespace {

TEST(Misc, ProgramBasename) {
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/local/bin/parlox", "parlox"},
        {"parlox", "parlox"},
        {"./parlox", "parlox"},
        {"dir/", ""},
        {"/", ""},
        {"", ""},
        {"a\\b", "a\\b"},
    };
    for (const auto& [path, base] : cases) EXPECT_EQ(program_basename(path), base) << path;
}

TEST(Misc, DirectoryOf) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/home/user/file.c", "/home/user"},
        {"src/file.c", "src"},
        {"/file.c", "/"},
        {"file.c", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
        {"dir/", "dir"},
        {"a/b/", "a/b"},
    };
    for (const auto& [path, dir] : cases) EXPECT_EQ(directory_of(path), dir) << (path ? path : "(null)");
}

TEST(Misc, DigitCount) {
    const std::pair<long long, int> cases[] = {
        {0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {999999, 6}, {1000000, 7}, {-5, 1},
    };
    for (const auto& [n, digits] : cases) EXPECT_EQ(digit_count(n), digits) << n;
}

// A stream holding `bytes`, positioned at its start.
std::FILE* stream_of(const std::string& bytes) {
    std::FILE* f = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// Any number of files can be registered; forgetting one, wherever it stands
// in the registry, keeps it and no other.
TEST(TempFiles, RegisteredFilesAreRemovedForgottenOnesStay) {
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) {
        names.push_back(dir.file("temp" + std::to_string(i)));
        write_file(names.back(), "t");
        register_temp_file(names.back());
    }
    const std::set<int> forgotten = {0, 7, 8, 9, 25, 49};
    for (int i : forgotten) forget_temp_file(names[static_cast<size_t>(i)]);
    remove_temp_files();
    for (int i = 0; i < 50; ++i) {
        bool kept = access(names[static_cast<size_t>(i)].c_str(), F_OK) == 0;
        EXPECT_EQ(kept, forgotten.count(i) == 1) << names[static_cast<size_t>(i)];
    }
    for (int i = 0; i < 50; ++i)
        if (!forgotten.count(i)) forget_temp_file(names[static_cast<size_t>(i)]);
    // The registry is empty again: nothing is removed any more.
    write_file(names[1], "again");
    remove_temp_files();
    EXPECT_EQ(read_file(names[1]), "again");
}

// A descriptor open for writing on `path`, created empty with mode 0600.
int open_for_copy(const std::string& path) {
    return open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

TEST(CopyStreamToFile, CopiesThroughTheDescriptorAtItsOffset) {
    TempDir dir;
    std::string target = dir.file("copy");
    int fd = open_for_copy(target);
    ASSERT_GE(fd, 0);

    std::FILE* empty = stream_of("");
    EXPECT_TRUE(copy_stream_to_file(empty, fd));
    std::fclose(empty);
    EXPECT_EQ(read_file(target), "");

    std::string big;
    for (int i = 0; i < 12000; ++i) big += static_cast<char>(i * 7 % 256);
    std::FILE* in = stream_of(big);
    EXPECT_TRUE(copy_stream_to_file(in, fd));
    EXPECT_EQ(std::fgetc(in), EOF) << "the input was read to its end";
    std::fclose(in);
    EXPECT_EQ(read_file(target), big);

    std::FILE* more = stream_of("tail\n");
    EXPECT_TRUE(copy_stream_to_file(more, fd));
    std::fclose(more);
    EXPECT_EQ(read_file(target), big + "tail\n");
    EXPECT_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC) << "the descriptor stays open for its owner";
    close(fd);
}

// Whatever happens to the file's name once it was made, the copy reaches the
// file that was made: a name swapped for a link to another file (or removed)
// redirects nothing and recreates nothing.
TEST(CopyStreamToFile, NameSwappedForALinkRedirectsNothing) {
    TempDir dir;
    const std::string name = dir.file("parloXXXXXX"), made = dir.file("made"), victim = dir.file("victim");
    write_file(victim, "victim's own\n");
    std::string pattern = name;
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(link(pattern.c_str(), made.c_str()), 0);
    ASSERT_EQ(unlink(pattern.c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), pattern.c_str()), 0);

    std::FILE* in = stream_of("standard input\n");
    EXPECT_TRUE(copy_stream_to_file(in, fd));
    std::fclose(in);
    EXPECT_EQ(close(fd), 0);
    EXPECT_EQ(read_file(victim), "victim's own\n");
    EXPECT_EQ(read_file(made), "standard input\n");
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(CopyStreamToFile, Failures) {
    TempDir dir;
    std::FILE* in = stream_of("x");
    EXPECT_FALSE(copy_stream_to_file(in, -1));
    std::rewind(in);
    write_file(dir.file("ro"), "");
    int read_only = open(dir.file("ro").c_str(), O_RDONLY);
    EXPECT_FALSE(copy_stream_to_file(in, read_only));
    close(read_only);
    std::fclose(in);
    // A full device.
    std::FILE* more = stream_of(std::string(20000, 'x'));
    int full = open("/dev/full", O_WRONLY);
    EXPECT_FALSE(copy_stream_to_file(more, full));
    close(full);
    std::fclose(more);
    // An input stream in error: reading a write-only stream fails.
    std::FILE* unreadable = std::fopen(dir.file("w").c_str(), "w");
    int fd = open_for_copy(dir.file("copy2"));
    EXPECT_FALSE(copy_stream_to_file(unreadable, fd));
    close(fd);
    std::fclose(unreadable);
}

TEST(Misc, DescriptorPaths) {
    EXPECT_EQ(descriptor_path(7), "/dev/fd/7");
    EXPECT_EQ(descriptor_path(123), "/dev/fd/123");
    const std::pair<const char*, int> cases[] = {
        {"/dev/fd/7", 7},       {"/dev/fd/123", 123},     {"/dev/fd/0", 0},
        {"/dev/fd/", -1},       {"/dev/fd/07", -1},       {"/dev/fd/7/x", -1},
        {"/dev/fd/-1", -1},     {"/dev/fd/+1", -1},       {"/dev/fd/7 ", -1},
        {"/proc/self/fd/7", -1}, {"dev/fd/7", -1},        {"/dev/fd7", -1},
        {"/dev/fd/9999999999", -1}, {"", -1},             {nullptr, -1},
    };
    for (const auto& [path, fd] : cases) EXPECT_EQ(descriptor_named(path), fd) << (path ? path : "(null)");
}

// The copy of standard input has no name in any folder: it lives as long as
// its descriptor, which only diff inherits, and "/dev/fd/N" opens it anew each
// time (each reload reads it from its start).
TEST(StdinCopy, HasNoNameAndOpensAnewByItsDescriptor) {
    std::string big;
    for (int i = 0; i < 200000; ++i) big += static_cast<char>(i * 7 % 256);
    for (const std::string& input : {std::string("alpha\ngamma\n"), std::string(), big}) {
        SCOPED_TRACE(std::to_string(input.size()) + " bytes");
        TempDir dir;
        std::FILE* in = stream_of(input);
        StdinCopy copy;
        std::string name;
        ASSERT_TRUE(copy_stdin(in, dir.path(), copy, name)) << name;
        EXPECT_EQ(std::fgetc(in), EOF) << "the input was read to its end";
        std::fclose(in);
        EXPECT_TRUE(dir.entries().empty()) << *dir.entries().begin();
        ASSERT_GE(copy.fd, 3);
        EXPECT_EQ(copy.path, descriptor_path(copy.fd));
        EXPECT_EQ(read_file(copy.path), input);
        EXPECT_EQ(read_file(copy.path), input) << "read again from its start";
        struct stat st;
        ASSERT_EQ(fstat(copy.fd, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_nlink, 0u) << "no name anywhere";
        EXPECT_EQ(fcntl(copy.fd, F_GETFD), FD_CLOEXEC);
        close(copy.fd);
        EXPECT_NE(access(copy.path.c_str(), F_OK), 0) << "gone with its descriptor";
    }
}

// Where the system does not allow a copy without a name (no O_TMPFILE, or no
// /dev/fd to open it by), the copy is a named private file, registered for
// removal, with the same bytes.
TEST(StdinCopy, NamedWhereItCannotDoWithoutAName) {
    std::string input;
    for (int i = 0; i < 200000; ++i) input += static_cast<char>(i * 11 % 256);
    enum class Without { unnamed_files, dev_fd };
    const struct {
        const char* name;
        Without without;
    } cases[] = {{"no unnamed files", Without::unnamed_files}, {"no /dev/fd", Without::dev_fd}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const int result = support::run_in_child([&] {
            if (c.without == Without::unnamed_files && !refuse_open::install(O_TMPFILE, EOPNOTSUPP))
                return 100;
            if (c.without == Without::dev_fd &&
                (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("tmpfs", "/dev", "tmpfs", 0, "size=64k") != 0))
                return 101;
            std::FILE* in = stream_of(input);
            StdinCopy copy;
            std::string name;
            if (!copy_stdin(in, dir.path(), copy, name)) return 1;
            if (copy.fd != -1 || copy.path != name) return 2;
            const std::set<std::string> entries = dir.entries();
            if (entries.size() != 1 || name != dir.file(*entries.begin())) return 3;
            if (entries.begin()->size() != 11 || entries.begin()->rfind("parlo", 0) != 0) return 4;
            struct stat st;
            if (stat(name.c_str(), &st) != 0 || (st.st_mode & 07777) != 0600) return 5;
            if (read_file(name) != input) return 6;
            remove_temp_files();
            if (!dir.entries().empty()) return 7;
            return 0;
        });
        if (result == 100 || result == 101) GTEST_SKIP() << "cannot take that away here";
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(dir.entries().empty());
    }
}

TEST(StdinCopy, FailuresNameWhereTheCopyWasToBe) {
    TempDir dir;
    {
        SCOPED_TRACE("no such folder");
        std::FILE* in = stream_of("x\n");
        StdinCopy copy;
        std::string name;
        EXPECT_FALSE(copy_stdin(in, dir.file("missing"), copy, name));
        EXPECT_EQ(name, dir.file("missing") + "/parloXXXXXX");
        std::fclose(in);
    }
    {
        SCOPED_TRACE("standard input that cannot be read");
        std::FILE* unreadable = std::fopen(dir.file("w").c_str(), "w");
        StdinCopy copy;
        std::string name;
        const std::string folder = dir.file("copies");
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        EXPECT_FALSE(copy_stdin(unreadable, folder, copy, name));
        EXPECT_EQ(name, folder + "/parloXXXXXX");
        std::fclose(unreadable);
        EXPECT_TRUE(TempDir::list(folder).empty()) << "nothing left behind";
    }
}

TEST(ReadCommandOutput, WholeOutputUpToTheFirstNul) {
    EXPECT_EQ(read_command_output("true"), std::optional<std::string>(""));
    EXPECT_EQ(read_command_output("printf 'one\\ntwo'"), std::optional<std::string>("one\ntwo"));
    std::optional<std::string> big = read_command_output("i=0; while [ $i -lt 1000 ]; do echo 0123456789abcdef; i=$((i+1)); done");
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->size(), 17000u);
    EXPECT_EQ(big->substr(16983), "0123456789abcdef\n");
    EXPECT_EQ(read_command_output("printf 'ab\\000cd'"), std::optional<std::string>("ab"));
    // Only standard output is read; the exit status does not matter.
    EXPECT_EQ(read_command_output("echo out; echo err >&2; exit 3"), std::optional<std::string>("out\n"));
}

TEST(ReadCommandOutput, NothingWhenTheShellCannotStart) {
    SKIP_UNLESS_ROOT();
    // Root escapes process limits, so the check runs as nobody with a limit
    // of no processes at all: popen cannot start the shell.
    int result = support::run_as_nobody([] {
        rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0) return 3;
        return read_command_output("echo hello").has_value() ? 1 : 0;
    });
    EXPECT_EQ(result, 0);
}

#if defined(__SANITIZE_ADDRESS__)
// A child that may not fork cannot start LeakSanitizer's exit-time check
// either; that child turns it off.
bool leak_check_off = false;
extern "C" int __lsan_is_turned_off() { return leak_check_off; }
#endif

// Runs `body` in a child whose standard error goes to a file; returns the
// child's exit status and what it wrote there.
std::pair<int, std::string> exit_and_stderr(TempDir& dir, const std::function<void()>& body) {
    std::string err = dir.file("stderr");
    int status = support::run_as_nobody([&] {
        int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || dup2(fd, 2) < 0) return 100;
        body();
        return 99;
    });
    return {status, read_file(err)};
}

TEST(SpawnDiff, SystemCallFailuresEndTheProgram) {
    SKIP_UNLESS_ROOT();
    TempDir dir;
    chmod(dir.path().c_str(), 0777);
    auto [fork_status, fork_message] = exit_and_stderr(dir, [] {
#if defined(__SANITIZE_ADDRESS__)
        leak_check_off = true;
#endif
        rlimit none{0, 0};
        setrlimit(RLIMIT_NPROC, &none);
        spawn_diff("diff", "", "a", "b");
    });
    EXPECT_EQ(fork_status, 2);
    EXPECT_EQ(fork_message, "parlox: system call fork: Resource temporarily unavailable\n");

    auto [pipe_status, pipe_message] = exit_and_stderr(dir, [] {
        // Fill the descriptor table but for one: a pipe needs two. They are
        // given back at exit, for whatever else runs then.
        rlimit few{32, 32};
        setrlimit(RLIMIT_NOFILE, &few);
        static int first = -1, last = -1;
        for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) {
            if (first < 0) first = fd;
            last = fd;
        }
        close(last--);
        std::atexit([] {
            for (int fd = first; fd <= last; ++fd) close(fd);
        });
        spawn_diff("diff", "", "a", "b");
    });
    EXPECT_EQ(pipe_status, 2);
    EXPECT_EQ(pipe_message, "parlox: system call pipe: Too many open files\n");

    auto [wait_status, wait_message] = exit_and_stderr(dir, [] { wait_diff(getpid()); });
    EXPECT_EQ(wait_status, 2);
    EXPECT_EQ(wait_message, "parlox: system call wait: No child processes\n");
}

TEST(SpawnDiff, OutputAndErrorShareThePipeAndStatusIsDecoded) {
    DiffProcess p = spawn_diff("sh", "-c", "echo out; echo err >&2; exit 5", "x");
    // "sh -c <script> x": the argument words and names arrive as given.
    std::string output;
    char block[256];
    ssize_t n;
    while ((n = read(p.fd, block, sizeof block)) > 0) output.append(block, static_cast<size_t>(n));
    close(p.fd);
    DiffEnd end = wait_diff(p.pid);
    EXPECT_EQ(end.exit_code, 5);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(output, "out\nerr\n");

    // The signal is kept: it is reported to the user.
    DiffProcess killed = spawn_diff("sh", "-c", "kill -s KILL $$", "x");
    while (read(killed.fd, block, sizeof block) > 0) {
    }
    close(killed.fd);
    DiffEnd killed_end = wait_diff(killed.pid);
    EXPECT_EQ(killed_end.signal, SIGKILL);
}

// Diff leads a process group of its own, so that ending it (when the program
// ends, or gives up on it) ends whatever it started as well.
TEST(SpawnDiff, DiffLeadsAProcessGroupThatCanBeEnded) {
    // "sleep 1000 1 1": the names are seconds to sleep too.
    DiffProcess p = spawn_diff("sleep", "1000", "1", "1");
    EXPECT_EQ(getpgid(p.pid), p.pid);
    EXPECT_NE(getpgid(0), p.pid);
    end_running_diff();
    DiffEnd end = finish_diff(p);
    EXPECT_EQ(end.signal, SIGKILL);
    EXPECT_EQ(getpgid(p.pid), -1) << "reaped";
}

TEST(OutOfMemory, MessageAndStatus) {
    EXPECT_EXIT(out_of_memory(), ::testing::ExitedWithCode(2), "^parlox: out of memory\n$");
}

#if !defined(__SANITIZE_ADDRESS__)
// Asks for more memory than the address-space limit allows.
[[noreturn]] void allocate_too_much() {
    install_out_of_memory_handler();
    rlimit small{rlim_t(1) << 30, rlim_t(1) << 30};
    setrlimit(RLIMIT_AS, &small);
    volatile size_t huge = size_t(1) << 31;
    char* volatile p = new char[huge];
    p[0] = 1;
    std::exit(0);
}
#endif

TEST(OutOfMemory, HandlerTakesFailedAllocations) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reports the failed allocation itself";
#else
    EXPECT_EXIT(allocate_too_much(), ::testing::ExitedWithCode(2), "^parlox: out of memory\n$");
#endif
}

} // namespace
