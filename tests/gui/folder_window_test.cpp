// The folder comparison window, started as `parlox DIR1 DIR2`: the list's
// rows and colours, the identical-files toggle, opening a file from the
// list, and stepping through the files from the comparison window.
#include "dialogs_support.h"
#include "harness.h"

#include "choosing.h"
#include "folder_compare.h"
#include "folder_list.h"
#include "folder_window.h"
#include "menus.h"
#include "merged_save.h"

#include <chrono>
#include <functional>
#include <sys/stat.h>

namespace {

struct Tree {
    std::string left, right;
};

void make_dir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

// Both trees: in order, added.txt (only right), changed.txt (different),
// deleted.txt (only left), pipe (a FIFO on both sides), same.txt (same),
// sub (a folder on both sides) and sub/inner.txt (different).
Tree make_trees() {
    harness::start_display();
    const std::string marker = harness::write_file("folders-marker", "");
    const std::string base = marker.substr(0, marker.rfind('/'));
    Tree tree{base + "/L", base + "/R"};
    make_dir(tree.left);
    make_dir(tree.right);
    make_dir(tree.left + "/sub");
    make_dir(tree.right + "/sub");
    harness::write_file("L/changed.txt", "one\ntwo\nthree\n");
    harness::write_file("R/changed.txt", "one\nTWO\nthree\n");
    harness::write_file("L/deleted.txt", "gone\n");
    harness::write_file("R/added.txt", "new\n");
    harness::write_file("L/same.txt", "same\n");
    harness::write_file("R/same.txt", "same\n");
    harness::write_file("L/sub/inner.txt", "x\n");
    harness::write_file("R/sub/inner.txt", "yy\n");
    EXPECT_EQ(mkfifo((tree.left + "/pipe").c_str(), 0644), 0);
    EXPECT_EQ(mkfifo((tree.right + "/pipe").c_str(), 0644), 0);
    return tree;
}

// Runs the event loop, its work procedures included, until `done` holds;
// false when it does not within the time.
bool run_until(const std::function<bool()>& done, int milliseconds = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Wakes the loop, which runs the work procedures while it waits.
        XtAppAddTimeOut(app_context, 5, [](XtPointer, XtIntervalId*) {}, nullptr);
        XtAppProcessEvent(app_context, XtIMAll);
    }
    harness::settle();
    return true;
}

bool comparison_done() { return folder_comparison() && folder_comparison()->progress().done(); }

Tree start_on(const Tree& tree) {
    harness::start_parlox({tree.left, tree.right});
    EXPECT_TRUE(folder_comparison_open());
    EXPECT_TRUE(run_until(comparison_done));
    // Without a window manager both windows sit at the top left: the
    // folder window goes below the comparison window.
    Widget shell = XtNameToWidget(toplevel, "folders");
    XtVaSetValues(shell, XmNx, 0, XmNy, 640, nullptr);
    harness::settle();
    return tree;
}

Tree start_on_trees() { return start_on(make_trees()); }

Widget list_area() { return XtNameToWidget(toplevel, "folders*list"); }

size_t entry_index(const std::string& path) {
    const std::vector<FolderEntry>& entries = folder_comparison()->entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].path == path) return i;
    ADD_FAILURE() << "no entry " << path;
    return 0;
}

std::vector<std::string> shown_paths() {
    std::vector<std::string> paths;
    for (size_t index : folder_list_rows()) paths.push_back(folder_comparison()->entries()[index].path);
    return paths;
}

// The background of an entry's row, read from the server away from its text.
unsigned long row_background(const std::string& path) {
    const int y = folder_list_row_y(entry_index(path));
    if (y < 0) return ~0ul;
    return harness::pixel_at(list_area(), harness::width_of(list_area()) - 3, y + 1);
}

// The middle of an entry's row, where a click lands on it.
int row_middle(const std::string& path) {
    return folder_list_row_y(entry_index(path)) + folder_list_row_height() / 2;
}

void double_click(const std::string& path) {
    harness::click(list_area(), 40, row_middle(path));
    harness::click(list_area(), 40, row_middle(path));
}

TEST(FolderWindow, ListsEveryStateInItsOwnColourWithTheCounts) {
    start_on_trees();
    Widget shell = XtNameToWidget(toplevel, "folders");
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(XtIsRealized(shell));
    EXPECT_EQ(shown_paths(), (std::vector<std::string>{"added.txt", "changed.txt", "deleted.txt", "pipe", "sub/inner.txt"}));
    EXPECT_EQ(row_background("added.txt"), harness::colour("orange"));
    EXPECT_EQ(row_background("deleted.txt"), harness::colour("orange"));
    EXPECT_EQ(row_background("changed.txt"), harness::colour("yellow"));
    EXPECT_EQ(row_background("sub/inner.txt"), harness::colour("yellow"));
    EXPECT_EQ(row_background("pipe"), harness::colour("grey66"));
    const std::string counts = harness::label_of(XtNameToWidget(shell, "*counts"));
    EXPECT_EQ(counts, "different 2   only left 1   only right 1   not comparable 1   same 2");
    // The comparison window waits for a file to be opened.
    EXPECT_TRUE(session().no_files);
    for (ViewItem item : {ViewItem::next_file, ViewItem::previous_file})
        EXPECT_TRUE(XtIsSensitive(item_widget(main_widgets().view_menu, item)));
}

// Start-up reads nothing of the folders: the window shows at once, with the
// count of what is known, and the event loop fills the list in.
TEST(FolderWindow, TheListFillsInFromTheEventLoop) {
    const Tree tree = make_trees();
    harness::start_parlox({tree.left, tree.right});
    Widget counts = XtNameToWidget(toplevel, "folders*counts");
    ASSERT_NE(counts, nullptr);
    EXPECT_TRUE(XtIsRealized(counts));
    EXPECT_EQ(harness::label_of(counts), "different 0   only left 0   only right 0   not comparable 0   same 0"
                                         "   (reading the folders: 0 entries so far)");
    EXPECT_TRUE(folder_list_rows().empty());
    ASSERT_TRUE(run_until(comparison_done));
    EXPECT_EQ(folder_list_rows().size(), 5u);
    EXPECT_EQ(harness::label_of(counts), "different 2   only left 1   only right 1   not comparable 1   same 2");
}

TEST(FolderWindow, TheOptionsToggleShowsAndHidesIdenticalFiles) {
    start_on_trees();
    Widget shell = XtNameToWidget(toplevel, "folders");
    Widget item = XtNameToWidget(shell, "*folder_options_menu.button_0");
    ASSERT_NE(item, nullptr);
    // From the keyboard: F10 to the menu bar, Right to Options, Down posts
    // it with its first item armed, Return chooses it.
    auto toggle = [&] {
        const bool before = XmToggleButtonGetState(item);
        for (KeySym key : {XK_F10, XK_Right, XK_Down, XK_Return}) harness::type_key(list_area(), key);
        ASSERT_TRUE(run_until([&] { return XmToggleButtonGetState(item) != before; })) << "the toggle changed";
    };
    toggle();
    EXPECT_EQ(shown_paths(), (std::vector<std::string>{"added.txt", "changed.txt", "deleted.txt", "pipe",
                                                       "same.txt", "sub", "sub/inner.txt"}));
    EXPECT_EQ(row_background("same.txt"), harness::colour("grey"));
    EXPECT_EQ(row_background("sub"), harness::colour("grey"));
    EXPECT_EQ(row_background("sub/inner.txt"), harness::colour("yellow"));
    toggle();
    EXPECT_EQ(shown_paths(), (std::vector<std::string>{"added.txt", "changed.txt", "deleted.txt", "pipe", "sub/inner.txt"}));
}

TEST(FolderWindow, DoubleClickOrReturnOpensAFileInTheComparisonWindow) {
    const Tree tree = start_on_trees();
    double_click("changed.txt");
    ASSERT_FALSE(session().no_files);
    EXPECT_EQ(session().name[LEFT], tree.left + "/changed.txt");
    EXPECT_EQ(session().name[RIGHT], tree.right + "/changed.txt");
    EXPECT_EQ(session().diff->status, 1);
    // The opened row is selected, in the select colour.
    EXPECT_EQ(folder_list_selection(), entry_index("changed.txt"));
    EXPECT_EQ(row_background("changed.txt"), harness::colour("light slate blue"));
    EXPECT_EQ(row_background("added.txt"), harness::colour("orange"));

    // A file on one side only opens against nothing: all of it inserted.
    harness::click(list_area(), 40, row_middle("added.txt"));
    EXPECT_EQ(session().name[RIGHT], tree.right + "/changed.txt") << "one click only selects";
    harness::type_key(list_area(), XK_Return);
    EXPECT_EQ(session().name[LEFT], "(not in " + tree.left + ")");
    EXPECT_EQ(session().name[RIGHT], tree.right + "/added.txt");
    EXPECT_EQ(session().diff->status, 1);
    ASSERT_NE(session().diff->first, nullptr);
    EXPECT_EQ(session().diff->first->right.kind, INSERT);

    // Down and Return: the next row.
    harness::type_key(list_area(), XK_Down);
    harness::type_key(list_area(), XK_Return);
    EXPECT_EQ(session().name[LEFT], tree.left + "/changed.txt");

    // A FIFO is never opened: the comparison stays.
    double_click("pipe");
    EXPECT_EQ(session().name[LEFT], tree.left + "/changed.txt");
}

TEST(FolderWindow, NextAndPreviousFileStepThroughTheDifferentFiles) {
    const Tree tree = start_on_trees();
    Widget pane = main_widgets().left_text;
    const auto next = [&] { harness::type_key(pane, XK_n, {XK_Control_L, XK_Shift_L}); };
    const auto previous = [&] { harness::type_key(pane, XK_p, {XK_Control_L, XK_Shift_L}); };
    // From nothing open, the first file to review.
    next();
    EXPECT_EQ(session().name[RIGHT], tree.right + "/added.txt");
    EXPECT_EQ(folder_list_selection(), entry_index("added.txt"));
    next();
    EXPECT_EQ(session().name[RIGHT], tree.right + "/changed.txt");
    next();
    EXPECT_EQ(session().name[LEFT], tree.left + "/deleted.txt");
    // The FIFO, the same file and the folder are passed over.
    next();
    EXPECT_EQ(session().name[RIGHT], tree.right + "/sub/inner.txt");
    EXPECT_EQ(folder_list_selection(), entry_index("sub/inner.txt"));
    EXPECT_EQ(row_background("sub/inner.txt"), harness::colour("light slate blue"));
    EXPECT_EQ(row_background("deleted.txt"), harness::colour("orange"));
    // At the end nothing changes.
    next();
    EXPECT_EQ(session().name[RIGHT], tree.right + "/sub/inner.txt");
    previous();
    EXPECT_EQ(session().name[LEFT], tree.left + "/deleted.txt");
    EXPECT_EQ(folder_list_selection(), entry_index("deleted.txt"));
    previous();
    EXPECT_EQ(session().name[RIGHT], tree.right + "/changed.txt");
}

TEST(FolderWindow, SavingAMergeIntoAFolderFileUpdatesItsEntry) {
    const Tree tree = start_on_trees();
    double_click("changed.txt");
    ASSERT_EQ(session().diff->status, 1);
    select_menu_cb(nullptr, reinterpret_cast<XtPointer>(static_cast<intptr_t>(SelectItem::all_left)), nullptr);
    const std::string target = tree.right + "/changed.txt";
    int result = -1;
    save_merged(target.c_str(), session().diff.get(), [&result](int error) { result = error; });
    ASSERT_TRUE(run_until([&] { return result == 0; }));
    ASSERT_TRUE(run_until([] { return folder_comparison()->entries()[entry_index("changed.txt")].state == EntryState::same; }));
    EXPECT_EQ(shown_paths(), (std::vector<std::string>{"added.txt", "deleted.txt", "pipe", "sub/inner.txt"}));
    EXPECT_EQ(harness::label_of(XtNameToWidget(toplevel, "folders*counts")),
              "different 1   only left 1   only right 1   not comparable 1   same 3");
}

// A file the comparison window cannot take is refused in the words start-up
// uses: in the C locale the tests run in, UTF-8 text gets the line saying
// that -u8 shows it.
TEST(FolderWindow, ARefusedFileIsReportedAsOnTheCommandLine) {
    const Tree tree = make_trees();
    harness::write_file("L/umlaut.txt", "Gr\xC3\xBC\xC3\x9F" "e\n");
    harness::write_file("R/umlaut.txt", "Gruesse\n");
    start_on(tree);
    double_click("umlaut.txt");
    Widget shell = harness::find_dialog("Parlox Error");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(dialogs::error_message_of(dialogs::dialog_box(shell)),
              tree.left + "/umlaut.txt: file is not a text file\nIt is UTF-8 text, which parlox shows with -u8.");
    EXPECT_TRUE(session().no_files) << "nothing was opened";
}

}  // namespace
