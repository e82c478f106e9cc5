// Folder arguments of the built program: a folder beside a file, and
// entries an ordinary user may not read, reported once.
#include "support.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using e2e::Program;

// How many mapped top-level windows have this title.
int windows_titled(const std::string& title) {
    Display* display = e2e::display();
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned count = 0;
    int found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            char* name = nullptr;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                XFetchName(display, children[i], &name) && name) {
                found += title == name;
            }
            if (name) XFree(name);
        }
        if (children) XFree(children);
    }
    return found;
}

// diff compares a file with the file of its name in a folder given beside
// it, whichever side the folder is on.
TEST(Folders, AFolderBesideAFileStandsForTheFileOfItsName) {
    e2e::prepare();
    const std::string dir = e2e::temp_dir() + "/beside";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string inside = e2e::write_file("beside/notes.txt", "one\nTWO\n");
    const std::string outside = e2e::write_file("notes.txt", "one\ntwo\n");
    const unsigned long changed = e2e::pixel_of("yellow"), same = e2e::pixel_of("grey");
    for (const auto& args : {std::vector<std::string>{outside, dir}, std::vector<std::string>{dir, outside}}) {
        SCOPED_TRACE(args[0]);
        Program program(args);
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u) << program.errors();
        EXPECT_FALSE(e2e::window_shown("Parlox Error")) << "the folder was refused";
        std::vector<e2e::Child> two = e2e::drawn_panes(main);
        ASSERT_EQ(two.size(), 2u);
        EXPECT_EQ(e2e::row_background(two[0], 0), same);
        EXPECT_EQ(e2e::row_background(two[0], 1), changed);
        EXPECT_EQ(e2e::row_background(two[1], 1), changed);
        e2e::close_window(main);
        EXPECT_EQ(program.wait(), 1) << "the files differ";
    }
}

// As an ordinary user: files and a folder that user may not read are listed
// and reported in one dialog, not one per entry, and the comparison of the
// rest goes on. Such entries make the exit status 2.
TEST(Folders, UnreadableEntriesAreReportedOnce) {
    e2e::prepare();
    ASSERT_EQ(chmod(e2e::temp_dir().c_str(), 0711), 0);
    const std::string left = e2e::temp_dir() + "/left", right = e2e::temp_dir() + "/right";
    for (const std::string& root : {left, right}) {
        ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root + "/locked").c_str(), 0700), 0);
    }
    for (const char* side : {"left", "right"}) {
        for (int i = 0; i < 5; ++i) {
            const std::string name = std::string(side) + "/secret" + std::to_string(i);
            ASSERT_EQ(chmod(e2e::write_file(name, "secret\n").c_str(), 0600), 0);
        }
        e2e::write_file(std::string(side) + "/locked/inside", "i\n");
        e2e::write_file(std::string(side) + "/open.txt", side);
    }
    Program program({"--reuid=nobody", "--regid=nogroup", "--clear-groups", PARLOX_BINARY, left, right}, "",
                    "/usr/bin/setpriv");
    const Window folders = e2e::wait_for_window("Parlox Folders: " + left + "  " + right);
    ASSERT_NE(folders, 0u) << program.errors();
    ASSERT_NE(e2e::wait_for_window("Parlox Folder Error"), 0u);
    // Given time for more to come, none does.
    EXPECT_FALSE(e2e::holds_within([] { return windows_titled("Parlox Folder Error") > 1; },
                                   std::chrono::milliseconds(1500)));
    EXPECT_EQ(windows_titled("Parlox Folder Error"), 1);
    EXPECT_FALSE(e2e::window_shown("Parlox Error"));
    e2e::close_window(folders);
    EXPECT_EQ(program.wait(), 2) << "entries were not comparable";
}

// Reading never holds the window: while a pair of 64 GB (sparse files,
// which take no room but minutes to read) is being compared, the rows found
// so far are drawn and closing the window ends the program at once, with
// the status of what was found.
TEST(Folders, TheWindowAnswersAndLeavesWhileFilesAreRead) {
    e2e::prepare();
    const std::string left = e2e::temp_dir() + "/left", right = e2e::temp_dir() + "/right";
    for (const std::string& root : {left, right}) {
        ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
        ASSERT_EQ(truncate(e2e::write_file(root.substr(root.rfind('/') + 1) + "/big", "").c_str(), 64LL << 30), 0)
            << std::strerror(errno);
    }
    e2e::write_file("left/a.txt", "short\n");
    e2e::write_file("right/a.txt", "longer\n");
    Program program({left, right});
    const Window folders = e2e::wait_for_window("Parlox Folders: " + left + "  " + right);
    ASSERT_NE(folders, 0u) << program.errors();
    std::vector<e2e::Child> leaves = e2e::leaves(folders);
    const auto list = std::max_element(leaves.begin(), leaves.end(), [](const auto& a, const auto& b) {
        return a.width * a.height < b.width * b.height;
    });
    ASSERT_NE(list, leaves.end());
    EXPECT_TRUE(e2e::wait_until([&] { return e2e::row_background(*list, 0, 15) == e2e::pixel_of("yellow"); },
                                "a.txt is drawn as different"));
    const auto closed = std::chrono::steady_clock::now();
    e2e::close_window(folders);
    EXPECT_EQ(program.wait(std::chrono::seconds(5)), 1) << "a difference was found";
    EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(2));
}

}  // namespace
