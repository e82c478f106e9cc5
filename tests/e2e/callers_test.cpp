// The options for tools that call the program on a pair of files, as
// version-control systems do: -empty takes empty files and the null device as
// empty sides, -out names the merged file, saved without a dialog, and the
// exit status then says whether the merge was made.
#include "support.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using e2e::Program;

// True once the menu bar shows its labels: the program has entered its main
// loop and answered the first exposures, after it asked for any dialog of
// its start-up to be mapped.
bool menu_bar_drawn(Window main) {
    std::vector<unsigned long> pixels = e2e::grab(main, 0, 0, 200, 25);
    return std::any_of(pixels.begin(), pixels.end(),
                       [&](unsigned long pixel) { return pixel != pixels[0]; });
}


// Ctrl+S, the save item's accelerator, typed with the pointer over a pane;
// the caller waits for what the save leads to.
void press_save(Window main, const e2e::Child& pane) {
    e2e::focus(main);
    e2e::xdotool({"mousemove", "--window", std::to_string(pane.window), "40", "100"});
    e2e::xdotool({"key", "ctrl+s"});
}

// Presses the OK button of an error dialog (its default button) and waits
// for the dialog to go.
void dismiss(Window dialog, const std::string& title) {
    e2e::focus(dialog);
    e2e::xdotool({"mousemove", "--window", std::to_string(dialog), "30", "30"});
    e2e::xdotool({"key", "Return"});
    e2e::wait_until([&] { return !e2e::window_shown(title); }, title + " goes away");
}

bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Waits until the file holds exactly these bytes.
bool wait_for_content(const std::string& path, const std::string& bytes) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (exists(path) && e2e::read_file(path) == bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

const std::string text = "first line\nsecond line\n";

TEST(Empty, EmptySidesShowTheOtherFileWhollyInsertedOrDeleted) {
    e2e::prepare();
    const std::string file = e2e::write_file("text", text);
    const std::string empty = e2e::write_file("empty", "");
    const unsigned long blank = e2e::pixel_of("grey66"), insert = e2e::pixel_of("orange");
    struct Case {
        std::vector<std::string> files;
        int status;
        std::optional<std::pair<unsigned long, unsigned long>> first_row;
    } cases[] = {
        {{"/dev/null", file}, 1, std::pair{blank, insert}},
        {{file, "/dev/null"}, 1, std::pair{insert, blank}},
        {{empty, file}, 1, std::pair{blank, insert}},
        {{file, empty}, 1, std::pair{insert, blank}},
        {{"/dev/null", "/dev/null"}, 0, std::nullopt},
        {{empty, "/dev/null"}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files[0] + " against " + c.files[1]);
        Program program({"-empty", c.files[0], c.files[1]});
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u);
        // An error dialog that must not come would have been mapped by then.
        ASSERT_TRUE(e2e::wait_until([&] { return menu_bar_drawn(main); }, "the menu bar is drawn"));
        EXPECT_FALSE(e2e::window_shown("Parlox Error"));
        EXPECT_FALSE(e2e::window_shown("Diff Errors"));
        std::vector<e2e::Child> two = e2e::panes(main);
        ASSERT_EQ(two.size(), 2u);
        if (c.first_row) {
            EXPECT_TRUE(e2e::wait_until([&] {
                return e2e::row_background(two[0], 0) == c.first_row->first &&
                       e2e::row_background(two[1], 0) == c.first_row->second;
            }, "the first row shows its colours"));
        }
        e2e::close_window(main);
        EXPECT_EQ(program.wait(), c.status);
        EXPECT_EQ(program.errors(), "");
    }

    // Two empty sides are the same: -quit ends at once.
    Program same({"-empty", "-quit", empty, "/dev/null"});
    EXPECT_EQ(same.wait(), 0);
    EXPECT_FALSE(e2e::window_shown("Parlox"));

    // Other devices stay refused, and without -empty so do empty sides.
    for (std::vector<std::string> args : {std::vector<std::string>{"-empty", "/dev/zero", file},
                                          std::vector<std::string>{"/dev/null", file},
                                          std::vector<std::string>{file, empty}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        Program program(args);
        EXPECT_NE(e2e::wait_for_window("Parlox Error"), 0u);
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u);
        e2e::close_window(main);
        EXPECT_EQ(program.wait(), 2);
    }
}

// Choosing and saving an empty side: the null device's side of an added
// file drops its lines, the other side keeps them; two empty sides save an
// empty file.
TEST(Empty, ChoicesAgainstAnEmptySideAreSaved) {
    e2e::prepare();
    const std::string file = e2e::write_file("added", text);
    struct Case {
        std::vector<std::string> files;
        int pane;                   // clicked on the first row; -1: nothing to choose
        std::string saved;
    } cases[] = {
        {{"/dev/null", file}, 1, text},
        {{"/dev/null", file}, 0, ""},
        {{file, "/dev/null"}, 0, text},
        {{"/dev/null", "/dev/null"}, -1, ""},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files[0] + " against " + c.files[1] + ", pane " + std::to_string(c.pane));
        const std::string out = e2e::temp_dir() + "/saved-" + std::to_string(++serial);
        Program program({"-empty", "-out", out, c.files[0], c.files[1]});
        Window main = e2e::wait_for_window("Parlox: merging into " + out);
        ASSERT_NE(main, 0u);
        ASSERT_TRUE(e2e::wait_until([&] { return menu_bar_drawn(main); }, "the menu bar is drawn"));
        std::vector<e2e::Child> two = e2e::panes(main);
        ASSERT_EQ(two.size(), 2u);
        if (c.pane >= 0) {
            // The row is drawn in the colours of an added file before it is clicked.
            const e2e::Child& pane = two[static_cast<size_t>(c.pane)];
            const unsigned long blank = e2e::pixel_of("grey66"), insert = e2e::pixel_of("orange");
            ASSERT_TRUE(e2e::wait_until([&] {
                unsigned long background = e2e::row_background(pane, 0);
                return background == blank || background == insert;
            }, "the row shows the colours of an added file"));
            ASSERT_TRUE(e2e::click_row(pane, 0));
        }
        press_save(main, two[0]);
        EXPECT_TRUE(wait_for_content(out, c.saved));
        e2e::close_window(main);
        EXPECT_EQ(program.wait(), 0);
    }
}

const std::string left_text = "same\nleft\nend\n";
const std::string right_text = "same\nright\nend\n";
const std::string merged_right = "same\nright\nend\n";

TEST(Out, SavesStraightIntoTheNamedFile) {
    e2e::prepare();
    const std::string left = e2e::write_file("out-left", left_text);
    const std::string right = e2e::write_file("out-right", right_text);
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "into a new file");
        const std::string out = e2e::temp_dir() + (existing ? "/existing.txt" : "/new.txt");
        if (existing) e2e::write_file("existing.txt", "old content\n");
        Program program({"-out", out, left, right});
        Window main = e2e::wait_for_window("Parlox: merging into " + out);
        ASSERT_NE(main, 0u);
        std::vector<e2e::Child> two = e2e::drawn_panes(main);
        ASSERT_EQ(two.size(), 2u) << "the pair is drawn";

        // Not before every difference has a side.
        press_save(main, two[0]);
        Window refused = e2e::wait_for_window("Save Error");
        ASSERT_NE(refused, 0u);
        dismiss(refused, "Save Error");
        EXPECT_EQ(exists(out), existing);
        if (existing) {
            EXPECT_EQ(e2e::read_file(out), "old content\n");
        }

        ASSERT_TRUE(e2e::click_row(two[1], 1));
        press_save(main, two[0]);
        EXPECT_TRUE(wait_for_content(out, merged_right));
        EXPECT_FALSE(e2e::window_shown("Parlox: Save Merged File")) << "no file dialog";
        EXPECT_FALSE(e2e::window_shown("Parlox Save Question")) << "no overwrite question";
        e2e::close_window(main);
        EXPECT_EQ(program.wait(), 0);
        EXPECT_EQ(program.errors(), "");
    }
}

// Exit statuses when nothing was saved: 1 after a comparison, 2 when the
// files could not be compared; the named file is not touched.
TEST(Out, ExitStatusSaysWhetherTheMergeWasMade) {
    e2e::prepare();
    const std::string left = e2e::write_file("st-left", left_text);
    const std::string right = e2e::write_file("st-right", right_text);
    const std::string out = e2e::temp_dir() + "/untouched.txt";
    e2e::write_file("untouched.txt", "conflict\n");
    struct Case {
        std::vector<std::string> args;
        bool window;
        int status;
    } cases[] = {
        {{"-out", out, left, right}, true, 1},
        {{"-out", out, left, left}, true, 1},
        {{"-out", out, "-quit", left, left}, false, 1},
        {{"-out", out, e2e::temp_dir() + "/missing", right}, true, 2},
        {{"-out", out, "-xrm", "*diffCommand: /nonexistent/diff", left, right}, true, 2},
        {{"-out", out}, true, 2},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& arg : c.args) trace += arg + " ";
        SCOPED_TRACE(trace);
        Program program(c.args);
        if (c.window) {
            Window main = e2e::wait_for_window("Parlox: merging into " + out);
            ASSERT_NE(main, 0u);
            e2e::close_window(main);
        }
        EXPECT_EQ(program.wait(), c.status);
        EXPECT_FALSE(e2e::window_shown("Parlox: merging into " + out));
        EXPECT_EQ(e2e::read_file(out), "conflict\n");
    }
    // Without -out the statuses stay those of diff.
    Program plain({left, left});
    Window main = e2e::wait_for_window("Parlox");
    ASSERT_NE(main, 0u);
    e2e::close_window(main);
    EXPECT_EQ(plain.wait(), 0);
}

// As an ordinary user, into a folder that user may not write: the save
// error is shown, the folder keeps what it had, and as nothing was saved the
// exit status is 1.
TEST(Out, FolderThatCannotBeWritten) {
    e2e::prepare();
    // The user needs to reach the inputs, but not to write the folder.
    ASSERT_EQ(chmod(e2e::temp_dir().c_str(), 0711), 0);
    const std::string folder = e2e::temp_dir() + "/locked";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string left = e2e::write_file("locked/left", left_text);
    const std::string right = e2e::write_file("locked/right", right_text);
    const std::string existing = e2e::write_file("locked/existing.txt", "conflict\n");
    for (const std::string& out : {folder + "/new.txt", existing}) {
        SCOPED_TRACE(out);
        Program program({"--reuid=nobody", "--regid=nogroup", "--clear-groups", PARLOX_BINARY,
                         "-out", out, left, right},
                        "", "/usr/bin/setpriv");
        Window main = e2e::wait_for_window("Parlox: merging into " + out);
        ASSERT_NE(main, 0u) << program.errors();
        std::vector<e2e::Child> two = e2e::drawn_panes(main);
        ASSERT_EQ(two.size(), 2u) << "the pair is drawn";
        ASSERT_TRUE(e2e::click_row(two[1], 1));
        press_save(main, two[0]);
        Window error = e2e::wait_for_window("Parlox Save Error");
        EXPECT_NE(error, 0u);
        if (error) dismiss(error, "Parlox Save Error");
        EXPECT_FALSE(e2e::window_shown("Parlox Save Error"));
        e2e::close_window(main);
        ASSERT_TRUE(e2e::leave_past_exit_question()) << "the choice was never saved";
        EXPECT_EQ(program.wait(), 1);
    }
    EXPECT_FALSE(exists(folder + "/new.txt"));
    EXPECT_EQ(e2e::read_file(existing), "conflict\n");
    size_t entries = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* entry = readdir(d)) entries += entry->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(entries, 3u) << "no stray file in the folder";
}

}  // namespace
