// Errors found at start-up: their dialogs come up with the main window,
// above it, and hold it until they are dismissed.
#include "support.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

using e2e::Program;

// The mapped top-level windows, bottom of the stack first.
std::vector<Window> stacking_order() {
    Display* display = e2e::display();
    // Waits until the server has handled the requests already sent on this connection; False keeps
    // queued events instead of discarding them.
    XSync(display, False);
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> order;
    // XQueryTree lists children bottom to top, so a larger index in the result means nearer the
    // viewer.
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // An unmapped window keeps its place in the stack, so it has to be filtered out here.
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                order.push_back(children[i]);
        }
        if (children) XFree(children);
    }
    return order;
}

// Clicks the first menu-bar entry of the main window.
void click_file_menu(Window main) {
    // With --window the coordinates count from the window's own top left corner, so the click
    // lands right wherever the window is placed.
    e2e::xdotool({"mousemove", "--window", std::to_string(main), "12", "12", "click", "1"});
}

TEST(StartupDialogs, ComeUpAboveTheMainWindowAndHoldIt) {
    e2e::prepare();
    std::string left = e2e::write_file("sd-left", "one\ntwo\n");
    std::string right = e2e::write_file("sd-right", "one\n2\n");
    // Each case provokes a different start-up error: a missing file, two values of the defaults
    // version, and an option that diff rejects.
    struct Case {
        std::vector<std::string> args;
        std::string title;
    } cases[] = {
        {{e2e::temp_dir() + "/missing", right}, "Parlox Error"},
        {{"-xrm", "Parlox.appDefaultsVersion: 0", left, right}, "No Application Defaults"},
        {{"-xrm", "Parlox.appDefaultsVersion: 2", left, right}, "Wrong Application Defaults"},
        {{"-args", "--no-such-option", left, right}, "Diff Errors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Program program(c.args);
        Window dialog = e2e::wait_for_window(c.title);
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(dialog, 0u);
        ASSERT_NE(main, 0u);
        std::vector<Window> order = stacking_order();
        // A window not found gets the index order.size(). The two ASSERT_LT checks rule that out
        // first; otherwise an absent dialog would count as above everything and pass the
        // comparison.
        auto dialog_at = std::find(order.begin(), order.end(), dialog) - order.begin();
        auto main_at = std::find(order.begin(), order.end(), main) - order.begin();
        ASSERT_LT(dialog_at, static_cast<long>(order.size()));
        ASSERT_LT(main_at, static_cast<long>(order.size()));
        EXPECT_GT(dialog_at, main_at) << "the dialog is beneath the main window";

        // The dialog is application-modal: the main window's menu bar does
        // not answer while it is up, and does once it is gone.
        ASSERT_FALSE(e2e::menu_posted());
        click_file_menu(main);
        EXPECT_FALSE(e2e::holds_within(e2e::menu_posted, std::chrono::milliseconds(1000)))
            << "a menu came up under the modal dialog";
        e2e::close_window(dialog);
        // Closing is asynchronous, so the menu is tried only after the dialog has gone.
        ASSERT_TRUE(e2e::wait_until([&] { return !e2e::window_shown(c.title); },
                                    c.title + " goes away"));
        // The menu answering now shows that the silence before came from the dialog, not from a
        // menu bar that never works.
        ASSERT_TRUE(e2e::post_menu(main, 12)) << "the File menu";
        e2e::xdotool({"key", "Escape"});
        e2e::wait_until([] { return !e2e::menu_posted(); }, "Escape takes the menu away");
        e2e::close_window(main);
        // Here wait() gives -1 for a program still running, so any exit status passes as long as
        // the program ends.
        EXPECT_NE(program.wait(), -1);
    }
}

}  // namespace

namespace {

TEST(StartupDialogs, AVeryLongLineOfDiffOutputComesUpWithinTheScreen) {
    e2e::prepare();
    std::string left = e2e::write_file("long-left", "one\n");
    std::string right = e2e::write_file("long-right", "two\n");
    // One line of 262,000 characters that is no change command, as diff -u
    // gives on a minified file.
    std::string fake = e2e::write_file(
        "long-line-diff", "#!/bin/sh\nhead -c 262000 /dev/zero | tr '\\0' x\necho\nexit 2\n");
    // The script stands in for diff, so it must be executable. It ignores its arguments, prints
    // the long line and exits with 2, diff's status for trouble.
    chmod(fake.c_str(), 0755);
    Program program({"-xrm", "*diffCommand: " + fake, left, right});
    Window dialog = e2e::wait_for_window("Diff Errors");
    ASSERT_NE(dialog, 0u);
    Display* display = e2e::display();
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, dialog, &attributes));
    int x = 0, y = 0;
    Window child;
    // The position in attributes is relative to the parent, which may be a window manager's frame;
    // the screen checks need root coordinates.
    XTranslateCoordinates(display, dialog, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    // The sum is the first column past the window, so equality still fits: x 100 and width 924
    // just fill a screen 1024 wide.
    EXPECT_LE(x + attributes.width, DisplayWidth(display, DefaultScreen(display)));
    EXPECT_LE(y + attributes.height, DisplayHeight(display, DefaultScreen(display)));
    e2e::close_window(dialog);
    Window main = e2e::wait_for_window("Parlox");
    ASSERT_NE(main, 0u);
    // Dismissing the dialog must leave the program running; only closing the main window ends it.
    EXPECT_TRUE(program.running());
    e2e::close_window(main);
    EXPECT_EQ(program.wait(), 2);
    EXPECT_EQ(program.errors(), "");
}

}  // namespace
