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

}  // namespace
