// The merge workflow end to end: open a pair through the dialogs, choose
// sides by clicking, save under a new name and over an existing file.
#include "support.h"

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using e2e::Program;

constexpr int common_rows = 30;

std::string common_lines() {
    std::string text;
    for (int i = 1; i <= common_rows; ++i)
        text += "a line both files share, number " + std::to_string(i) + "\n";
    return text;
}

// The bytes of the pair: more than 1024 ordinary bytes first, so that the
// byte of 128 and above further down does not make the file look binary.
const std::string left_text = common_lines() + std::string("left\tTAB \xE9 line\n") +
                              "middle\n" + "only left 1\n" + "only left 2\n" + "after\n" +
                              "end";
const std::string right_text = common_lines() + "right line\n" + "middle\n" + "after\n" +
                               std::string("only right\0with NUL\n", 20) + "end";

// The leaf windows of a window that look like one-line text fields, by
// position: top to bottom, then left to right.
std::vector<e2e::Child> text_fields(Window window) {
    std::vector<e2e::Child> fields;
    for (const e2e::Child& child : e2e::leaves(window))
        if (child.width >= 150 && child.height >= 20 && child.height <= 40) fields.push_back(child);
    std::sort(fields.begin(), fields.end(), [](const e2e::Child& a, const e2e::Child& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return fields;
}

// The dialog's text fields once it has laid out `count` of them (a dialog may
// be mapped before its layout settles); what it has when it does not.
std::vector<e2e::Child> wait_for_fields(Window dialog, size_t count) {
    std::vector<e2e::Child> fields;
    e2e::wait_until([&] { return (fields = text_fields(dialog)).size() == count; },
                    "the dialog has " + std::to_string(count) + " text fields");
    return fields;
}

// Replaces the text of a field of a dialog and presses Return in it; the
// caller waits for what Return leads to.
void enter(Window dialog, const e2e::Child& field, const std::string& text) {
    e2e::focus(dialog);
    std::string window = std::to_string(field.window);
    e2e::xdotool({"mousemove", "--window", window, "20", std::to_string(field.height / 2)});
    e2e::xdotool({"click", "--repeat", "3", "--delay", "80", "1"});
    e2e::xdotool({"type", "--delay", "5", text});
    e2e::xdotool({"key", "Return"});
}

// Posts a menu of the menu bar by clicking it, walks `right` menus to the
// right and types an item's mnemonic there; the caller waits for what the
// item leads to.
void menu(Window main, int menu_x, const std::string& mnemonic, int right = 0) {
    e2e::post_menu(main, menu_x);
    e2e::walk_menus_right(right);
    e2e::xdotool({"key", mnemonic});
    e2e::wait_until([] { return !e2e::menu_posted(); }, "the item takes the menu away");
}

// Picks a menu item that opens a dialog, and returns the dialog.
Window menu_dialog(Window main, int menu_x, const std::string& mnemonic,
                   const std::string& title) {
    menu(main, menu_x, mnemonic);
    return e2e::wait_for_window(title);
}
constexpr int file_menu_x = 20;

// Saves through the File menu's save dialog under `name`.
void save_as(Window main, const std::string& name) {
    Window dialog = menu_dialog(main, file_menu_x, "s", "Parlox: Save Merged File");
    ASSERT_NE(dialog, 0u);
    std::vector<e2e::Child> fields = wait_for_fields(dialog, 2);
    ASSERT_EQ(fields.size(), 2u) << "filter and selection fields";
    enter(dialog, fields[1], name);
}

// Answers the overwrite question with its OK (Return) or Cancel (Escape) key.
void answer(const std::string& key) {
    Window question = e2e::wait_for_window("Parlox Save Question");
    ASSERT_NE(question, 0u);
    e2e::focus(question);
    e2e::xdotool({"mousemove", "--window", std::to_string(question), "30", "30"});
    e2e::xdotool({"key", key});
    e2e::wait_until(
        [] {
            return !e2e::window_shown("Parlox Save Question") &&
                   !e2e::window_shown("Parlox: Save Merged File");
        },
        "the question and the save dialog go away after " + key);
}

TEST(Merge, OpenChooseAndSaveThroughTheDialogs) {
    e2e::prepare();
    const std::string dir = e2e::temp_dir() + "/work";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string left = e2e::write_file("work/old.txt", left_text);
    const std::string right = e2e::write_file("work/new.txt", right_text);
    const std::string merged = dir + "/merged.txt";
    ASSERT_EQ(chdir(dir.c_str()), 0);

    // diff takes a file with a NUL byte for binary unless told otherwise.
    Program program({"-geometry", "900x700", "-args", "-a"});
    Window main = e2e::wait_for_window("Parlox");
    ASSERT_NE(main, 0u);

    // Both files through the two-box dialog: left box first, then right.
    Window open = menu_dialog(main, file_menu_x, "o", "Parlox: Open Files");
    ASSERT_NE(open, 0u);
    std::vector<e2e::Child> fields = wait_for_fields(open, 4);
    ASSERT_EQ(fields.size(), 4u) << "two filter and two selection fields";
    enter(open, fields[2], left);
    EXPECT_TRUE(e2e::window_shown("Parlox: Open Files")) << "waits for the right file";
    enter(open, fields[3], right);
    e2e::wait_until([] { return !e2e::window_shown("Parlox: Open Files"); },
                    "the dialog goes once both files are chosen");

    std::vector<e2e::Child> two = e2e::drawn_panes(main);
    ASSERT_EQ(two.size(), 2u) << "the loaded pair is drawn";
    // Rows: 30 common, the change (30), "middle" (31), two left-only lines
    // (32, 33), "after" (34), the right-only line (35), "end" (36).
    ASSERT_TRUE(e2e::click_row(two[0], 30));   // keep the left side of the change
    ASSERT_TRUE(e2e::click_row(two[1], 32));   // the blank side of the left-only lines: drop them
    ASSERT_TRUE(e2e::click_row(two[1], 35));   // keep the right-only line

    save_as(main, merged);
    e2e::wait_until([] { return !e2e::window_shown("Parlox: Save Merged File"); },
                    "the save dialog goes");
    EXPECT_EQ(e2e::read_file(merged),
              common_lines() + "left\tTAB \xE9 line\nmiddle\nafter\n" +
                  std::string("only right\0with NUL\n", 20) + "end\n");
    const std::string first_save = e2e::read_file(merged);

    // The right side of the change, saved over the file: refused, then accepted.
    ASSERT_TRUE(e2e::click_row(two[1], 30));
    save_as(main, merged);
    answer("Escape");
    EXPECT_FALSE(e2e::window_shown("Parlox: Save Merged File"));
    EXPECT_EQ(e2e::read_file(merged), first_save) << "a refused overwrite changes nothing";

    save_as(main, merged);
    answer("Return");
    EXPECT_FALSE(e2e::window_shown("Parlox: Save Merged File"));
    const std::string second_save = common_lines() + "right line\nmiddle\nafter\n" +
                                    std::string("only right\0with NUL\n", 20) + "end\n";
    e2e::wait_until([&] { return e2e::read_file(merged) == second_save; },
                    "the file holds the second save");
    EXPECT_EQ(e2e::read_file(merged), second_save);

    e2e::close_window(main);
    EXPECT_EQ(program.wait(), 1);
    // No temporary file of the saves is left behind.
    std::vector<std::string> names;
    if (DIR* folder = opendir(dir.c_str())) {
        while (dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.' || std::string(entry->d_name).size() > 2)
                names.push_back(entry->d_name);
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"merged.txt", "new.txt", "old.txt"}));
}

std::set<std::string> folder_entries(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* folder = opendir(dir.c_str())) {
        while (dirent* entry = readdir(folder))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        closedir(folder);
    }
    return names;
}

// True while the program holds a file open in `dir` that is not yet in
// place: an unnamed one ("#inode (deleted)") or a ".parlox-" one.
bool writing_into(pid_t pid, const std::string& dir) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    bool found = false;
    if (DIR* folder = opendir(fds.c_str())) {
        while (dirent* entry = readdir(folder)) {
            char target[4096];
            ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            std::string link(target, static_cast<size_t>(n));
            if (link.rfind(dir + "/#", 0) == 0 || link.rfind(dir + "/.parlox-", 0) == 0) found = true;
        }
        closedir(folder);
    }
    return found;
}

// Chooses the left side everywhere through the Select menu and saves under
// `name`.
void choose_left_and_save_as(Window main, const std::string& name) {
    // The File menu posted, then two menus to the right: Select.
    menu(main, file_menu_x, "l", 2);     // left side everywhere
    Window dialog = menu_dialog(main, file_menu_x, "s", "Parlox: Save Merged File");
    ASSERT_NE(dialog, 0u);
    EXPECT_FALSE(e2e::window_shown("Save Error")) << "every difference has a side";
    std::vector<e2e::Child> fields = wait_for_fields(dialog, 2);
    ASSERT_EQ(fields.size(), 2u) << "filter and selection fields";
    enter(dialog, fields[1], name);
}

// A save ended by SIGTERM while it writes leaves the target wholly old or
// wholly new and no file of its own: written unnamed where the file system
// allows, and under a temporary name that the program removes where it
// does not.
TEST(Merge, SaveEndedBySigtermLeavesTheOldOrTheNewFileAndNothingElse) {
    e2e::prepare();
    // About 40 MB a file, so that writing and syncing take a while.
    std::string left_big, right_big;
    for (int i = 0; i < 600000; ++i) {
        std::string line = "line " + std::to_string(i) + " of a long file, padded to be wide enough .....\n";
        left_big += line;
        right_big += i % 5000 == 0 ? "changed " + line : line;
    }
    const std::string old_text = "the old merged file\n";
    struct Way {
        const char* name;
        std::string launcher;
    } ways[] = {
        {"as the system allows", PARLOX_BINARY},
        {"without unnamed files", WITHOUT_UNNAMED_FILES},
    };
    int serial = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string work = "interrupted-" + std::to_string(++serial);
        const std::string dir = e2e::temp_dir() + "/" + work;
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        const std::string left = e2e::write_file(work + "/left.txt", left_big);
        const std::string right = e2e::write_file(work + "/right.txt", right_big);
        const std::string merged = e2e::write_file(work + "/merged.txt", old_text);

        std::vector<std::string> args = {"-geometry", "900x700", left, right};
        if (way.launcher != PARLOX_BINARY) args.insert(args.begin(), PARLOX_BINARY);
        Program program(args, "", way.launcher);
        Window main = e2e::wait_for_window("Parlox", std::chrono::seconds(120));
        if (!main && !program.running() && program.wait() == 126)
            GTEST_SKIP() << "no system call filter here: " << program.errors();
        ASSERT_NE(main, 0u) << program.errors();
        ASSERT_EQ(e2e::drawn_panes(main, std::chrono::seconds(60)).size(), 2u);

        choose_left_and_save_as(main, merged);
        Window question = e2e::wait_for_window("Parlox Save Question");
        ASSERT_NE(question, 0u);
        e2e::focus(question);
        e2e::xdotool({"mousemove", "--window", std::to_string(question), "30", "30"});
        e2e::xdotool({"key", "Return"});

        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool caught = false;
        while (!caught && std::chrono::steady_clock::now() < deadline && program.running())
            caught = writing_into(program.pid(), dir);
        ASSERT_TRUE(caught) << "the save was not seen at work";
        kill(program.pid(), SIGTERM);
        EXPECT_EQ(program.wait(), 128 + SIGTERM);

        const std::string now = e2e::read_file(merged);
        EXPECT_TRUE(now == old_text || now == left_big)
            << "the target holds " << now.size() << " bytes, neither the old nor the new file";
        EXPECT_EQ(folder_entries(dir), (std::set<std::string>{"left.txt", "merged.txt", "right.txt"}));
    }
}

// -ask, as the desktop entry starts the program: one file goes on the left
// and the open dialog asks for the right one; with none, the two-box dialog
// asks for both. Without -ask one file is still a usage error.
TEST(Merge, AskOpensTheDialogForTheMissingFiles) {
    e2e::prepare();
    const std::string left = e2e::write_file("ask-old.txt", "one\ntwo\nthree\n");
    const std::string right = e2e::write_file("ask-new.txt", "one\n2\nthree\n");
    {
        SCOPED_TRACE("-ask with one file");
        Program program({"-ask", left});
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u);
        Window open = e2e::wait_for_window("Parlox: Open File");
        ASSERT_NE(open, 0u) << "the dialog asks for the right file";
        std::vector<e2e::Child> fields = wait_for_fields(open, 2);
        ASSERT_EQ(fields.size(), 2u);
        enter(open, fields[1], right);
        e2e::wait_until([] { return !e2e::window_shown("Parlox: Open File"); },
                        "the dialog goes once the right file is chosen");
        EXPECT_EQ(e2e::drawn_panes(main).size(), 2u) << "the pair is drawn";
        e2e::close_window(main);
        EXPECT_EQ(program.wait(), 1) << "the two files were compared";
        EXPECT_EQ(program.errors(), "");
    }
    {
        SCOPED_TRACE("-ask without files");
        Program program({"-ask"});
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u);
        Window open = e2e::wait_for_window("Parlox: Open Files");
        ASSERT_NE(open, 0u) << "the two-box dialog asks for both";
        std::vector<e2e::Child> fields = wait_for_fields(open, 4);
        ASSERT_EQ(fields.size(), 4u);
        enter(open, fields[2], left);
        enter(open, fields[3], right);
        e2e::wait_until([] { return !e2e::window_shown("Parlox: Open Files"); },
                        "the dialog goes once both files are chosen");
        EXPECT_EQ(e2e::drawn_panes(main).size(), 2u);
        e2e::close_window(main);
        EXPECT_EQ(program.wait(), 1);
    }
    {
        SCOPED_TRACE("one file without -ask");
        Program program({left});
        EXPECT_EQ(program.wait(), 2);
        EXPECT_EQ(program.errors().rfind("Usage: parlox ", 0), 0u) << program.errors();
    }
}

}  // namespace
