// The main window when no application defaults file is found: only the two
// built-in labels, every other item named by its widget name.
#include "view_support.h"

#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

void start_without_defaults() {
    static bool started = false;
    if (started) return;
    started = true;
    harness::start_display();
    // Started here rather than through the harness, which points the
    // toolkit at the source tree's defaults file.
    setenv("XUSERFILESEARCHPATH", "/nonexistent/%N", 1);
    static char program[] = "parlox";
    static char* argv[] = {program, nullptr};
    start_up(1, argv);
    harness::settle();
}

}  // namespace

TEST(Fallback, OnlyFileAndExitAreLabelled) {
    start_without_defaults();
    EXPECT_EQ(app_resources.app_defaults_version, 0);
    struct Case {
        Widget menu;
        const char* item;
        const char* label;
    } cases[] = {
        {main_widgets().menubar, "button_0", "File"},         {main_widgets().menubar, "button_1", "button_1"},
        {main_widgets().menubar, "button_4", "button_4"},     {main_widgets().file_menu, "button_0", "button_0"},
        {main_widgets().file_menu, "button_4", "Exit"},       {main_widgets().view_menu, "button_1", "button_1"},
        {main_widgets().options_menu, "button_2", "button_2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(harness::label_of(XtNameToWidget(c.menu, c.item)), c.label)
            << XtName(c.menu) << " " << c.item;
    EXPECT_NE(harness::find_dialog("No Application Defaults"), nullptr);
}

TEST(Fallback, KeysStillReachThePanes) {
    start_without_defaults();
    // Without the defaults file the toolkit's own focus policy applies. The
    // missing-defaults dialog holds the input while it is up, so it goes first.
    if (Widget dialog = harness::find_dialog("No Application Defaults")) {
        XtDestroyWidget(dialog);
        harness::settle();
    }
    std::string left = harness::numbered_lines("a", 300);
    harness::load_pair(left, left + "b\n");
    harness::type_key(main_widgets().left_text, XK_Next);
    EXPECT_GT(main_view().position().top_row, 0);
    int after_page = main_view().position().top_row;
    harness::type_key(main_widgets().right_text, XK_Down);
    EXPECT_EQ(main_view().position().top_row, after_page + 1);
}
