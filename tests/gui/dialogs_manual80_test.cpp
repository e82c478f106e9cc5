// The manual page window with the built-in command, then with output of
// exactly 80 bytes: the shortest output that counts as a page.
#include "dialogs_support.h"

#include "manual.h"

#include <cstdlib>
#include <string>

namespace {

void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    // No manual page can be found: the built-in command prints a short complaint.
    std::string empty_dir = harness::write_file("no_pages", "");
    empty_dir = empty_dir.substr(0, empty_dir.rfind('/'));
    setenv("MANPATH", empty_dir.c_str(), 1);
    harness::start_parlox({});
}

}  // namespace

TEST(ManualDefault, TheBuiltInCommandIsRunWithoutAResource) {
    start_once();
    show_manual(toplevel);
    harness::settle();
    Widget error = dialogs::shown_named("manualerr");
    ASSERT_NE(error, nullptr);
    std::string message = dialogs::message_of(error);
    const std::string expected_start =
        "Shell command (resource \"manCommand\"):\n\n    \"(man parlox | col -b) 2>&1\"\n\n"
        "produced this output: \n\n    \"";
    EXPECT_EQ(message.substr(0, expected_start.size()), expected_start);
    // Only the first line of the complaint is quoted.
    EXPECT_EQ(message.find('\n', expected_start.size()), std::string::npos) << message;
    dialogs::click(XmMessageBoxGetChild(error, XmDIALOG_OK_BUTTON));
}

TEST(ManualEighty, EightyBytesOpenTheWindow) {
    start_once();
    const std::string page = std::string(39, 'a') + "\n" + std::string(39, 'b') + "\n";
    ASSERT_EQ(page.size(), 80u);
    XrmDatabase database = XtDatabase(XtDisplay(toplevel));
    XrmPutStringResource(&database, "*manCommand",
                         ("printf '" + std::string(39, 'a') + "\\n" + std::string(39, 'b') + "\\n'")
                             .c_str());
    size_t errors_before = dialogs::all_named("manualerr").size();
    show_manual(toplevel);
    harness::settle();
    EXPECT_EQ(dialogs::all_named("manualerr").size(), errors_before);
    Widget box = dialogs::shown_named("manualpage");
    ASSERT_NE(box, nullptr);
    char* value = XmTextGetString(XtNameToWidget(XtParent(box), "*help_text"));
    EXPECT_TRUE(value && value == page);
    XtFree(value);
}
