// A merge made from the keyboard alone: Ctrl+U to the next difference
// without a choice, Ctrl+L or Ctrl+R to choose its side, Ctrl+S and the save
// dialog's own keys; the saved file is compared byte for byte. No choice is
// made on a difference out of sight.
#include "support.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using e2e::Program;

std::string common(int stretch, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "shared line " + std::to_string(i) + " of stretch " + std::to_string(stretch) + "\n";
    return text;
}

struct Difference {
    std::string left, right;
    const char* key;     // the side chosen for it
};

TEST(KeyboardMerge, CtrlUThenCtrlLOrCtrlRForEachDifferenceAndCtrlSSaves) {
    e2e::prepare();
    const std::string dir = e2e::temp_dir() + "/work";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    // Far apart, so that every Ctrl+U scrolls; the last two share the last page.
    const std::vector<Difference> differences = {
        {"left one\n", "right one\nright one again\n", "ctrl+l"},
        {"left two\n", "", "ctrl+r"},
        {"", "right three\n", "ctrl+r"},
        {"left four\nleft four b\n", "right four\n", "ctrl+l"},
        {"left five\n", "right five\n", "ctrl+r"},
    };
    const int stretches[] = {20, 90, 120, 150, 5, 8};
    std::string left, right, expected;
    for (size_t i = 0; i < differences.size(); ++i) {
        const std::string shared = common(static_cast<int>(i), stretches[i]);
        left += shared + differences[i].left;
        right += shared + differences[i].right;
        expected += shared + (std::string(differences[i].key) == "ctrl+l" ? differences[i].left
                                                                           : differences[i].right);
    }
    const std::string tail = common(99, stretches[differences.size()]);
    left += tail;
    right += tail;
    expected += tail;
    const std::string left_path = e2e::write_file("work/mine.txt", left);
    const std::string right_path = e2e::write_file("work/theirs.txt", right);

    Program program({"-geometry", "900x700", left_path, right_path});
    Window main = e2e::wait_for_window("Parlox");
    ASSERT_NE(main, 0u);
    std::vector<e2e::Child> panes = e2e::drawn_panes(main);
    ASSERT_EQ(panes.size(), 2u);
    e2e::focus(main);
    // The keys go to the pane under the pointer; the pointer only rests there.
    e2e::xdotool({"mousemove", "--window", std::to_string(panes[0].window), "40", "40"});
    for (const Difference& d : differences) e2e::xdotool({"key", "ctrl+u", d.key});
    // Back at the top the last difference, still the current one, is far
    // out of sight: Ctrl+L brings it back into view and changes no choice.
    e2e::xdotool({"key", "ctrl+Home", "ctrl+l"});
    e2e::xdotool({"key", "ctrl+s"});

    Window dialog = e2e::wait_for_window("Parlox: Save Merged File");
    ASSERT_NE(dialog, 0u) << "every difference has a side: " << program.errors();
    e2e::focus(dialog);
    // The selection field has the keyboard focus: Ctrl+/ selects its text,
    // which the typed name replaces.
    const std::string merged = dir + "/merged.txt";
    e2e::xdotool({"key", "ctrl+slash"});
    e2e::xdotool({"type", "--delay", "5", merged});
    e2e::xdotool({"key", "Return"});
    e2e::wait_until([&] { return access(merged.c_str(), F_OK) == 0 &&
                                 !e2e::window_shown("Parlox: Save Merged File"); },
                    "the merged file is saved and the dialog goes");
    EXPECT_EQ(e2e::read_file(merged), expected);

    e2e::close_window(main);
    EXPECT_EQ(program.wait(), 1);
    EXPECT_EQ(program.errors(), "");
}

// Leaving with choices that were never saved asks first with -out (and
// with confirmExit); Cancel stays, OK leaves without saving. A saved merge,
// or no choice at all, leaves at once, as does a plain run by default.
TEST(KeyboardMerge, LeavingWithUnsavedChoicesAsksFirstWhereTheMergeIsAwaited) {
    e2e::prepare();
    const std::string left = e2e::write_file("ask-left.txt", "same\nleft\nsame\n");
    const std::string right = e2e::write_file("ask-right.txt", "same\nright\nsame\n");
    const std::string target = e2e::temp_dir() + "/ask-merged.txt";
    struct Case {
        const char* what;
        std::vector<std::string> options;
        bool choose, save, asks;
        int status;   // after OK where it asks
    } cases[] = {
        {"-out, a choice unsaved", {"-out", target}, true, false, true, 1},
        {"-out, the choice saved", {"-out", target}, true, true, false, 0},
        {"-out, no choice", {"-out", target}, false, false, false, 1},
        {"confirmExit, a choice unsaved", {"-xrm", "*confirmExit: true"}, true, false, true, 1},
        {"a plain run, a choice unsaved", {}, true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(target.c_str());
        std::vector<std::string> args = {"-geometry", "700x500"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {left, right});
        Program program(args);
        const bool out = c.options.size() == 2 && c.options[0] == "-out";
        Window main = e2e::wait_for_window(out ? "Parlox: merging into " + target : "Parlox");
        ASSERT_NE(main, 0u);
        std::vector<e2e::Child> panes = e2e::drawn_panes(main);
        ASSERT_EQ(panes.size(), 2u);
        e2e::focus(main);
        e2e::xdotool({"mousemove", "--window", std::to_string(panes[0].window), "40", "40"});
        if (c.choose) e2e::xdotool({"key", "ctrl+n", "ctrl+l"});
        if (c.save) {
            e2e::xdotool({"key", "ctrl+s"});
            e2e::wait_until([&] { return access(target.c_str(), F_OK) == 0; }, "the merge is saved");
        }
        e2e::xdotool({"key", "ctrl+q"});
        if (!c.asks) {
            EXPECT_EQ(program.wait(), c.save ? 0 : c.status);
            continue;
        }
        Window question = e2e::wait_for_window("Parlox Exit Question");
        ASSERT_NE(question, 0u);
        e2e::focus(question);
        e2e::xdotool({"key", "Escape"});
        ASSERT_TRUE(e2e::wait_until([] { return !e2e::window_shown("Parlox Exit Question"); },
                                    "Cancel takes the question away"));
        EXPECT_TRUE(program.running()) << "Cancel stays";
        // The window manager's close asks the same question; OK leaves.
        e2e::close_window(main);
        question = e2e::wait_for_window("Parlox Exit Question");
        ASSERT_NE(question, 0u);
        e2e::focus(question);
        e2e::xdotool({"key", "Return"});
        EXPECT_EQ(program.wait(), c.status);
        EXPECT_NE(access(target.c_str(), F_OK), 0) << "nothing was saved";
    }
}

}  // namespace
