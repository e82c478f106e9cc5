// Start-up state and the toolkit warning filter, in process.
#include "harness.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {


// The static flag lets the first caller start the program, with no file arguments, and turns later
// calls into no-ops. Both tests therefore share one running instance, and either can run first or
// alone.
void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    harness::start_parlox({});
}

TEST(Startup, NoFilesShowsThePlaceholderWithSingleSideItemsOff) {
    start_once();
    EXPECT_TRUE(session().no_files);
    EXPECT_EQ(session().name[LEFT], "(no file)");
    EXPECT_EQ(session().name[RIGHT], "(no file)");
    ASSERT_NE(session().diff, nullptr);
    EXPECT_EQ(session().diff->status, 2);
    EXPECT_TRUE(XtIsRealized(toplevel));
    // Indexed by the number in the button's name: item 1 looks up "button_1" and expects it
    // insensitive. Only the first and last entries stay usable without files.
    const bool expected[] = {true, false, false, false, true};
    for (int item = 0; item < 5; ++item) {
        std::string name = "button_" + std::to_string(item);
        Widget button = XtNameToWidget(main_widgets().file_menu, name.c_str());
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(XtIsSensitive(button), expected[item]) << name;
    }
}

TEST(Startup, WarningFilterDropsTheQuietWarningsOnly) {
    // Start-up installs the filter.
    start_once();
    // An empty `printed` means the warning must be swallowed. The last row shows that "linenum"
    // without a following l or r still gets through.
    struct Case {
        const char* message;
        const char* printed;
    } cases[] = {
        {"bad value for linenuml columns", ""},
        {"linenumr: something", ""},
        {"translation for osfBeginData unknown", ""},
        {"no osfEndData key", ""},
        {"The specified slider size is less than 1", ""},
        {"The scrollbar page increment is less than 1", ""},
        {"Some other trouble", "Xt Warning: Some other trouble\n"},
        {"linenum only", "Xt Warning: linenum only\n"},
    };
    // The whole captured text is compared, so prefix and newline count too.
    for (const Case& c : cases)
        EXPECT_EQ(harness::stderr_of([&] { XtAppWarning(app_context, const_cast<String>(c.message)); }),
                  c.printed)
            << c.message;
}

}  // namespace
