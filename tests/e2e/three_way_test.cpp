// The three-way merge from the command line: "-" for one of the three files,
// -empty for a base that is empty or the null device, -out and its exit
// statuses.
#include "support.h"

#include <string>
#include <vector>

namespace {

using e2e::Program;

// Saves with Ctrl+S typed into the main window.
void save_with_keys(Window main) {
    std::vector<e2e::Child> panes;
    e2e::wait_until([&] { return (panes = e2e::panes(main)).size() == 3; }, "three panes show");
    ASSERT_EQ(panes.size(), 3u);
    e2e::focus(main);
    e2e::xdotool({"mousemove", "--window", std::to_string(panes[0].window), "40", "40"});
    e2e::xdotool({"key", "ctrl+s"});
}

// Standard input as the base: the copy is compared like a file, and the
// merge of two separate changes needs no choice.
TEST(ThreeWayStart, StandardInputMayBeTheBase) {
    const std::string local = e2e::write_file("sb-local", "1\nL\n3\n4\n");
    const std::string remote = e2e::write_file("sb-remote", "1\n2\n3\nR\n");
    const std::string out = e2e::temp_dir() + "/sb-merged";
    Program program({"-out", out, local, "-", remote}, "1\n2\n3\n4\n");
    Window main = e2e::wait_for_window("Parlox: merging into " + out + " - no conflicts left");
    ASSERT_NE(main, 0u);
    save_with_keys(main);
    e2e::wait_until([&] { return e2e::read_file(out) == "1\nL\n3\nR\n"; }, "the merge is saved");
    EXPECT_EQ(e2e::read_file(out), "1\nL\n3\nR\n");
    e2e::close_window(main);
    EXPECT_EQ(program.wait(), 0) << program.errors();
    EXPECT_TRUE(e2e::named_stdin_copies().empty()) << "the copy of standard input is removed";
}

// Both added the file: git hands over an empty base (or the null device),
// which -empty accepts; different lines added are one conflict. Closed
// unsaved, the run says so by its status once the exit question is answered.
TEST(ThreeWayStart, EmptyBaseWithEmptyIsOneConflict) {
    const std::string local = e2e::write_file("eb-local", "a\nb\n");
    const std::string remote = e2e::write_file("eb-remote", "a\nc\n");
    const std::string empty = e2e::write_file("eb-base", "");
    const std::string out = e2e::temp_dir() + "/eb-merged";
    for (const std::string& base : {empty, std::string("/dev/null")}) {
        SCOPED_TRACE(base);
        Program program({"-empty", "-out", out, local, base, remote});
        Window main = e2e::wait_for_window("Parlox: merging into " + out + " - 1 conflict left");
        ASSERT_NE(main, 0u);
        e2e::close_window(main);
        ASSERT_TRUE(e2e::leave_past_exit_question());
        EXPECT_EQ(program.wait(), 1) << program.errors();
    }
    // Without -empty an empty base is refused as an empty side is.
    Program refused({local, empty, remote});
    ASSERT_NE(e2e::wait_for_window("Parlox Error"), 0u);
    refused.wait(std::chrono::milliseconds(200));
}

// Without -out and without confirmExit, a three-way merge still asks before
// it is left unsaved: its automatic choices are a merge in progress.
TEST(ThreeWayStart, LeavingUnsavedAsksFirstWithoutOut) {
    const std::string local = e2e::write_file("lu-local", "1\nL\n3\n");
    const std::string base = e2e::write_file("lu-base", "1\n2\n3\n");
    const std::string remote = e2e::write_file("lu-remote", "1\n2\nR\n");
    Program program({local, base, remote});
    Window main = e2e::wait_for_window("Parlox - no conflicts left");
    ASSERT_NE(main, 0u);
    e2e::close_window(main);
    ASSERT_TRUE(e2e::leave_past_exit_question());
    EXPECT_EQ(program.wait(), 1) << program.errors();
}

}  // namespace
