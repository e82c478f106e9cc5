// Start-up whose second file is refused: the window opens with no files,
// but the path already taken is kept for the open dialogs to start from.
#include "harness.h"

#include <string>

namespace {

TEST(StartupRefusedFile, KeepsThePathTakenBeforeTheRefusal) {
    harness::start_display();
    const std::string left = harness::write_file("kept-left", "a\n");
    const std::string missing = left + "-missing";
    harness::start_parlox({left, missing});
    harness::settle();

    EXPECT_TRUE(session().no_files);
    ASSERT_TRUE(session().path[LEFT]) << "the left file passed its checks";
    EXPECT_EQ(*session().path[LEFT], left);
    EXPECT_FALSE(session().path[RIGHT]) << "the refused file is not taken";
    EXPECT_EQ(session().name[LEFT], "(no file)");
    EXPECT_EQ(session().name[RIGHT], "(no file)");
    ASSERT_NE(session().diff, nullptr);
    EXPECT_EQ(session().diff->status, 2) << "the placeholder";
    EXPECT_NE(harness::find_dialog("Parlox Error"), nullptr);
}

}  // namespace
