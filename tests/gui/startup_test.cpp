#include "harness.h"

#include <gtest/gtest.h>

TEST(Startup, NoFilesShowsPlaceholder) {
    harness::start_parlox({});
    EXPECT_TRUE(no_files);
    EXPECT_EQ(left_name, "(no file)");
    EXPECT_EQ(right_name, "(no file)");
    ASSERT_NE(current_diff, nullptr);
    EXPECT_EQ(current_diff->status, 2);
    EXPECT_TRUE(XtIsRealized(toplevel));
}
