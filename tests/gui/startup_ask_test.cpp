// -ask with one file: the window opens with that file named on the left and
// no comparison yet, and the open dialog asks for the right one; once it is
// chosen the pair is compared like any other.
#include "dialogs_support.h"
#include "harness.h"

#include <string>

namespace {

TEST(StartupAsk, OneFileGoesOnTheLeftAndTheDialogAsksForTheRight) {
    harness::start_display();
    const std::string left = harness::write_file("ask-left", "a\nb\n");
    const std::string right = harness::write_file("ask-right", "a\nc\n");
    harness::start_parlox({"-ask", left});
    harness::settle();

    EXPECT_TRUE(session().no_files) << "nothing compared yet";
    ASSERT_TRUE(session().path[LEFT]);
    EXPECT_EQ(*session().path[LEFT], left);
    EXPECT_EQ(session().name[LEFT], left) << "shown above the left pane";
    EXPECT_FALSE(session().path[RIGHT]);
    EXPECT_NE(harness::find_dialog("Parlox: Open File"), nullptr);

    load_right_file(right.c_str(), right.c_str());
    harness::settle();
    EXPECT_FALSE(session().no_files) << "the first pair";
    EXPECT_EQ(session().diff->status, 1);
    EXPECT_EQ(session().name[LEFT], left);
    EXPECT_EQ(session().name[RIGHT], right);
}

}  // namespace
