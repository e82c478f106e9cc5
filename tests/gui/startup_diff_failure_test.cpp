// Start-up whose first comparison fails: the window opens with no files.
#include "dialogs_support.h"
#include "harness.h"

#include <string>

namespace {

TEST(StartupDiffFailure, LeavesNoFilesAndShowsTheComplaintOverTheWindow) {
    harness::start_display();
    const std::string left = harness::write_file("failing-left", "a\n");
    const std::string right = harness::write_file("failing-right", "b\n");
    harness::start_parlox({"-xrm", "*diffCommand: /nonexistent/diff", left, right});
    harness::settle();

    ASSERT_NE(session().diff, nullptr);
    EXPECT_EQ(session().diff->status, 2);
    EXPECT_TRUE(session().no_files);
    EXPECT_FALSE(session().path[LEFT]) << "a failed pair is forgotten";
    EXPECT_FALSE(session().path[RIGHT]);
    EXPECT_EQ(session().name[LEFT], "(no file)");
    EXPECT_EQ(session().name[RIGHT], "(no file)");
    // Open both and Exit only: nothing to reload one side of or to save.
    const bool expected[] = {true, false, false, false, true};
    for (int item = 0; item < 5; ++item) {
        const std::string name = "button_" + std::to_string(item);
        Widget button = XtNameToWidget(main_widgets().file_menu, name.c_str());
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(XtIsSensitive(button), expected[item]) << name;
    }
    EXPECT_NE(harness::find_dialog("Diff Errors"), nullptr);
}

// A pair diff calls binary: the report shows diff's command line and its
// complaint as plain text, one blank between words and no line feed (nor a
// glyph standing for one) after the complaint.
TEST(StartupDiffFailure, ABinaryPairIsReportedInPlainLines) {
    harness::start_display();
    const std::string left = harness::write_file("binary-left", std::string("a\0b\n", 4));
    const std::string right = harness::write_file("binary-right", std::string("a\0c\n", 4));
    harness::start_parlox({left, right});
    harness::settle();

    EXPECT_EQ(session().diff->status, 2);
    Widget report = harness::find_dialog("Diff Error");
    if (!report) report = harness::find_dialog("Diff Errors");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(dialogs::error_message_of(dialogs::dialog_box(report)),
              "diff command line:\n\n    \"diff " + left + " " + right +
                  "\"\n\nproduced this output:\n\nBinary files " + left + " and " + right +
                  " differ");
}

}  // namespace
