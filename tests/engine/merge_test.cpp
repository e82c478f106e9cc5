// Writing the merged file: which lines, which bytes, and replacing the
// target safely.
#include "merge.h"
#include "build.h"
#include "display_form.h"
#include "support.h"
#include "../common/refuse_calls.h"
#include "../common/refuse_open.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <sys/mount.h>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

using support::DiffPtr;
using support::read_file;
using support::TempDir;
using support::write_file;

namespace {

// A Block list made by hand; the lines are raw lines, stored as the builder
// would store them (display form, raw copy where it differs).
class BlockList {
public:
    Block& add(BlockKind left_kind, const std::vector<std::string>& left_lines, BlockKind right_kind,
               const std::vector<std::string>& right_lines, Side selected) {
        Block& b = info_.blocks.emplace_back();
        b.left = make_chunk(left_kind, left_lines);
        b.right = make_chunk(right_kind, right_lines);
        if (left_kind == SAME && right_kind == SAME) b.right.nlines = b.left.nlines;
        b.selected = selected;
        b.nrows = std::max(b.left.nlines, b.right.nlines);
        b.prev = info_.last;
        if (info_.last) info_.last->next = &b;
        else info_.first = &b;
        info_.last = &b;
        return b;
    }
    const Block* first() const { return info_.first; }

private:
    Chunk make_chunk(BlockKind kind, const std::vector<std::string>& lines) {
        Chunk c;
        c.kind = kind;
        for (const std::string& line : lines) {
            bool differs = false;
            std::string display = expand_line(line, &differs);
            int32_t index = static_cast<int32_t>(c.dtext.size());
            c.dtext.push_back(info_.text.store(display.data(), display.size()));
            c.tlen.push_back(static_cast<int32_t>(display.size()));
            if (differs) c.raw.push_back(RawLine{index, std::string_view(info_.text.store(line.data(), line.size()), line.size())});
        }
        c.nlines = static_cast<int32_t>(lines.size());
        return c;
    }
    DiffInfo info_;
};

using Lines = std::vector<std::string>;

struct MergeRow {
    const char* name;
    BlockKind left_kind;
    Lines left;
    BlockKind right_kind;
    Lines right;
    Side selected;
    std::string written;
};

TEST(WriteMerged, EveryRowOfTheTable) {
    const MergeRow rows[] = {
        {"same, nothing chosen", SAME, {"s1", "s2"}, SAME, {}, NEITHER, "s1\ns2\n"},
        {"same, left chosen", SAME, {"s1"}, SAME, {}, LEFT, "s1\n"},
        {"same, right chosen", SAME, {"s1"}, SAME, {}, RIGHT, "s1\n"},
        {"change, left", DIFF, {"l1", "l2"}, DIFF, {"r1"}, LEFT, "l1\nl2\n"},
        {"change, right", DIFF, {"l1", "l2"}, DIFF, {"r1"}, RIGHT, "r1\n"},
        {"change, right longer", DIFF, {"l1"}, DIFF, {"r1", "r2", "r3"}, RIGHT, "r1\nr2\nr3\n"},
        {"left only, left", INSERT, {"i1", "i2"}, BLANK, {}, LEFT, "i1\ni2\n"},
        {"left only, right", INSERT, {"i1", "i2"}, BLANK, {}, RIGHT, ""},
        {"right only, right", BLANK, {}, INSERT, {"a1"}, RIGHT, "a1\n"},
        {"right only, left", BLANK, {}, INSERT, {"a1"}, LEFT, ""},
        {"empty lines", DIFF, {""}, DIFF, {"", ""}, RIGHT, "\n\n"},
    };
    TempDir dir;
    for (const MergeRow& row : rows) {
        SCOPED_TRACE(row.name);
        BlockList list;
        list.add(SAME, {"before"}, SAME, {}, NEITHER);
        list.add(row.left_kind, row.left, row.right_kind, row.right, row.selected);
        list.add(SAME, {"after"}, SAME, {}, NEITHER);
        std::string out = dir.file("merged");
        EXPECT_EQ(write_merged(out.c_str(), list.first()), 0);
        EXPECT_EQ(read_file(out), "before\n" + row.written + "after\n");
    }
}

TEST(WriteMerged, ListInOrderAndNeighbouringChanges) {
    BlockList list;
    list.add(DIFF, {"L1"}, DIFF, {"R1"}, LEFT);
    list.add(BLANK, {}, INSERT, {"new1", "new2"}, RIGHT);
    list.add(INSERT, {"gone"}, BLANK, {}, RIGHT);
    list.add(SAME, {"same1", "same2"}, SAME, {}, NEITHER);
    list.add(DIFF, {"L2", "L3"}, DIFF, {"R2"}, RIGHT);
    TempDir dir;
    EXPECT_EQ(write_merged(dir.file("m").c_str(), list.first()), 0);
    EXPECT_EQ(read_file(dir.file("m")), "L1\nnew1\nnew2\nsame1\nsame2\nR2\n");
    // An empty list writes an empty file.
    EXPECT_EQ(write_merged(dir.file("empty").c_str(), nullptr), 0);
    EXPECT_EQ(read_file(dir.file("empty")), "");
}

TEST(WriteMerged, RawBytesNotTheDisplayForm) {
    const Lines raw_lines = {"\tindented", "a\tb", "\x01\x1b\x7f", "caf\xe9 \xff", std::string("nul\0inside", 10), "cr\r", ""};
    BlockList list;
    list.add(SAME, raw_lines, SAME, {}, NEITHER);
    list.add(DIFF, {"x"}, DIFF, raw_lines, RIGHT);
    TempDir dir;
    ASSERT_EQ(write_merged(dir.file("m").c_str(), list.first()), 0);
    std::string one;
    for (const std::string& l : raw_lines) one += l + "\n";
    EXPECT_EQ(read_file(dir.file("m")), one + one);
}

TEST(WriteChunk, LinesAndErrors) {
    BlockList list;
    Block& b = list.add(DIFF, {"one", "t\two"}, DIFF, {}, LEFT);
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(write_chunk(out, b.left), 0);
    EXPECT_EQ(write_chunk(out, b.right), 0);
    std::rewind(out);
    char buffer[64] = {};
    size_t got = std::fread(buffer, 1, sizeof buffer, out);
    EXPECT_EQ(std::string(buffer, got), "one\nt\two\n");
    std::fclose(out);

    TempDir dir;
    write_file(dir.file("ro"), "");
    std::FILE* read_only = std::fopen(dir.file("ro").c_str(), "r");
    EXPECT_EQ(write_chunk(read_only, b.left), EBADF);
    std::fclose(read_only);
}

// Choosing one side everywhere gives that side's file back, byte for byte,
// with a line feed added where its last line had none.
TEST(WriteMerged, RoundTripThroughARealComparison) {
    TempDir dir;
    const std::string left = "same\n\tx\xe9\n" + std::string("n\0l\n", 4) + "a\r\nkept\ndropped\nend";
    const std::string right = "same\n\tx\xe9\n" + std::string("n\0L\n", 4) + "a\r\nkept\nadded\nadded too\nend";
    write_file(dir.file("left"), left);
    write_file(dir.file("right"), right);
    DiffPtr d(build_diff_info("diff", "--text", dir.file("left").c_str(), dir.file("right").c_str()));
    ASSERT_EQ(d->status, 1);
    for (Side side : {LEFT, RIGHT}) {
        for (Block* b = d->first; b; b = b->next) b->selected = side;
        std::string out = dir.file(side == LEFT ? "merged-left" : "merged-right");
        ASSERT_EQ(write_merged(out.c_str(), d->first), 0);
        EXPECT_EQ(read_file(out), (side == LEFT ? left : right) + "\n");
    }
}

mode_t mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A small list whose merged text is "new\n".
struct NewText {
    BlockList list;
    NewText() { list.add(SAME, {"new"}, SAME, {}, NEITHER); }
    const Block* first() const { return list.first(); }
};

ino_t inode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(WriteMergedSafely, NewFileGetsTheUsualMode) {
    TempDir dir;
    NewText text;
    mode_t old_mask = umask(027);
    int err = write_merged(dir.file("fresh").c_str(), text.first());
    umask(old_mask);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(read_file(dir.file("fresh")), "new\n");
    EXPECT_EQ(mode_of(dir.file("fresh")), 0640u);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"fresh"}));
}

// Root's save of someone else's file gives the new file that owner and
// group, then the old mode: giving a file away clears its set-id bits.
TEST(WriteMergedSafely, ReplacedFileKeepsItsModeAndOwner) {
    SKIP_UNLESS_ROOT();
    for (mode_t mode : {0751, 06755}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        NewText text;
        std::string target = dir.file("target");
        write_file(target, "old\n");
        ASSERT_EQ(chown(target.c_str(), support::nobody, support::nogroup), 0);
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        ino_t before = inode_of(target);
        EXPECT_EQ(write_merged(target.c_str(), text.first()), 0);
        EXPECT_EQ(read_file(target), "new\n");
        EXPECT_NE(inode_of(target), before) << "replaced atomically";
        EXPECT_EQ(mode_of(target), mode);
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, support::nobody);
        EXPECT_EQ(st.st_gid, support::nogroup);
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"target"}));
    }
}

TEST(WriteMergedSafely, SymbolicLinksAreWrittenThrough) {
    TempDir dir;
    NewText text;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    write_file(dir.file("sub/real"), "old\n");
    ASSERT_EQ(symlink("sub/real", dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink("link", dir.file("link to link").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("sub/real").c_str(), dir.file("absolute").c_str()), 0);
    ASSERT_EQ(symlink("../sub/made", dir.file("sub/dangling").c_str()), 0);

    for (const char* name : {"link", "link to link", "absolute"}) {
        SCOPED_TRACE(name);
        write_file(dir.file("sub/real"), "old\n");
        EXPECT_EQ(write_merged(dir.file(name).c_str(), text.first()), 0);
        EXPECT_EQ(read_file(dir.file("sub/real")), "new\n");
        struct stat st;
        ASSERT_EQ(lstat(dir.file(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    }
    // A link to a file not yet there makes the file where the link points.
    EXPECT_EQ(write_merged(dir.file("sub/dangling").c_str(), text.first()), 0);
    EXPECT_EQ(read_file(dir.file("sub/made")), "new\n");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"absolute", "link", "link to link", "sub"}));
    EXPECT_EQ(TempDir::list(dir.file("sub")), (std::set<std::string>{"dangling", "made", "real"}));

    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    EXPECT_EQ(write_merged(dir.file("loop").c_str(), text.first()), ELOOP);
}

TEST(WriteMergedSafely, TargetsThatCannotBeWritten) {
    TempDir dir;
    NewText text;
    ASSERT_EQ(mkdir(dir.file("dir").c_str(), 0755), 0);
    write_file(dir.file("dir/inside"), "x\n");
    write_file(dir.file("file"), "old\n");
    EXPECT_EQ(write_merged(dir.file("dir").c_str(), text.first()), EISDIR);
    EXPECT_EQ(TempDir::list(dir.file("dir")), (std::set<std::string>{"inside"}));
    EXPECT_EQ(write_merged(dir.file("missing/x").c_str(), text.first()), ENOENT);
    EXPECT_EQ(write_merged(dir.file("file/x").c_str(), text.first()), ENOTDIR);
    EXPECT_EQ(write_merged("", text.first()), ENOENT);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"dir", "file"}));
    EXPECT_EQ(read_file(dir.file("file")), "old\n");
}

TEST(WriteMergedSafely, DevicesAreWrittenInto) {
    BlockList list;
    list.add(SAME, Lines(2000, std::string(50, 'x')), SAME, {}, NEITHER);
    EXPECT_EQ(write_merged("/dev/null", list.first()), 0);
    EXPECT_EQ(write_merged("/dev/full", list.first()), ENOSPC);
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // A FIFO without a reader fails at once instead of waiting for one.
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    EXPECT_EQ(write_merged(dir.file("fifo").c_str(), list.first()), save_error_no_reader);
}

// ---- Pipes, FIFOs, sockets and descriptors the program holds ----

// More than a pipe holds (64 KiB), so that the writer has to wait for the
// reader at least once.
struct BigText {
    BlockList list;
    std::string bytes;
    BigText() {
        Lines lines;
        for (int i = 0; i < 5000; ++i) lines.push_back("line " + std::to_string(i) + std::string(50, 'p'));
        list.add(SAME, lines, SAME, {}, NEITHER);
        for (const std::string& line : lines) bytes += line + "\n";
    }
    const Block* first() const { return list.first(); }
};

// Reads from `fd` until `count` bytes came or the reading ends, in a thread
// of its own, as the process at a pipe's other end would.
class Reader {
public:
    Reader(int fd, size_t count)
        : thread_([this, fd, count] {
              char block[4096];
              while (got_.size() < count) {
                  ssize_t n = read(fd, block, std::min(sizeof block, count - got_.size()));
                  if (n <= 0) break;
                  got_.append(block, static_cast<size_t>(n));
              }
          }) {}
    // What was read; waits for the reading to end.
    const std::string& got() {
        if (thread_.joinable()) thread_.join();
        return got_;
    }
    ~Reader() { got(); }

private:
    std::string got_;
    std::thread thread_;
};

std::string fd_name(const std::string& prefix, int fd) { return prefix + std::to_string(fd); }

TEST(SaveIntoStreams, NamesThatStandForADescriptorOfThisProcess) {
    const std::string pid = std::to_string(getpid());
    const struct {
        std::string name;
        int descriptor;
    } cases[] = {
        {"/dev/stdin", 0},        {"/dev/stdout", 1},          {"/dev/stderr", 2},
        {"/dev/fd/7", 7},         {"/proc/self/fd/12", 12},    {"/proc/thread-self/fd/3", 3},
        {"/proc/" + pid + "/fd/5", 5},
        {"/dev/fd/", -1},         {"/dev/fd/x1", -1},          {"/dev/fd/1/x", -1},
        {"/proc/1/fd/1", pid == "1" ? 1 : -1},                 {"/dev/stdout2", -1},
        {"dev/stdout", -1},       {"/proc/self/fdinfo/1", -1}, {"/dev/fd/99999999999", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(named_descriptor(c.name), c.descriptor) << c.name;
}

// Every way of naming a pipe or a socket gets exactly the merged bytes:
// by a FIFO's path, and by the names of a descriptor this process holds.
TEST(SaveIntoStreams, EveryWayOfNamingAPipeOrSocketGetsTheBytes) {
    TempDir dir;
    BigText text;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    const std::string pid = std::to_string(getpid());
    struct Case {
        const char* what;
        bool socket;
        std::function<std::string(int write_end)> name;
    } cases[] = {
        {"FIFO by its path", false, [&](int) { return dir.file("fifo"); }},
        {"/dev/fd/N of a pipe", false, [](int fd) { return fd_name("/dev/fd/", fd); }},
        {"/proc/self/fd/N of a pipe", false, [](int fd) { return fd_name("/proc/self/fd/", fd); }},
        {"/proc/PID/fd/N of a pipe", false, [&](int fd) { return fd_name("/proc/" + pid + "/fd/", fd); }},
        {"a link to /dev/fd/N", false,
         [&](int fd) {
             unlink(dir.file("link").c_str());
             EXPECT_EQ(symlink(fd_name("/dev/fd/", fd).c_str(), dir.file("link").c_str()), 0);
             return dir.file("link");
         }},
        {"/dev/fd/N of a socket", true, [](int fd) { return fd_name("/dev/fd/", fd); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fds[2];
        if (c.socket) ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        else ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        int read_end = fds[0], write_end = fds[1];
        if (std::string(c.what) == "FIFO by its path") {
            // The FIFO's reader; held open for writing too, so that it
            // reads on while no writer is there yet.
            close(fds[0]);
            read_end = open(dir.file("fifo").c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(read_end, 0);
        }
        Reader reader(read_end, text.bytes.size());
        EXPECT_EQ(write_merged(c.name(write_end).c_str(), text.first()), 0);
        EXPECT_TRUE(reader.got() == text.bytes) << reader.got().size() << " bytes of " << text.bytes.size();
        // The descriptor handed over stays the caller's, and blocking.
        EXPECT_EQ(fcntl(write_end, F_GETFL) & O_NONBLOCK, 0);
        close(read_end);
        close(write_end);
    }
}

// Standard output a pipe, as in "parlox -out /dev/stdout ... | command".
TEST(SaveIntoStreams, StandardOutputThatIsAPipe) {
    BigText text;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    Reader reader(fds[0], text.bytes.size());
    int result = support::run_in_child([&] {
        dup2(fds[1], 1);
        close(fds[1]);
        return write_merged("/dev/stdout", text.first());
    });
    close(fds[1]);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(reader.got() == text.bytes) << reader.got().size() << " bytes of " << text.bytes.size();
    close(fds[0]);
}

// Nothing waits for a reader that is not there: a FIFO that nothing reads
// is refused at once, with a reason of its own; a pipe whose reader has
// gone fails at its first write, with the system's reason.
TEST(SaveIntoStreams, NothingReadingIsRefusedAtOnce) {
    support::Deadline deadline(10);
    TempDir dir;
    BigText text;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    EXPECT_EQ(write_merged(dir.file("fifo").c_str(), text.first()), save_error_no_reader);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    EXPECT_EQ(write_merged(fd_name("/dev/fd/", fds[1]).c_str(), text.first()), EPIPE);
    close(fds[1]);
    EXPECT_EQ(save_error_text(save_error_no_reader), "nothing reads from it");
    EXPECT_EQ(save_error_text(EPIPE), std::strerror(EPIPE));
}

// A reader that goes away part-way makes the save fail with the system's
// EPIPE, and the program lives on: SIGPIPE keeps its default action here,
// as it has in any program that does not change it.
TEST(SaveIntoStreams, AReaderThatGoesAwayFailsTheSaveAndEndsNothing) {
    support::Deadline deadline(30);
    BigText text;
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    for (const char* kind : {"pipe", "FIFO", "socket"}) {
        SCOPED_TRACE(kind);
        int result = support::run_in_child([&] {
            signal(SIGPIPE, SIG_DFL);
            int fds[2];
            if (std::string(kind) == "socket" ? socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0
                                              : pipe(fds) != 0)
                return 100;
            std::string name = fd_name("/dev/fd/", fds[1]);
            if (std::string(kind) == "FIFO") {
                close(fds[0]);
                fds[0] = open(dir.file("fifo").c_str(), O_RDWR);
                name = dir.file("fifo");
            }
            // Takes a little, then goes away.
            std::thread reader([fd = fds[0]] {
                char block[1000];
                if (read(fd, block, sizeof block) > 0) close(fd);
            });
            int err = write_merged(name.c_str(), text.first());
            reader.join();
            return err;
        });
        EXPECT_EQ(result, EPIPE) << "-1: ended by a signal";
    }
}

// A reader that is there but takes nothing fails the save once the allowed
// time has passed without progress: the save never waits without end.
TEST(SaveIntoStreams, AReaderThatTakesNothingFailsAfterThePatience) {
    support::Deadline deadline(20);
    BigText text;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(write_merged(fd_name("/dev/fd/", fds[1]).c_str(), text.first(), std::chrono::milliseconds(300)),
              save_error_stalled);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_LT(took, std::chrono::seconds(10));
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(save_error_text(save_error_stalled), "it does not take the data (it took none for 30 seconds)");
}

// An ordinary file behind a descriptor (the shell's "> file", ">> file")
// takes the text where the descriptor stands, in the same file: nothing
// is renamed or truncated behind the caller's back.
TEST(SaveIntoStreams, AnOrdinaryFileBehindADescriptorTakesTheTextAtItsOffset) {
    TempDir dir;
    NewText text;
    std::string file = dir.file("out");
    write_file(file, "before\n");
    ino_t inode = 0;
    {
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        inode = st.st_ino;
    }
    int appending = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appending, 0);
    EXPECT_EQ(write_merged(fd_name("/dev/fd/", appending).c_str(), text.first()), 0);
    EXPECT_EQ(write_merged(fd_name("/proc/self/fd/", appending).c_str(), text.first()), 0);
    close(appending);
    EXPECT_EQ(read_file(file), "before\nnew\nnew\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode) << "the same file, not a replacement";
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"out"}));

    int reading = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    EXPECT_EQ(write_merged(fd_name("/dev/fd/", reading).c_str(), text.first()), EBADF);
    close(reading);
    int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(write_merged(fd_name("/dev/fd/", folder).c_str(), text.first()), EISDIR);
    close(folder);
    EXPECT_EQ(write_merged("/dev/fd/999", text.first()), EBADF) << "a descriptor not open";
    EXPECT_EQ(read_file(file), "before\nnew\nnew\n");
}

TEST(WriteMergedSafely, FailuresLeaveTheOldFileAndNoStrayFile) {
    SKIP_UNLESS_ROOT();
    TempDir dir;
    chmod(dir.path().c_str(), 0755);
    const std::string old_text = "the old contents\n";
    BlockList big;
    big.add(SAME, Lines(10000, std::string(60, 'n')), SAME, {}, NEITHER);

    // A file-size limit stops the write part-way.
    std::string limited = dir.file("limited");
    write_file(limited, old_text);
    int fsize_result = support::run_in_child([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
        return write_merged(limited.c_str(), big.first());
    });
    EXPECT_EQ(fsize_result, EFBIG);
    EXPECT_EQ(read_file(limited), old_text);

    // A new file in a directory an ordinary user may not write to.
    EXPECT_EQ(support::run_as_nobody([&] { return write_merged(dir.file("new").c_str(), big.first()); }), EACCES);

    // A file the user may not write, in a directory the user may.
    ASSERT_EQ(mkdir(dir.file("open dir").c_str(), 0777), 0);
    chmod(dir.file("open dir").c_str(), 0777);
    std::string protected_file = dir.file("open dir/protected");
    write_file(protected_file, old_text, 0644);
    EXPECT_EQ(support::run_as_nobody([&] { return write_merged(protected_file.c_str(), big.first()); }), EACCES);
    EXPECT_EQ(read_file(protected_file), old_text);

    EXPECT_EQ(dir.entries(), (std::set<std::string>{"limited", "open dir"}));
    EXPECT_EQ(TempDir::list(dir.file("open dir")), (std::set<std::string>{"protected"}));
}

// How an ordinary user's save of an existing file comes out: atomically
// replaced (a new inode) wherever that keeps the file's owner, group and
// mode, written in place where the folder takes no new file or the new file
// could not keep the old one's owner or group. Either way the file keeps
// them all and nothing else is left in the folder.
TEST(WriteMergedSafely, AnOrdinaryUserKeepsOwnerGroupAndModeOfWhatItSaves) {
    SKIP_UNLESS_ROOT();
    const uid_t root = 0;
    const gid_t root_group = 0;
    struct Case {
        const char* name;
        mode_t folder_mode;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool replaced;
    } cases[] = {
        {"own file", 0777, support::nobody, support::nogroup, 0640, true},
        {"own file, set-group-id kept", 0777, support::nobody, support::nogroup, 02660, true},
        {"someone else's, group-writable", 0777, root, support::nogroup, 0664, false},
        {"own file, a group the user is not in", 0777, support::nobody, root_group, 0664, false},
        {"anyone may write it, folder closed", 0755, root, root_group, 0666, false},
        {"own file, folder closed", 0755, support::nobody, support::nogroup, 0600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), c.folder_mode), 0);
        std::string target = dir.file("target");
        write_file(target, "the old contents, longer than the new\n");
        ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        ino_t before = inode_of(target);
        NewText text;
        EXPECT_EQ(support::run_as_nobody([&] { return write_merged(target.c_str(), text.first()); }), 0);
        EXPECT_EQ(read_file(target), "new\n");
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_ino != before, c.replaced) << "replaced atomically";
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"target"}));
    }
}

// The merged file is made unnamed where the file system allows it, under a
// temporary name where it has no unnamed files; a folder that takes no new
// named file still gets it the first way. Each way gives the same file.
TEST(WriteMergedSafely, UnnamedAndNamedNewFilesGiveTheSameResult) {
    struct Case {
        const char* name;
        unsigned refused_flags;     // opens with all of these fail
        int error;
    } cases[] = {
        {"as the system allows", 0, 0},
        {"no unnamed files: EOPNOTSUPP", O_TMPFILE, EOPNOTSUPP},
        {"no unnamed files: EISDIR", O_TMPFILE, EISDIR},
        {"no unnamed files: EINVAL", O_TMPFILE, EINVAL},
        {"no new named file", O_CREAT, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_file(dir.file("existing"), "old\n", 0640);
        ASSERT_EQ(chmod(dir.file("existing").c_str(), 0640), 0);
        ino_t before = inode_of(dir.file("existing"));
        int result = support::run_in_child([&] {
            if (c.refused_flags && !refuse_open::install(c.refused_flags, c.error)) return 100;
            umask(022);
            NewText text;
            if (int err = write_merged(dir.file("fresh").c_str(), text.first())) return err;
            return write_merged(dir.file("existing").c_str(), text.first());
        });
        if (result == 100) GTEST_SKIP() << "no system call filter here";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(read_file(dir.file("fresh")), "new\n");
        EXPECT_EQ(read_file(dir.file("existing")), "new\n");
        EXPECT_EQ(mode_of(dir.file("fresh")), 0644u);
        EXPECT_EQ(mode_of(dir.file("existing")), 0640u);
        EXPECT_NE(inode_of(dir.file("existing")), before) << "replaced atomically";
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"existing", "fresh"}));
    }
}

// The new file is synced before it takes the target's name: where the sync
// fails, the save fails and the old file stays as it was, both when the new
// file is written unnamed and when it has a temporary name; a file written
// in place reports the failed sync too.
TEST(WriteMergedSafely, ASyncThatFailsKeepsTheOldFile) {
    struct Case {
        const char* name;
        unsigned refused_flags;     // opens with all of these fail
        mode_t folder_mode;         // for the user nobody
    } cases[] = {
        {"unnamed new file", 0, 0777},
        {"named new file", O_TMPFILE, 0777},
        {"written in place", 0, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), c.folder_mode), 0);
        std::string target = dir.file("target");
        write_file(target, "old\n", 0666);
        ASSERT_EQ(chmod(target.c_str(), 0666), 0);
        const bool in_place = c.folder_mode != 0777;
        if (in_place && geteuid() != 0) continue;   // a closed folder is closed only to others
        auto save = [&] {
            if (c.refused_flags && !refuse_open::install(c.refused_flags, EOPNOTSUPP)) return 100;
            if (!refuse_calls::install({__NR_fsync, __NR_fdatasync}, EIO)) return 100;
            NewText text;
            return write_merged(target.c_str(), text.first());
        };
        int result = in_place ? support::run_as_nobody(save) : support::run_in_child(save);
        if (result == 100) GTEST_SKIP() << "no system call filter here";
        EXPECT_EQ(result, EIO);
        if (!in_place) {
            EXPECT_EQ(read_file(target), "old\n");
        }
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"target"}));
    }
}

TEST(WriteMergedSafely, FullFileSystemLeavesTheOldFile) {
    // A 64 KiB file system of its own, in a mount namespace of its own, so
    // nothing outside this child ever sees it.
    TempDir dir;
    const std::string old_text = "the old contents\n";
    BlockList big;
    big.add(SAME, Lines(4000, std::string(60, 'f')), SAME, {}, NEITHER);
    int result = support::run_in_child([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            return 200;
        std::string target = dir.file("target");
        int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, old_text.data(), old_text.size()) != static_cast<ssize_t>(old_text.size())) return 201;
        close(fd);
        int err = write_merged(target.c_str(), big.first());
        if (support::read_file(target) != old_text) return 202;
        if (dir.entries() != std::set<std::string>{"target"}) return 203;
        return err;
    });
    if (result == 200) GTEST_SKIP() << "no permission to mount a small file system";
    EXPECT_EQ(result, ENOSPC);
}

TEST(WriteMergedDeathTest, UnchosenDifferenceIsAnInternalError) {
    TempDir dir;
    std::string target = dir.file("never");
    BlockList unchosen;
    unchosen.add(SAME, {"a"}, SAME, {}, NEITHER);
    unchosen.add(DIFF, {"b"}, DIFF, {"c"}, NEITHER);
    EXPECT_DEATH(write_merged(target.c_str(), unchosen.first()), "internal error");
    BlockList wrong_pair;
    wrong_pair.add(SAME, {"a"}, DIFF, {"c"}, LEFT);
    EXPECT_DEATH(write_merged(target.c_str(), wrong_pair.first()), "internal error");
    // Checked before anything was written.
    EXPECT_TRUE(dir.entries().empty());
}

} // namespace
