// The open dialogs, driven as the File menu opens them and as a user
// chooses in them: the two-box dialog with no comparison loaded, the one-box
// dialogs on a comparison each case loads when none is.
#include "dialogs_support.h"

#include "open_dialogs.h"
#include "save_dialog.h"
#include "error_dialog.h"
#include "file_check.h"
#include "session.h"
#include "menus.h"

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using dialogs::message_of;

// Each test calls this first. The static flag starts the program a single time per process, so the
// tests share one running program and one session, and what one test loads is still there for the
// next. The empty argument list is why the session begins with no comparison, which the first two
// OpenBoth tests need to find; a load placed ahead of them would break both.
void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    harness::start_parlox({});
}

// The values do double duty: file_item() builds the menu button's widget name from them, and
// choose_menu_item() hands them to the menu callback as client data. Renumbering an entry would
// therefore change both the button looked up and the action asked for.
enum FileEntry { OPEN_BOTH = 0, OPEN_LEFT = 1, OPEN_RIGHT = 2, SAVE = 3 };

// OPEN_LEFT, for example, looks up "button_1". The result is null when there is no File menu yet
// or when it has no such child, and open_items() shows that as '?'.
Widget file_item(FileEntry item) {
    std::string name = "button_" + std::to_string(item);
    return main_widgets().file_menu ? XtNameToWidget(main_widgets().file_menu, name.c_str()) : nullptr;
}

// Sensitivity of the three open items, in order.
std::string open_items() {
    // One character per item: '+' sensitive, '-' insensitive, '?' not found. "+--" thus means that
    // only the two-box item can be used, and one string comparison checks all three at once.
    std::string s;
    for (FileEntry item : {OPEN_BOTH, OPEN_LEFT, OPEN_RIGHT}) {
        Widget button = file_item(item);
        s += !button ? '?' : XtIsSensitive(button) ? '+' : '-';
    }
    return s;
}

// What the File menu does for an item.
void choose_menu_item(FileEntry item) {
    // The callback is called directly, without posting the menu. The item number travels inside
    // the pointer-sized client data, widened through intptr_t so that the cast to a pointer keeps
    // its value; there is no call data.
    file_menu_cb(file_item(item), reinterpret_cast<XtPointer>(static_cast<intptr_t>(item)),
                 nullptr);
    harness::settle();
}

// Types a name into a file selection box and presses its OK button.
void choose(Widget box, const std::string& name) {
    // The cast only satisfies Motif's non-const parameter; XmTextSetString copies the text and
    // does not write to it.
    XmTextSetString(XmFileSelectionBoxGetChild(box, XmDIALOG_TEXT),
                    const_cast<char*>(name.c_str()));
    dialogs::click(XmFileSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON));
}

void cancel(Widget box) {
    dialogs::click(XmFileSelectionBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
}

Widget two_box_shell() { return dialogs::shown_named("openfiles"); }

Widget box_in(Widget shell, const char* name) {
    // The leading "*" is Xt's loose binding, so the box is found at any depth below the shell. A
    // null shell gives null.
    return shell ? XtNameToWidget(shell, (std::string("*") + name).c_str()) : nullptr;
}

std::string directory_of_box(Widget box) {
    // The size test below protects the root: "/a/b/" is cut to "/a/b", but "/" stays as it is,
    // which the root directory case relies on.
    std::string dir = dialogs::joined(dialogs::resource_lines(box, XmNdirectory));
    // The box may add a "/" of its own at the end.
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string current_directory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// The error dialog that a refused choice puts over a box, after checking
// that it stands over that box.
std::string refusal_over(Widget box) {
    Widget shell = harness::find_dialog("Parlox Error");
    Widget error = dialogs::dialog_box(shell);
    // A marker text instead of an early failure: the caller's comparison then fails and prints it
    // beside the expected message.
    if (!error) return "(no error dialog)";
    EXPECT_EQ(XtParent(shell), box) << "the error dialog stands over the box that was used";
    // The message is read while the box is still up; the click on OK comes last, so that the next
    // refusal is not confused with this one.
    std::string text = message_of(error);
    dialogs::click(XmMessageBoxGetChild(error, XmDIALOG_OK_BUTTON));
    return text;
}

// Members are initialized in the order of declaration, so `missing`, which is built from `a`, has
// to stay below it. Nothing here creates the file it names.
struct Files {
    std::string a = harness::write_file("a.txt", "one\ntwo\nthree\n");
    std::string b = harness::write_file("b.txt", "one\n2\nthree\nfour\n");
    std::string c = harness::write_file("c.txt", "one\nzwei\nthree\n");
    std::string empty = harness::write_file("empty.txt", "");
    std::string missing = a + ".missing";
};

}  // namespace

// Three rounds, each leaving one choice pending and then dropping it. Every later round picks the
// side opposite to the one just dropped: if the old choice had survived, the pair would be
// complete and the dialog would close and load, so its staying up proves the choice was forgotten.
TEST(OpenBoth, WithNoFilesCancelAndWindowCloseRestoreOnlyTheOpenBothItem) {
    start_once();
    ASSERT_TRUE(session().no_files);
    ASSERT_NE(main_widgets().file_menu, nullptr);
    Files f;
    ASSERT_EQ(open_items(), "+--");

    choose_menu_item(OPEN_BOTH);
    Widget shell = two_box_shell();
    ASSERT_NE(shell, nullptr);
    // All three open items are off while the dialog is up, so a second open dialog cannot be
    // started from the menu.
    EXPECT_EQ(open_items(), "---");
    Widget files1 = box_in(shell, "files1"), files2 = box_in(shell, "files2");
    ASSERT_NE(files1, nullptr);
    ASSERT_NE(files2, nullptr);
    EXPECT_EQ(XtParent(files1), box_in(shell, "frame1a"));
    EXPECT_EQ(XtParent(files2), box_in(shell, "frame2a"));
    EXPECT_EQ(dialogs::joined(dialogs::resource_lines(
                  XmFileSelectionBoxGetChild(files1, XmDIALOG_SELECTION_LABEL), XmNlabelString)),
              "Left Selection");
    EXPECT_EQ(dialogs::joined(dialogs::resource_lines(
                  XmFileSelectionBoxGetChild(files2, XmDIALOG_SELECTION_LABEL), XmNlabelString)),
              "Right Selection");
    for (Widget box : {files1, files2}) {
        Widget help = XmFileSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON);
        EXPECT_TRUE(XtIsManaged(help));
        EXPECT_FALSE(XtIsSensitive(help));
    }
    // The two boxes sit side by side, the right one starting in the middle.
    Position x1 = 0, x2 = 0;
    // XtVaGetValues writes through the pointer with the size of the resource, so these variables
    // must have exactly the types Position and Dimension.
    Dimension form_width = 0;
    XtVaGetValues(box_in(shell, "frame1a"), XtNx, &x1, nullptr);
    XtVaGetValues(box_in(shell, "frame2a"), XtNx, &x2, nullptr);
    XtVaGetValues(box_in(shell, "form2b"), XtNwidth, &form_width, nullptr);
    EXPECT_EQ(x1, 0);
    // For a form 801 wide the middle is 400, and a position from 398 to 402 passes.
    EXPECT_NEAR(x2, form_width / 2, 2);

    // A left choice, then Cancel in the other box: both choices are dropped.
    choose(files1, f.a);
    EXPECT_EQ(two_box_shell(), shell);
    cancel(files2);
    EXPECT_EQ(two_box_shell(), nullptr);
    EXPECT_TRUE(dialogs::all_named("openfiles").empty()) << "the dialog is not kept";
    EXPECT_EQ(open_items(), "+--");

    choose_menu_item(OPEN_BOTH);
    shell = two_box_shell();
    ASSERT_NE(shell, nullptr);
    choose(box_in(shell, "files2"), f.b);
    EXPECT_EQ(two_box_shell(), shell) << "the left choice of the cancelled dialog is gone";
    EXPECT_TRUE(session().no_files);

    // The window manager's close does the same as Cancel.
    dialogs::wm_close(shell);
    harness::settle();
    EXPECT_EQ(two_box_shell(), nullptr);
    EXPECT_EQ(open_items(), "+--");

    choose_menu_item(OPEN_BOTH);
    shell = two_box_shell();
    ASSERT_NE(shell, nullptr);
    choose(box_in(shell, "files1"), f.a);
    EXPECT_EQ(two_box_shell(), shell) << "the right choice of the closed dialog is gone";
    cancel(box_in(shell, "files1"));
    EXPECT_TRUE(session().no_files);
    EXPECT_EQ(open_items(), "+--");
}

// The order of choices is the test: left a, left c, right missing, right empty, left missing,
// right b. Only the last completes a valid pair, and it must load c and b. The session must still
// have no files on entry, which the test above leaves so.
TEST(OpenBoth, LoadsOnlyWhenBothSidesAreChosenAndKeepsValidChoices) {
    start_once();
    Files f;
    choose_menu_item(OPEN_BOTH);
    Widget shell = two_box_shell();
    ASSERT_NE(shell, nullptr);
    Widget files1 = box_in(shell, "files1"), files2 = box_in(shell, "files2");

    choose(files1, f.a);
    EXPECT_EQ(two_box_shell(), shell);
    EXPECT_TRUE(session().no_files) << "one side alone loads nothing";
    // Choosing the left side again keeps only the second choice.
    choose(files1, f.c);
    EXPECT_EQ(two_box_shell(), shell);

    // Refused choices on the right leave the left one pending.
    choose(files2, f.missing);
    EXPECT_EQ(refusal_over(files2), f.missing + ": No such file or directory");
    choose(files2, f.empty);
    EXPECT_EQ(refusal_over(files2), f.empty + ": file is empty");
    EXPECT_EQ(two_box_shell(), shell);
    // A refused left choice keeps the earlier valid left choice.
    choose(files1, f.missing);
    EXPECT_EQ(refusal_over(files1), f.missing + ": No such file or directory");
    EXPECT_TRUE(session().no_files);

    choose(files2, f.b);
    EXPECT_EQ(two_box_shell(), nullptr);
    EXPECT_FALSE(session().no_files);
    // Both sides are checked before they are dereferenced below; a plain EXPECT would go on and
    // read through an empty one.
    ASSERT_TRUE(session().path[LEFT] && session().path[RIGHT]);
    EXPECT_EQ(*session().path[LEFT], f.c);
    EXPECT_EQ(*session().path[RIGHT], f.b);
    EXPECT_EQ(session().name[LEFT], f.c);
    EXPECT_EQ(session().name[RIGHT], f.b);
    EXPECT_EQ(open_items(), "+++");
}

// The dialog is opened directly instead of through the menu, so that any pair of names can be
// passed, including null, without loading a comparison.
TEST(OpenBoth, BoxesStartInTheDirectoriesOfTheCurrentFiles) {
    start_once();
    // The marker file serves only to learn the directory that write_file() uses: its path is cut
    // at the last slash.
    std::string top = harness::write_file("dir_marker", "x");
    top = top.substr(0, top.rfind('/'));
    std::string left_dir = top + "/left side", right_dir = top + "/right";
    mkdir(left_dir.c_str(), 0755);
    mkdir(right_dir.c_str(), 0755);
    const std::string cwd = current_directory();

    struct Case {
        const char* what;
        const char* left;
        const char* right;
        std::string left_expected, right_expected;
    };
    // The cases keep bare pointers into these strings, so both must outlive the array. Neither
    // file is created; only the directory part matters here.
    const std::string left_file = left_dir + "/l.txt", right_file = right_dir + "/r.txt";
    const Case cases[] = {
        {"files two directories deep", left_file.c_str(), right_file.c_str(), left_dir, right_dir},
        {"a file in the root directory", "/l.txt", "/", "/", "/"},
        {"bare names and no file", "l.txt", nullptr, cwd, cwd},
    };
    for (const Case& c : cases) {
        open_both_dialog(toplevel, c.left, c.right);
        harness::settle();
        Widget shell = two_box_shell();
        ASSERT_NE(shell, nullptr) << c.what;
        EXPECT_EQ(directory_of_box(box_in(shell, "files1")), c.left_expected) << c.what;
        EXPECT_EQ(directory_of_box(box_in(shell, "files2")), c.right_expected) << c.what;
        // Each case must take its dialog down, or two_box_shell() could find the old one in the
        // next round.
        cancel(box_in(shell, "files1"));
    }
}

TEST(OpenOne, ReplacesOneSideAndStaysUpAfterARefusal) {
    start_once();
    Files f;
    // In a full run the comparison loaded by an earlier test is used; run alone, this test loads
    // its own. The expectations are therefore taken from the session and not from fixed names.
    if (session().no_files) load_both_files(f.a.c_str(), f.a.c_str(), f.b.c_str(), f.b.c_str());
    ASSERT_FALSE(session().no_files);
    // A copy, because the session's own path may change with the load that follows.
    const std::string right_before = *session().path[RIGHT];
    ASSERT_EQ(open_items(), "+++");

    choose_menu_item(OPEN_LEFT);
    // Here the name belongs to the selection box itself, while "openfiles" finds a shell. That is
    // why the box is used without box_in(), and why closing its window goes through XtParent().
    Widget box = dialogs::shown_named("openfile");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(open_items(), "---");
    EXPECT_EQ(dialogs::joined(dialogs::resource_lines(
                  XmFileSelectionBoxGetChild(box, XmDIALOG_SELECTION_LABEL), XmNlabelString)),
              "Left Selection");
    EXPECT_FALSE(XtIsSensitive(XmFileSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON)));
    // The resource is an unsigned char, and XmDIALOG_MODELESS is 0. Starting from 0xff keeps a
    // value that was never fetched from passing as modeless.
    unsigned char style = 0xff;
    XtVaGetValues(box, XmNdialogStyle, &style, nullptr);
    EXPECT_EQ(style, XmDIALOG_MODELESS);
    EXPECT_EQ(directory_of_box(box), session().path[LEFT]->substr(0, session().path[LEFT]->rfind('/')));

    choose(box, f.missing);
    EXPECT_EQ(refusal_over(box), f.missing + ": No such file or directory");
    EXPECT_EQ(dialogs::shown_named("openfile"), box) << "a refused choice keeps the dialog up";
    EXPECT_EQ(open_items(), "---");

    choose(box, f.c);
    EXPECT_EQ(dialogs::shown_named("openfile"), nullptr);
    EXPECT_TRUE(dialogs::all_named("openfile").empty()) << "the dialog is not kept";
    EXPECT_EQ(*session().path[LEFT], f.c);
    EXPECT_EQ(session().name[LEFT], f.c);
    // Replacing the left side must leave the right one alone; the second half checks the reverse,
    // with c still on the left after a is put on the right.
    EXPECT_EQ(*session().path[RIGHT], right_before);
    EXPECT_EQ(open_items(), "+++");

    choose_menu_item(OPEN_RIGHT);
    box = dialogs::shown_named("openfile");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(dialogs::joined(dialogs::resource_lines(
                  XmFileSelectionBoxGetChild(box, XmDIALOG_SELECTION_LABEL), XmNlabelString)),
              "Right Selection");
    choose(box, f.a);
    EXPECT_EQ(dialogs::shown_named("openfile"), nullptr);
    EXPECT_EQ(*session().path[LEFT], f.c);
    EXPECT_EQ(*session().path[RIGHT], f.a);
    EXPECT_EQ(session().name[RIGHT], f.a);
}

TEST(OpenOne, CancelAndWindowCloseChangeNothing) {
    start_once();
    Files f;
    if (session().no_files) load_both_files(f.a.c_str(), f.a.c_str(), f.b.c_str(), f.b.c_str());
    ASSERT_FALSE(session().no_files);
    // Copies taken before any dialog opens; every case is compared with them, so a change made by
    // one case also shows in those after it.
    const std::string left_before = *session().path[LEFT], right_before = *session().path[RIGHT];
    struct Case {
        const char* what;
        FileEntry item;
        bool by_window_manager;
    };
    const Case cases[] = {
        {"Cancel in the left dialog", OPEN_LEFT, false},
        {"window close of the left dialog", OPEN_LEFT, true},
        {"window close of the right dialog", OPEN_RIGHT, true},
    };
    for (const Case& c : cases) {
        choose_menu_item(c.item);
        Widget box = dialogs::shown_named("openfile");
        ASSERT_NE(box, nullptr) << c.what;
        EXPECT_EQ(open_items(), "---") << c.what;
        if (c.by_window_manager) {
            // The window manager closes the shell, which is the box's parent. The events are then
            // run so that the close has taken effect before the checks.
            dialogs::wm_close(XtParent(box));
            harness::settle();
        } else {
            cancel(box);
        }
        EXPECT_TRUE(dialogs::all_named("openfile").empty()) << c.what;
        EXPECT_EQ(open_items(), "+++") << c.what;
        EXPECT_EQ(*session().path[LEFT], left_before) << c.what;
        EXPECT_EQ(*session().path[RIGHT], right_before) << c.what;
    }
}
