// View → Find... on the built program: Ctrl+F typed into a pane opens the
// find dialog, and the text typed there with Return moves the panes.
#include "support.h"

namespace {

using e2e::Program;

std::string lines(int count, int changed) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i == 200 ? "where the needle is" : i == changed ? "changed" : "line") +
                std::string(" ") + std::to_string(i) + "\n";
    return text;
}

std::vector<unsigned long> picture(const e2e::Child& pane) {
    return e2e::grab(pane.window, 0, 0, pane.width, pane.height);
}

TEST(Find, CtrlFOpensTheFindDialogAndReturnFindsTheText) {
    std::string left = e2e::write_file("find-left", lines(300, 0));
    std::string right = e2e::write_file("find-right", lines(300, 5));
    Program program({"-geometry", "800x500", left, right});
    Window main = e2e::wait_for_window("Parlox");
    ASSERT_NE(main, 0u);
    std::vector<e2e::Child> two = e2e::drawn_panes(main);
    ASSERT_EQ(two.size(), 2u) << "the two panes are drawn";
    e2e::focus(main);
    EXPECT_FALSE(e2e::window_shown("Parlox Find"));

    e2e::xdotool({"mousemove", "--window", std::to_string(two[0].window), "20", "20"});
    e2e::xdotool({"key", "ctrl+f"});
    Window find = e2e::wait_for_window("Parlox Find");
    ASSERT_NE(find, 0u) << "Ctrl+F opened the find dialog";

    const auto before = picture(two[0]);
    // The keyboard is in the dialog's text field from the start.
    e2e::focus(find);
    e2e::xdotool({"type", "--delay", "5", "needle"});
    e2e::xdotool({"key", "Return"});
    e2e::wait_until([&] { return picture(two[0]) != before; }, "the panes move to the match");
    EXPECT_TRUE(e2e::window_shown("Parlox Find")) << "the dialog stays up";

    e2e::close_window(main);
    EXPECT_EQ(program.wait(), 1);
    EXPECT_EQ(program.errors(), "");
}

// The find field has the keyboard as soon as the dialog is up: the text
// typed right after Ctrl+F goes into it wherever the pointer rests, also
// when the main window had been given the keyboard, as a window manager
// gives it to the window a user works in.
TEST(Find, TextTypedRightAfterCtrlFGoesIntoTheFieldWhereverThePointerIs) {
    std::string left = e2e::write_file("focus-left", lines(300, 0));
    std::string right = e2e::write_file("focus-right", lines(300, 5));
    Program program({"-geometry", "800x500+0+0", left, right});
    Window main = e2e::wait_for_window("Parlox");
    ASSERT_NE(main, 0u);
    std::vector<e2e::Child> two = e2e::drawn_panes(main);
    ASSERT_EQ(two.size(), 2u);
    const struct {
        const char* what;
        std::string window;
        int x, y;
    } places[] = {{"over the left pane", std::to_string(two[0].window), 20, 20},
                  {"over the main window's edge", std::to_string(main), 3, 250},
                  {"outside every window", "root", 1000, 900}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        e2e::focus(main);
        e2e::xdotool({"mousemove", "--window", std::to_string(two[0].window), "20", "20"});
        // Back at the top, where the match is out of sight.
        e2e::xdotool({"key", "ctrl+Home"});
        e2e::xdotool({"key", "ctrl+f"});
        ASSERT_NE(e2e::wait_for_window("Parlox Find"), 0u) << "Ctrl+F opened the find dialog";
        // The top rows of the pane, which the dialog, up over the middle of
        // the main window, leaves uncovered.
        const auto top_rows = [&] { return e2e::grab(two[0].window, 0, 0, two[0].width, 60); };
        const auto before = top_rows();
        if (place.window == "root")
            e2e::xdotool({"mousemove", std::to_string(place.x), std::to_string(place.y)});
        else
            e2e::xdotool({"mousemove", "--window", place.window, std::to_string(place.x),
                          std::to_string(place.y)});
        e2e::xdotool({"type", "--delay", "5", "needle"});
        e2e::xdotool({"key", "Return"});
        e2e::wait_until([&] { return top_rows() != before; }, "the panes move to the match");
        e2e::xdotool({"key", "Escape"});
        e2e::wait_until([] { return !e2e::window_shown("Parlox Find"); },
                        "Escape in the field closes the dialog");
        // What was typed stays, selected: the next search types over it.
    }
    e2e::close_window(main);
    EXPECT_EQ(program.wait(), 1);
    EXPECT_EQ(program.errors(), "");
}

}  // namespace
