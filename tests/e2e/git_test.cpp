// Parlox as git's difftool and mergetool, configured with the README's own
// lines, in a scratch repository: the real git starts the program, a user
// works in each window and git takes the outcome.
#include "support.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using e2e::Program;

const auto git_timeout = std::chrono::seconds(90);

using e2e::shell;
using e2e::shell_quoted;

// The `git config` lines of the README's section on git, as written there.
std::vector<std::string> readme_git_config_lines() {
    std::ifstream readme(SOURCE_DIR "/README.md");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(readme, line)) {
        const std::string indent = "    git config ";
        if (line.rfind(indent, 0) == 0) lines.push_back(line.substr(4));
    }
    return lines;
}

// A scratch repository in the private directory, with git knowing nothing of
// the machine: the private home, no system configuration, a known author. The
// README's configuration is applied, and `parlox` on PATH is a wrapper that
// notes each start (its process id and arguments) before it becomes the
// built program.
struct Repository {
    std::string dir, log;

    explicit Repository(const std::string& name) {
        // The private directory is the home of every program started here.
        e2e::prepare();
        const std::string tools = e2e::temp_dir() + "/" + name + "-tools";
        dir = e2e::temp_dir() + "/" + name;
        log = tools + "/starts.log";
        mkdir(tools.c_str(), 0755);
        mkdir(dir.c_str(), 0755);
        const std::string bin = tools + "/bin";
        mkdir(bin.c_str(), 0755);
        {
            std::ofstream wrapper(bin + "/parlox");
            wrapper << "#!/bin/sh\necho \"$$ $*\" >> " << shell_quoted(log) << "\nexec "
                    << shell_quoted(PARLOX_BINARY) << " \"$@\"\n";
        }
        chmod((bin + "/parlox").c_str(), 0755);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        unsetenv("GIT_DIR");
        unsetenv("GIT_WORK_TREE");
        static const std::string original_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin + ":" + original_path).c_str(), 1);

        run("git init -q -b main .");
        run("git config user.name 'Parlox Test'");
        run("git config user.email test@parlox.invalid");
        const std::vector<std::string> config = readme_git_config_lines();
        EXPECT_EQ(config.size(), 5u) << "the README's git configuration";
        for (const std::string& line : config) run(line);
    }

    // Runs a shell command in the repository; it must succeed.
    void run(const std::string& command) {
        int status = -1;
        std::string output = shell("cd " + shell_quoted(dir) + " && " + command + " 2>&1", &status);
        EXPECT_EQ(status, 0) << command << "\n" << output;
    }

    std::string output(const std::string& command) {
        return shell("cd " + shell_quoted(dir) + " && " + command + " 2>/dev/null");
    }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }

    // Starts git with these arguments in the repository.
    std::unique_ptr<Program> git(const std::vector<std::string>& args) {
        EXPECT_EQ(chdir(dir.c_str()), 0);
        std::string path = shell("command -v git");
        while (!path.empty() && path.back() == '\n') path.pop_back();
        return std::make_unique<Program>(args, "", path);
    }

    // The starts noted so far, one line each.
    std::vector<std::string> starts() const {
        std::ifstream in(log);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

    // Waits for the `count`th start; its line, or nothing in time.
    std::string wait_for_start(size_t count) const {
        std::vector<std::string> lines;
        if (!e2e::wait_until([&] { return (lines = starts()).size() >= count; },
                             std::to_string(count) + " runs of the program have started",
                             std::chrono::seconds(30)))
            return "";
        return lines[count - 1];
    }
};

// Waits until a process noted by the wrapper has ended.
bool wait_for_end(const std::string& start_line) {
    const pid_t pid = static_cast<pid_t>(std::atol(start_line.c_str()));
    return e2e::wait_until([pid] { return pid > 0 && kill(pid, 0) != 0; },
                           "the program " + start_line + " has ended", std::chrono::seconds(20));
}

// The backgrounds of the first row of both panes once the window has drawn.
std::pair<unsigned long, unsigned long> first_row(Window main) {
    std::vector<e2e::Child> two = e2e::drawn_panes(main);
    if (two.size() != 2) return {~0ul, ~0ul};
    return {e2e::row_background(two[0], 0), e2e::row_background(two[1], 0)};
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The manual page's EXAMPLES give the same lines as the README, as man shows
// them, so that either can be copied.
TEST(Git, ManualPageGivesTheReadmeConfiguration) {
    const std::string page = shell("MANWIDTH=200 man -l " + shell_quoted(SOURCE_DIR "/doc/parlox.1") +
                                   " 2>/dev/null | col -bx");
    const std::vector<std::string> lines = readme_git_config_lines();
    ASSERT_EQ(lines.size(), 5u);
    for (const std::string& line : lines)
        EXPECT_NE(page.find("       " + line + "\n"), std::string::npos) << line;
}

// The words of a start line that the README's difftool command makes:
// "PID -empty -- LEFT RIGHT"; `more` when anything follows.
struct DifftoolStart {
    std::string option, end, left, right;
    bool more = false;
};

DifftoolStart difftool_start(const std::string& start) {
    std::istringstream words(start);
    DifftoolStart found;
    std::string pid, extra;
    words >> pid >> found.option >> found.end >> found.left >> found.right;
    found.more = static_cast<bool>(words >> extra);
    return found;
}

void expect_readme_difftool(const DifftoolStart& words, const std::string& start) {
    EXPECT_EQ(words.option, "-empty") << start;
    EXPECT_EQ(words.end, "--") << start;
    EXPECT_FALSE(words.more) << start;
}

// Two commits: the second deletes deleted.txt, changes modified.txt and adds
// added.txt (and, with `kept`, leaves kept.txt as it was).
void commit_modify_add_delete(Repository& repo, bool kept) {
    repo.write("deleted.txt", "going\naway\n");
    repo.write("modified.txt", "before\n");
    if (kept) repo.write("kept.txt", "kept\n");
    repo.run("git add -A && git commit -q -m first");
    repo.run("rm deleted.txt");
    repo.write("modified.txt", "after\n");
    repo.write("added.txt", "brand\nnew\n");
    repo.run("git add -A && git commit -q -m second");
}

TEST(Git, DifftoolShowsAModifiedAnAddedAndADeletedFileInTurn) {
    Repository repo("difftool");
    commit_modify_add_delete(repo, false);

    const unsigned long blank = e2e::pixel_of("grey66"), insert = e2e::pixel_of("orange"),
                        changed = e2e::pixel_of("yellow");
    // git goes through the files in name order. The missing side of an
    // added or deleted file is the null device.
    struct Expected {
        const char* left_tail;
        const char* right_tail;
        unsigned long left, right;
    } expected[] = {
        {" /dev/null", "/added.txt", blank, insert},
        {"/deleted.txt", " /dev/null", insert, blank},
        {"/modified.txt", "/modified.txt", changed, changed},
    };

    std::unique_ptr<Program> git = repo.git({"difftool", "-y", "HEAD~1", "HEAD"});
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("comparison " + std::to_string(i + 1));
        std::string start = repo.wait_for_start(i + 1);
        ASSERT_FALSE(start.empty()) << "git started no comparison";
        const DifftoolStart words = difftool_start(start);
        expect_readme_difftool(words, start);
        EXPECT_TRUE(ends_with(" " + words.left, expected[i].left_tail)) << start;
        EXPECT_TRUE(ends_with(" " + words.right, expected[i].right_tail)) << start;

        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u);
        EXPECT_FALSE(e2e::window_shown("Parlox Error")) << "a side was refused";
        auto colours = first_row(main);
        EXPECT_EQ(colours.first, expected[i].left);
        EXPECT_EQ(colours.second, expected[i].right);
        e2e::close_window(main);
        ASSERT_TRUE(wait_for_end(start)) << "the window's close did not end the program";
    }
    EXPECT_EQ(git->wait(git_timeout), 0) << git->errors();
    EXPECT_EQ(repo.starts().size(), 3u);
}

// git hands over a changed file of the work tree by its name relative to the
// top of the repository: files named like options, like standard input and
// like the end of the options must each be shown as the file they are.
TEST(Git, DifftoolShowsWorkTreeFilesNamedLikeOptions) {
    Repository repo("difftool-dashes");
    // git goes through them in name order.
    const std::vector<std::string> names = {"-", "--", "-e", "-q", "-u"};
    for (const std::string& name : names) repo.write(name, "old " + name + "\n");
    repo.run("git add -A && git commit -q -m first");
    for (const std::string& name : names) repo.write(name, "new " + name + "\n");

    const unsigned long changed = e2e::pixel_of("yellow");
    std::unique_ptr<Program> git = repo.git({"difftool", "-y"});
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE("file " + names[i]);
        std::string start = repo.wait_for_start(i + 1);
        ASSERT_FALSE(start.empty()) << "git started no comparison";
        const DifftoolStart words = difftool_start(start);
        EXPECT_EQ(words.end, "--") << start;
        EXPECT_EQ(words.right, names[i]) << start;

        // Taken for an option, the name leaves one file and the program ends
        // with its usage (the window then found is a later file's); taken
        // for standard input, the right side is empty.
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u) << "no window for " << start;
        ASSERT_EQ(kill(static_cast<pid_t>(std::atol(start.c_str())), 0), 0)
            << "the program ended without its window: " << start;
        EXPECT_FALSE(e2e::window_shown("Parlox Error")) << "a side was refused";
        auto colours = first_row(main);
        EXPECT_EQ(colours.first, changed);
        EXPECT_EQ(colours.second, changed);
        e2e::close_window(main);
        ASSERT_TRUE(wait_for_end(start)) << "the window's close did not end the program";
    }
    EXPECT_EQ(git->wait(git_timeout), 0) << git->errors();
    EXPECT_EQ(repo.starts().size(), names.size());
}

// Both branches change the second line, which conflicts; ours also changes
// the fifth, which git merges by itself. In the three-way window the fifth
// line is chosen already: only the second waits for a choice.
const std::string base = "one\ntwo\nthree\nfour\nfive\nsix\n";
const std::string ours = "one\ntwo ours\nthree\nfour\nfive ours\nsix\n";
const std::string theirs = "one\ntwo theirs\nthree\nfour\nfive\nsix\n";

void make_conflict(Repository& repo, const std::string& name = "conflict.txt", const std::string& at_base = base,
                   const std::string& at_ours = ours, const std::string& at_theirs = theirs) {
    repo.write(name, at_base);
    repo.run("git add -A && git commit -q -m base");
    repo.run("git checkout -q -b theirs");
    repo.write(name, at_theirs);
    repo.run("git commit -q -a -m theirs");
    repo.run("git checkout -q main");
    repo.write(name, at_ours);
    repo.run("git commit -q -a -m ours");
    int status = 0;
    shell("cd " + shell_quoted(repo.dir) + " && git merge -q theirs >/dev/null 2>&1", &status);
    EXPECT_NE(status, 0) << "the merge must conflict";
    EXPECT_EQ(repo.output("git diff --name-only --diff-filter=U"), name + "\n");
}

// The three panes of a window once all show text.
std::vector<e2e::Child> three_panes(Window main) {
    std::vector<e2e::Child> found;
    e2e::wait_until([&] { return (found = e2e::panes(main)).size() == 3; }, "three panes show");
    return found;
}

// git started the program with the README's arguments: the options, "--",
// then local, base and remote.
void expect_three_files(const std::string& start) {
    std::istringstream words(start);
    std::string pid, empty, out, merged, end, local, base_file, remote, extra;
    words >> pid >> empty >> out >> merged >> end >> local >> base_file >> remote;
    EXPECT_EQ(empty + " " + out + " " + end, "-empty -out --") << start;
    EXPECT_NE(local.find("LOCAL"), std::string::npos) << start;
    EXPECT_NE(base_file.find("BASE"), std::string::npos) << start;
    EXPECT_NE(remote.find("REMOTE"), std::string::npos) << start;
    EXPECT_FALSE(words >> extra) << start;
}

// Types keys into the main window with the pointer over a pane.
void keys_in(Window main, const e2e::Child& pane, const std::vector<std::string>& keys) {
    e2e::focus(main);
    e2e::xdotool({"mousemove", "--window", std::to_string(pane.window), "40", "40"});
    for (const std::string& key : keys) e2e::xdotool({"key", key});
}

// Saves with Ctrl+S, waits for the file to hold `resolved`, closes the
// window, and checks that git took the file as resolved with those bytes.
void save_and_expect_resolved(Repository& repo, Program& git, Window main, const e2e::Child& pane,
                              const std::string& name, const std::string& resolved) {
    keys_in(main, pane, {"ctrl+s"});
    e2e::wait_until([&] { return e2e::read_file(repo.dir + "/" + name) == resolved; }, name + " holds the merge");
    EXPECT_EQ(e2e::read_file(repo.dir + "/" + name), resolved);
    EXPECT_FALSE(e2e::window_shown("Parlox: Save Merged File")) << "no file dialog";
    EXPECT_FALSE(e2e::window_shown("Save Error")) << "nothing was left unchosen";
    e2e::close_window(main);
    EXPECT_EQ(git.wait(git_timeout), 0) << git.errors();
    EXPECT_EQ(repo.output("git diff --name-only --diff-filter=U"), "");
    // A merge equal to our version leaves nothing to commit but the merge.
    const bool as_ours = repo.output("git show HEAD:./" + name) == resolved;
    EXPECT_EQ(repo.output("git status --porcelain --untracked-files=no"), as_ours ? "" : "M  " + name + "\n");
    EXPECT_EQ(repo.output("git show :./" + name), resolved);
}

// Ours changed line 5, theirs line 6: git calls it a conflict, but the
// three-way window merges both lines by itself, and Ctrl+S alone saves it.
TEST(Git, MergetoolMergesAdjacentChangesWithNoChoice) {
    Repository repo("mergetool-adjacent");
    const std::string at_base = "1\n2\n3\n4\n5\n6\n7\n8\n";
    make_conflict(repo, "adjacent.txt", at_base, "1\n2\n3\n4\nfive ours\n6\n7\n8\n",
                  "1\n2\n3\n4\n5\nsix theirs\n7\n8\n");
    std::unique_ptr<Program> git = repo.git({"mergetool", "--no-prompt"});
    const std::string start = repo.wait_for_start(1);
    ASSERT_FALSE(start.empty());
    expect_three_files(start);
    Window main = e2e::wait_for_window("Parlox: merging into adjacent.txt - no conflicts left");
    ASSERT_NE(main, 0u);
    std::vector<e2e::Child> panes = three_panes(main);
    ASSERT_EQ(panes.size(), 3u);
    // Both changes show chosen: ours in the local pane, theirs in the remote one.
    const unsigned long chosen = e2e::pixel_of("light slate blue");
    EXPECT_TRUE(e2e::wait_until([&] { return e2e::row_background(panes[0], 4) == chosen; },
                                "our fifth line shows chosen"));
    EXPECT_TRUE(e2e::wait_until([&] { return e2e::row_background(panes[2], 5) == chosen; },
                                "their sixth line shows chosen"));
    save_and_expect_resolved(repo, *git, main, panes[0], "adjacent.txt",
                             "1\n2\n3\n4\nfive ours\nsix theirs\n7\n8\n");
}

// A true conflict on line 2 resolved each way; git's own merge of line 5
// (ours) stays in every result.
TEST(Git, MergetoolResolvesATrueConflictEachWay) {
    struct Way {
        const char* what;
        std::vector<std::string> keys;   // typed in the window
        const char* select_mnemonic;     // then a Select item, if any
        std::string second_line;
    } ways[] = {
        {"Ctrl+L", {"ctrl+l"}, nullptr, "two ours\n"},
        {"Ctrl+R", {"ctrl+r"}, nullptr, "two theirs\n"},
        {"Choose Both, Local First", {}, "b", "two ours\ntwo theirs\n"},
        {"Choose Both, Remote First", {}, "m", "two theirs\ntwo ours\n"},
    };
    int n = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        Repository repo("mergetool-way-" + std::to_string(n++));
        make_conflict(repo);
        std::unique_ptr<Program> git = repo.git({"mergetool", "--no-prompt"});
        ASSERT_FALSE(repo.wait_for_start(1).empty());
        Window main = e2e::wait_for_window("Parlox: merging into conflict.txt - 1 conflict left");
        ASSERT_NE(main, 0u);
        std::vector<e2e::Child> panes = three_panes(main);
        ASSERT_EQ(panes.size(), 3u);
        if (!way.keys.empty()) keys_in(main, panes[0], way.keys);
        if (way.select_mnemonic) {
            ASSERT_TRUE(e2e::post_menu(main, 20)) << "the File menu";
            e2e::walk_menus_right(2);
            e2e::xdotool({"key", way.select_mnemonic});
            e2e::wait_until([] { return !e2e::menu_posted(); }, "the item takes the menu away");
        }
        ASSERT_NE(e2e::wait_for_window("Parlox: merging into conflict.txt - no conflicts left"), 0u);
        save_and_expect_resolved(repo, *git, main, panes[0], "conflict.txt",
                                 "one\n" + way.second_line + "three\nfour\nfive ours\nsix\n");
    }
}

// Also for a conflicted file named like standard input, which -out takes as
// its argument. (git's own mergetool cannot handle other names that begin
// with "-": it hands them to dirname as they are, which takes them for
// options.) The conflict is chosen by a click in the remote pane.
TEST(Git, MergetoolTakesTheSavedMergeAsResolved) {
    for (const std::string name : {"conflict.txt", "-"}) {
        SCOPED_TRACE("file " + name);
        Repository repo(name == "-" ? "mergetool-saved-dash" : "mergetool-saved");
        make_conflict(repo, name);
        std::unique_ptr<Program> git = repo.git({"mergetool", "--no-prompt"});
        ASSERT_FALSE(repo.wait_for_start(1).empty());
        Window main = e2e::wait_for_window("Parlox: merging into " + name + " - 1 conflict left");
        ASSERT_NE(main, 0u);
        std::vector<e2e::Child> panes = three_panes(main);
        ASSERT_EQ(panes.size(), 3u);
        ASSERT_TRUE(e2e::click_row(panes[2], 1));   // their second line
        save_and_expect_resolved(repo, *git, main, panes[0], name,
                                 "one\ntwo theirs\nthree\nfour\nfive ours\nsix\n");
    }
}

TEST(Git, MergetoolClosedUnsavedLeavesTheConflict) {
    Repository repo("mergetool-unsaved");
    make_conflict(repo);
    const std::string with_markers = e2e::read_file(repo.dir + "/conflict.txt");
    ASSERT_NE(with_markers.find("<<<<<<<"), std::string::npos);

    std::unique_ptr<Program> git = repo.git({"mergetool", "--no-prompt"});
    ASSERT_FALSE(repo.wait_for_start(1).empty());
    Window main = e2e::wait_for_window("Parlox: merging into conflict.txt - 1 conflict left");
    ASSERT_NE(main, 0u);
    std::vector<e2e::Child> panes = three_panes(main);
    ASSERT_EQ(panes.size(), 3u);
    ASSERT_TRUE(e2e::click_row(panes[0], 1));   // a choice made, but never saved
    e2e::close_window(main);
    // The merge in the window is not saved: leaving asks first.
    ASSERT_TRUE(e2e::leave_past_exit_question());

    EXPECT_NE(git->wait(git_timeout), 0) << "git must report the merge as not done";
    EXPECT_EQ(repo.output("git diff --name-only --diff-filter=U"), "conflict.txt\n");
    EXPECT_EQ(e2e::read_file(repo.dir + "/conflict.txt"), with_markers);
}

// git difftool --dir-diff hands the tool two folders (git's temporary copies,
// the right one linking to the work tree's files): one folder window lists
// the commit's files, each different file opens in the comparison window and
// View's Next File and Previous File step through them. With a choice made
// and unsaved, leaving asks first. git removes its folders afterwards.
TEST(Git, DifftoolDirDiffOpensTheFolderWindowAndStepsThroughTheFiles) {
    Repository repo("dirdiff");
    commit_modify_add_delete(repo, true);
    const std::string status_before = repo.output("git status --porcelain");

    std::unique_ptr<Program> git = repo.git({"difftool", "--dir-diff", "-y", "HEAD~1", "HEAD"});
    const std::string start = repo.wait_for_start(1);
    ASSERT_FALSE(start.empty()) << "git started no comparison";
    const DifftoolStart words = difftool_start(start);
    expect_readme_difftool(words, start);
    const std::string& left = words.left;
    const std::string& right = words.right;
    struct stat st;
    ASSERT_TRUE(stat(left.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << "git hands over a folder: " << start;
    ASSERT_TRUE(stat(right.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << start;

    const Window folders = e2e::wait_for_window("Parlox Folders: " + left + "  " + right);
    ASSERT_NE(folders, 0u);
    const Window main = e2e::wait_for_window("Parlox");
    ASSERT_NE(main, 0u);
    // No window manager: the folder window moves out of the comparison
    // window's way, as a user would place it.
    e2e::xdotool({"windowmove", "--sync", std::to_string(folders), "0", "640"});

    const unsigned long blank = e2e::pixel_of("grey66"), insert = e2e::pixel_of("orange"),
                        changed = e2e::pixel_of("yellow");
    // The list: added.txt, deleted.txt, modified.txt (kept.txt is the same,
    // and hidden), each row in its state's colour.
    std::vector<e2e::Child> list_leaves = e2e::leaves(folders);
    const auto list = std::max_element(list_leaves.begin(), list_leaves.end(), [](const auto& a, const auto& b) {
        return a.width * a.height < b.width * b.height;
    });
    ASSERT_NE(list, list_leaves.end());
    const int list_row = 15;  // 7x13bold and a pixel above and below
    EXPECT_TRUE(e2e::wait_until([&] { return e2e::row_background(*list, 2, list_row) == changed; },
                                "the list shows modified.txt as different"));
    EXPECT_EQ(e2e::row_background(*list, 0, list_row), insert);
    EXPECT_EQ(e2e::row_background(*list, 1, list_row), insert);
    EXPECT_NE(e2e::row_background(*list, 3, list_row), changed) << "the same file is hidden";

    // The first row opened from the list with the keyboard.
    e2e::focus(folders);
    e2e::xdotool({"key", "Down", "Return"});
    struct Expected {
        unsigned long left, right;
    } added{blank, insert}, deleted{insert, blank}, modified{changed, changed};
    auto shows = [&](const Expected& expected, const std::string& what) {
        return e2e::wait_until([&] { return first_row(main) == std::pair{expected.left, expected.right}; }, what);
    };
    EXPECT_TRUE(shows(added, "added.txt opened against nothing"));

    std::vector<e2e::Child> two = e2e::panes(main);
    ASSERT_EQ(two.size(), 2u);
    e2e::focus(main);
    e2e::xdotool({"mousemove", "--window", std::to_string(two[0].window), "40", "40"});
    e2e::xdotool({"key", "ctrl+shift+n"});
    EXPECT_TRUE(shows(deleted, "Next File opened deleted.txt"));
    e2e::xdotool({"key", "ctrl+shift+n"});
    EXPECT_TRUE(shows(modified, "Next File opened modified.txt"));
    e2e::xdotool({"key", "ctrl+shift+p"});
    EXPECT_TRUE(shows(deleted, "Previous File went back to deleted.txt"));
    EXPECT_FALSE(e2e::window_shown("Parlox Error"));
    EXPECT_FALSE(e2e::window_shown("Parlox Folder Error"));

    // A choice, never saved: another file is opened only after a question
    // (Cancel keeps the file on display), and closing asks first.
    ASSERT_TRUE(e2e::click_row(two[0], 0));
    const auto chosen = first_row(main);
    e2e::xdotool({"key", "ctrl+shift+n"});
    const Window open_question = e2e::wait_for_window("Parlox Open Question");
    ASSERT_NE(open_question, 0u);
    e2e::focus(open_question);
    e2e::xdotool({"key", "Escape"});
    EXPECT_TRUE(e2e::wait_until([] { return !e2e::window_shown("Parlox Open Question"); }, "the question is gone"));
    EXPECT_EQ(first_row(main), chosen) << "the file and its choice stay";
    e2e::close_window(folders);
    ASSERT_TRUE(e2e::leave_past_exit_question());
    const pid_t parlox = static_cast<pid_t>(std::atol(start.c_str()));
    ASSERT_TRUE(e2e::wait_until([parlox] { return kill(parlox, 0) != 0; }, "the program has ended"));

    EXPECT_EQ(git->wait(git_timeout), 0) << git->errors();
    EXPECT_EQ(repo.starts().size(), 1u) << "one window for the whole commit";
    // git's temporary folders are gone, and the work tree is as it was.
    EXPECT_NE(stat(left.c_str(), &st), 0) << left;
    EXPECT_NE(stat(right.c_str(), &st), 0) << right;
    EXPECT_EQ(repo.output("git status --porcelain"), status_before);
    EXPECT_EQ(e2e::read_file(repo.dir + "/modified.txt"), "after\n");
}

}  // namespace
