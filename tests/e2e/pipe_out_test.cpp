// Saving into pipes, FIFOs and descriptors with -out: the merged text goes to
// the descriptor that /dev/stdout or a process substitution names, a reader
// that goes away is a failed save (not the program's end), and one that
// never reads holds up neither the window nor leaving it.
#include "support.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using e2e::Program;

// Ctrl+S, the save item's accelerator, typed with the pointer over a pane.
void press_save(Window main, const e2e::Child& pane) {
    e2e::focus(main);
    e2e::xdotool({"mousemove", "--window", std::to_string(pane.window), "40", "100"});
    e2e::xdotool({"key", "ctrl+s"});
}

// Waits until the file holds exactly these bytes.
bool wait_for_content(const std::string& path, const std::string& bytes) {
    return e2e::wait_until([&] { return e2e::read_file(path) == bytes; }, path + " holds the expected bytes");
}

// A pair whose one difference is the first row, above more than a pipe
// holds (64 KiB) of equal lines.
struct BigPair {
    std::string left, right, merged_right;
    explicit BigPair(const std::string& prefix) {
        std::string common;
        for (int i = 0; i < 3000; ++i)
            common += "line " + std::to_string(i) + " of the common part, wide enough ..........\n";
        left = e2e::write_file(prefix + "-left", "top\n" + common);
        right = e2e::write_file(prefix + "-right", "TOP\n" + common);
        merged_right = "TOP\n" + common;
    }
};

// The program on the pair, merging into `out`, its window drawn and the
// right side of the one difference chosen.
struct Merging {
    Window main = 0;
    std::vector<e2e::Child> panes;
};
Merging choose_right(const std::string& out) {
    Merging m;
    m.main = e2e::wait_for_window("Parlox: merging into " + out);
    if (!m.main) return m;
    m.panes = e2e::drawn_panes(m.main);
    if (m.panes.size() == 2 && !e2e::click_row(m.panes[1], 0)) m.panes.clear();
    return m;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// "-out /dev/stdout" with standard output a pipe, and "-out >(command)":
// the descriptor is written, not a path its link seems to name.
TEST(PipeOut, DescriptorsNamedAsFilesGetTheMergedText) {
    e2e::prepare();
    BigPair pair("descriptor");
    const std::string out = e2e::temp_dir() + "/from-the-pipe";
    struct Case {
        const char* what;
        std::string script;
        std::string named;
    } cases[] = {
        {"standard output a pipe", "set -o pipefail; \"$0\" -out /dev/stdout \"$@\" | cat > " + quoted(out),
         "/dev/stdout"},
        {"process substitution", "\"$0\" -out >(cat > " + quoted(out) + ") \"$@\"", "/dev/fd/63"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(out.c_str());
        Program program({"-c", c.script, PARLOX_BINARY, pair.left, pair.right}, "", "/bin/bash");
        Merging m = choose_right(c.named);
        ASSERT_NE(m.main, 0u) << program.errors();
        ASSERT_EQ(m.panes.size(), 2u);
        press_save(m.main, m.panes[0]);
        EXPECT_TRUE(wait_for_content(out, pair.merged_right))
            << e2e::read_file(out).size() << " bytes of " << pair.merged_right.size();
        EXPECT_FALSE(e2e::window_shown("Parlox Save Error"));
        e2e::close_window(m.main);
        EXPECT_EQ(program.wait(), 0) << "saved";
        EXPECT_EQ(program.errors(), "");
    }
}

// The test's end of a FIFO: open for reading before the program writes,
// reading only when asked to.
class FifoReader {
public:
    explicit FifoReader(const std::string& path) {
        mkfifo(path.c_str(), 0644);
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~FifoReader() { close_now(); }
    bool is_open() const { return fd_ >= 0; }
    // True once the writer has put bytes in.
    bool wait_for_bytes() {
        return e2e::wait_until([this] {
            pollfd p{fd_, POLLIN, 0};
            return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
        }, "the writer put bytes into the FIFO");
    }
    void close_now() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// The program merging the big pair into a FIFO that the test reads from.
struct SaveIntoFifo {
    BigPair pair;
    std::string fifo;
    FifoReader reader;   // opened before the program, so that it finds a reader
    Program program;
    Merging merging;

    explicit SaveIntoFifo(const std::string& name)
        : pair(prepared(name)), fifo(e2e::temp_dir() + "/" + name + "-fifo"), reader(fifo),
          program({"-out", fifo, pair.left, pair.right}) {}
    static const std::string& prepared(const std::string& name) {
        e2e::prepare();
        return name;
    }

    // Chooses the right side, saves, and waits for the first bytes.
    void start() {
        ASSERT_TRUE(reader.is_open());
        merging = choose_right(fifo);
        ASSERT_NE(merging.main, 0u) << program.errors();
        ASSERT_EQ(merging.panes.size(), 2u);
        press_save(merging.main, merging.panes[0]);
        ASSERT_TRUE(reader.wait_for_bytes()) << "the program writes into the FIFO";
    }
};

// A reader that goes away while the program writes: the save fails with
// the system's reason, the program goes on, and leaving it says unsaved.
TEST(PipeOut, AReaderThatGoesAwayIsAFailedSave) {
    SaveIntoFifo save("gone");
    ASSERT_NO_FATAL_FAILURE(save.start());
    Program& program = save.program;
    const Merging& m = save.merging;
    save.reader.close_now();
    Window error = e2e::wait_for_window("Parlox Save Error");
    EXPECT_NE(error, 0u) << "the failed save is shown";
    EXPECT_TRUE(program.running()) << "ended with status " << program.wait();
    if (error) {
        e2e::focus(error);
        e2e::xdotool({"mousemove", "--window", std::to_string(error), "30", "30"});
        e2e::xdotool({"key", "Return"});
        e2e::wait_until([] { return !e2e::window_shown("Parlox Save Error"); },
                        "the save error goes");
    }
    e2e::close_window(m.main);
    ASSERT_TRUE(e2e::leave_past_exit_question()) << "the choices were never saved";
    EXPECT_EQ(program.wait(), 1) << "nothing was saved";
}

// A reader that never reads: the window still answers and repaints while
// the save waits, and File → Exit leaves, unsaved, once the question that
// unsaved choices ask is answered.
TEST(PipeOut, AReaderThatNeverReadsHoldsUpNothing) {
    SaveIntoFifo save("stuck");
    ASSERT_NO_FATAL_FAILURE(save.start());
    Program& program = save.program;
    const Merging& m = save.merging;
    // Clearing the choice repaints its row.
    EXPECT_TRUE(e2e::click_row(m.panes[1], 0)) << "the window answers while the save waits";
    ASSERT_TRUE(e2e::post_menu(m.main, 20)) << "the File menu";
    e2e::xdotool({"key", "x"});
    ASSERT_TRUE(e2e::leave_past_exit_question());
    EXPECT_EQ(program.wait(std::chrono::seconds(10)), 1) << "File → Exit leaves, unsaved";
}

}  // namespace
