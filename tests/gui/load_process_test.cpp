// Reloading with a diff that fails or takes its time, in process: trouble
// loads nothing that could be saved, and while the diff runs only Exit (and
// the window manager's close) answers.
#include "dialogs_support.h"

#include "session.h"
#include "view.h"
#include "startup.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const original_diff = "diff";

// Builds an executable shell script from the body and returns its path, which the tests then use
// as the diff command. A script written again under the same name replaces the earlier one, as the
// looping cases do.
std::string script(const std::string& name, const std::string& body) {
    std::string path = harness::write_file(name, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

// A name that matches no child gives false, the same answer as a greyed item. XtIsSensitive also
// looks at the ancestors, so an item in an insensitive menu counts as insensitive too.
bool sensitive(Widget parent, const char* name) {
    Widget item = XtNameToWidget(parent, name);
    return item && XtIsSensitive(item);
}

void start_once() {
    // The tests of one run share a process, and the toolkit start-up must happen a single time in
    // it, so later calls return at the guard.
    static bool started = false;
    if (started) return;
    started = true;
    harness::start_parlox({});
}

// The pair every case starts from: loaded, different, savable.
void load_good_pair() {
    // Comes before the load because the previous case leaves its own script as the diff command,
    // and a good pair needs the real one.
    app_resources.diff_command = const_cast<String>(original_diff);
    harness::load_pair("a\nb\n", "a\nc\n");
    ASSERT_FALSE(session().no_files);
    // Status 1 is diff's own exit code for files that differ; a 2 here would mean that the
    // starting point itself had failed.
    ASSERT_EQ(session().diff->status, 1);
    ASSERT_TRUE(sensitive(main_widgets().file_menu, "button_3"));
}

TEST(ReloadTrouble, AnyEndOfDiffButSameOrDifferentLoadsNothing) {
    start_once();
    struct Case {
        const char* name;
        const char* body;
        const char* last_report_line;
    } cases[] = {
        {"one complaint, status 127", "echo 'wrapper: difff: not found'\nexit 127\n",
         "diff exited with status 127"},
        {"silent, status 124", "exit 124\n", "diff exited with status 124"},
        {"ended by a signal", "echo 2c2\nkill -s KILL $$\n", "diff was ended by signal 9 (Killed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load_good_pair();
        // The resource keeps a bare pointer, while the string returned by script() dies at the end
        // of this statement. The heap copy stays valid for as long as the load needs it.
        app_resources.diff_command = const_cast<String>(strdup(script("trouble", c.body).c_str()));
        std::string left = harness::write_file("left.txt", "a\nb\n");
        std::string right = harness::write_file("right.txt", "a\nc\n");
        load_both_files(left.c_str(), left.c_str(), right.c_str(), right.c_str());
        harness::settle();
        // Exit codes 127 and 124 and death by a signal all end up as status 2, diff's code for
        // trouble. In the signal case the hunk header printed before the kill must not count as a
        // result.
        EXPECT_EQ(session().diff->status, 2);
        EXPECT_TRUE(session().no_files);
        EXPECT_EQ(session().name[LEFT], "(no file)");
        EXPECT_EQ(session().diff->nrows, 1) << "the placeholder";
        EXPECT_FALSE(sensitive(main_widgets().file_menu, "button_3")) << "nothing to save";
        EXPECT_FALSE(sensitive(main_widgets().file_menu, "button_1"));
        ASSERT_FALSE(session().diff->errors.empty());
        // The program adds its own closing line after whatever the script printed, so the last
        // entry is the one to compare. The silent script must still produce that line.
        EXPECT_EQ(session().diff->errors.back(), c.last_report_line);
        Widget report = harness::find_dialog("Diff Errors");
        EXPECT_NE(report, nullptr);
        // Pressing OK takes the report down before the next case loads its pair.
        if (report) dialogs::click(XmMessageBoxGetChild(dialogs::dialog_box(report), XmDIALOG_OK_BUTTON));
    }
    app_resources.diff_command = const_cast<String>(original_diff);
}

// Whatever bytes diff's complaints hold, the dialog shows each line whole,
// a NUL byte and other control characters as the panes show them, in the
// message label and in the scrolled text of a message too large for it.
TEST(ReloadTrouble, ComplaintsAreShownWholeWithTheirControlCharactersVisible) {
    start_once();
    // The third script prints the same text: printf pads a single 0 to 2500 digits and tr turns
    // each into a w.
    const std::string wide(2500, 'w');
    // In the second case each NUL shows as the two characters ^@, so the text before the tab fills
    // 2 + 2 + 4 = 8 columns. The tab then runs to column 16, which gives the eight spaces
    // expected.
    struct Case {
        const char* name;
        const char* body;
        std::string shown;   // the last line of the message
    } cases[] = {
        {"a NUL byte", "printf 'fake diff: before\\000after\\n' >&2\nexit 2\n", "fake diff: before^@after"},
        {"NUL bytes, a tab and an escape, no line end",
         "printf '\\000\\000lead\\tx\\033[1m' >&2\nexit 2\n", "^@^@lead" + std::string(8, ' ') + "x^[[1m"},
        {"a NUL byte in a line too wide for the label",
         "printf '%s\\000tail\\n' $(printf '%02500d' 0 | tr 0 w) >&2\nexit 2\n", wide + "^@tail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load_good_pair();
        app_resources.diff_command = const_cast<String>(strdup(script("complaint", c.body).c_str()));
        std::string left = harness::write_file("left.txt", "a\nb\n");
        std::string right = harness::write_file("right.txt", "a\nc\n");
        load_both_files(left.c_str(), left.c_str(), right.c_str(), right.c_str());
        harness::settle();
        EXPECT_EQ(session().diff->status, 2);
        Widget report = harness::find_dialog("Diff Errors");
        ASSERT_NE(report, nullptr);
        Widget box = dialogs::dialog_box(report);
        const std::string message = dialogs::error_message_of(box);
        const std::string expected = "produced this output:\n\n" + c.shown;
        // Compares just the tail of the message. Taking the smaller of the two sizes keeps the
        // start index from going below zero: a message of 10 characters is compared whole and
        // fails with a readable difference instead of an exception.
        EXPECT_EQ(message.substr(message.size() - std::min(message.size(), expected.size())), expected);
        EXPECT_EQ(message.find('\0'), std::string::npos);
        // The shown lines are 24, 22 and 2506 characters long, so the limit of 2000 separates the
        // last case, the one that must have the scrolled text, from the other two.
        EXPECT_EQ(XtNameToWidget(box, "*errortext") != nullptr, c.shown.size() > 2000)
            << "a line too wide for the label goes to the scrolled text";
        dialogs::click(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON));
        harness::settle();
    }
    app_resources.diff_command = const_cast<String>(original_diff);
}

// What the test sees and does while the reload's diff waits for it.
struct DuringBuild {
    std::string go;                 // the diff goes on once this file exists
    std::string other_left, other_right;
    // Borrowed from the session, which owns the comparison. It may be followed only while the slow
    // diff runs, because a finished load puts another comparison in its place.
    const DiffInfo* replaced = nullptr;
    bool looked = false;
    bool menus_held = false;
    bool exit_answers = false;
    bool load_refused = false;
    bool clicked = false;
    bool choice_dropped = false;
};

// Runs from the event loop while the load is still waiting. It must inspect the old comparison
// before it creates the file, since that file lets the script go on and the old blocks are then
// replaced.
void second_look(XtPointer data, XtIntervalId*) {
    auto* during = static_cast<DuringBuild*>(data);
    // The click on the old comparison's change went nowhere.
    const Block* change = during->replaced->first->next;
    // The good pair starts with an equal line, so the block after the first is the change. If
    // there were none, the flag would stay false and the test would fail.
    during->choice_dropped = change && change->selected == NEITHER;
    harness::write_file("go", "");
}

// First of two timer steps run inside the waiting load: it records the menu states, tries a second
// load, sends a click and arms the second step. The results go into the shared struct, and the
// test checks them after the load returns.
void first_look(XtPointer data, XtIntervalId*) {
    auto* during = static_cast<DuringBuild*>(data);
    during->looked = true;
    during->replaced = session().diff.get();
    during->menus_held = !sensitive(main_widgets().menubar, "button_1") && !sensitive(main_widgets().menubar, "button_2") &&
                         !sensitive(main_widgets().menubar, "button_3") && !sensitive(main_widgets().menubar, "button_4") &&
                         !sensitive(main_widgets().file_menu, "button_0") &&
                         !sensitive(main_widgets().file_menu, "button_3") && sensitive(main_widgets().menubar, "button_0");
    during->exit_answers = sensitive(main_widgets().file_menu, "button_4");
    // A load started now would replace the comparison under the running one.
    load_both_files(during->other_left.c_str(), during->other_left.c_str(),
                    during->other_right.c_str(), during->other_right.c_str());
    // Both the comparison object and the path must be unchanged; the path is tested for presence
    // before it is read.
    during->load_refused = session().diff.get() == during->replaced && session().path[LEFT] &&
                           *session().path[LEFT] != during->other_left;
    // A click on the change in the left pane, as a user's.
    Display* display = XtDisplay(toplevel);
    Window child;
    int x = 0, y = 0;
    // One and a half line heights down is the middle of the second row, where b stands against c.
    XTranslateCoordinates(display, XtWindow(main_widgets().left_text), DefaultRootWindow(display), 20,
                          main_view().line_height() + main_view().line_height() / 2, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    during->clicked = true;
    // Toolkit timers fire once, so the second step needs its own. The delay gives the click time
    // to travel through the server and be dispatched before the choice is examined.
    XtAppAddTimeOut(app_context, 400, second_look, data);
}

TEST(ReloadTrouble, WhileTheDiffRunsOnlyLeavingAnswers) {
    start_once();
    load_good_pair();
    DuringBuild during;
    // Creating the file and removing it again yields its path while leaving it absent, so the
    // script starts out waiting.
    during.go = harness::write_file("go", "");
    unlink(during.go.c_str());
    during.other_left = harness::write_file("other-left.txt", "x\n");
    during.other_right = harness::write_file("other-right.txt", "y\n");
    // Waits for the test (20 seconds at most), then compares.
    std::string slow = script("slow-diff", "n=0\nwhile [ ! -e '" + during.go +
                                               "' ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done\n"
                                               "exec diff \"$@\"\n");
    app_resources.diff_command = const_cast<String>(strdup(slow.c_str()));
    std::string left = harness::write_file("new-left.txt", "a\nb\nc\n");
    std::string right = harness::write_file("new-right.txt", "a\nB\nc\n");
    // The timer must be armed before the load, which does not return until the diff has ended. The
    // struct on the stack outlives both callbacks, as the script is held until the second one has
    // run.
    XtAppAddTimeOut(app_context, 300, first_look, &during);
    load_both_files(left.c_str(), left.c_str(), right.c_str(), right.c_str());
    harness::settle();

    EXPECT_TRUE(during.looked) << "the application was called while diff ran";
    EXPECT_TRUE(during.menus_held) << "only the File menu answers";
    EXPECT_TRUE(during.exit_answers);
    EXPECT_TRUE(during.load_refused) << "no load inside a load";
    EXPECT_TRUE(during.clicked);
    EXPECT_TRUE(during.choice_dropped) << "input to the panes is dropped";
    // Afterwards: the comparison asked for, and the menus as a loaded pair has them.
    EXPECT_EQ(*session().path[LEFT], left);
    EXPECT_EQ(session().diff->status, 1);
    // The equal lines a and c take a row each, and b and B share one.
    EXPECT_EQ(session().diff->nrows, 3);
    for (const char* cascade : {"button_1", "button_2", "button_3", "button_4"})
        EXPECT_TRUE(sensitive(main_widgets().menubar, cascade)) << cascade;
    for (const char* item : {"button_0", "button_1", "button_2", "button_3", "button_4"})
        EXPECT_TRUE(sensitive(main_widgets().file_menu, item)) << item;
    // The same click, now that no diff runs, chooses the change.
    harness::click(main_widgets().left_text, 20, main_view().line_height() + main_view().line_height() / 2);
    ASSERT_NE(session().diff->first->next, nullptr);
    EXPECT_EQ(session().diff->first->next->selected, LEFT);
    app_resources.diff_command = const_cast<String>(original_diff);
}

}  // namespace
