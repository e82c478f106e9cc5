// The waits the end-to-end tests are built on: a wait that times out fails
// its test, and the menu condition sees menus and nothing else.
#include "support.h"

#include <gtest/gtest-spi.h>

#include <X11/Xatom.h>

namespace {

using e2e::Program;
using namespace std::chrono_literals;

TEST(Waits, AWaitThatTimesOutFailsTheTestAndSaysWhatItWaitedFor) {
    e2e::prepare();
    bool result = true;
    EXPECT_NONFATAL_FAILURE(result = e2e::wait_until([] { return false; }, "pigs fly", 100ms),
                            "waited 100 ms in vain until pigs fly");
    EXPECT_FALSE(result);
    Window window = 1;
    EXPECT_NONFATAL_FAILURE(window = e2e::wait_for_window("No Such Window", 100ms),
                            "until a window titled \"No Such Window\" is shown");
    EXPECT_EQ(window, 0u);

    // A condition that comes true in time passes, and fails nothing.
    int polls = 0;
    EXPECT_TRUE(e2e::wait_until([&] { return ++polls == 3; }, "the third poll", 10s));
    EXPECT_EQ(polls, 3);
    // What must not happen is asked without failing.
    EXPECT_FALSE(e2e::holds_within([] { return false; }, 100ms));
}

// Motif's drag window, an override-redirect window mapped at start-up and
// kept by the server, is not taken for a menu; a posted menu is, until it
// goes, and walking right brings up the next one.
TEST(Waits, MenuPostedSeesTheMenuAndNotTheDragWindow) {
    const std::string file = e2e::write_file("waits-a", "one\n");
    Program program({"-geometry", "600x400", file, file});
    Window main = e2e::wait_for_window("Parlox");
    ASSERT_NE(main, 0u);
    ASSERT_EQ(e2e::drawn_panes(main).size(), 2u);

    // The drag window is there, mapped and override-redirect, as the case needs.
    Display* display = e2e::display();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, DefaultRootWindow(display),
                                 XInternAtom(display, "_MOTIF_DRAG_WINDOW", False), 0, 1, False,
                                 XA_WINDOW, &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    const Window drag = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, drag, &attributes));
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_EQ(attributes.map_state, IsViewable);

    EXPECT_FALSE(e2e::menu_posted()) << "no menu is up yet";
    e2e::focus(main);
    ASSERT_TRUE(e2e::post_menu(main, 20)) << "the File menu";
    const Window file_menu = e2e::posted_menu();
    // The menus share one shell: each is told by its own row column.
    e2e::walk_menus_right(1);
    const Window view_menu = e2e::posted_menu();
    EXPECT_NE(view_menu, 0u);
    EXPECT_NE(view_menu, file_menu);
    XWindowAttributes file_place, view_place;
    ASSERT_TRUE(XGetWindowAttributes(display, file_menu, &file_place));
    EXPECT_NE(file_place.map_state, IsViewable) << "the File menu went";
    ASSERT_TRUE(XGetWindowAttributes(display, view_menu, &view_place));
    EXPECT_EQ(view_place.map_state, IsViewable);
    e2e::xdotool({"key", "Escape"});
    e2e::wait_until([] { return !e2e::menu_posted(); }, "Escape takes the menu away");
    EXPECT_FALSE(e2e::holds_within(e2e::menu_posted, 300ms)) << "and it stays away";

    e2e::close_window(main);
    EXPECT_EQ(program.wait(), 0);
}

}  // namespace
