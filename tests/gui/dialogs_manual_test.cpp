// The manual page window: the error cases (they leave nothing built), then a
// page, which builds the window for the rest of the process. The command
// is switched between cases through the resource database, as a resource
// file would set it.
#include "dialogs_support.h"

#include "manual.h"

#include <string>
#include <sys/resource.h>

namespace {

using dialogs::message_of;

// The runs of a command, noted by the command itself in a file.
std::string counting(const std::string& counter, const std::string& printing) {
    // The marker goes to the counter file and not to the pipe, so the output that is read is that
    // of `printing` alone. The `;` runs both parts whatever the first one returns. The single
    // quotes keep blanks in the path harmless, but a quote in the path itself would end them
    // early.
    return "echo run >> '" + counter + "'; " + printing;
}

// Builds the counter file's expected content after n runs of a `counting` command: runs(2) is
// "run\nrun\n", and runs(0) is empty, like the freshly written file.
std::string runs(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "run\n";
    return text;
}

// Each test calls this first, so a test can run alone or after others in one process; the static
// flag lets the program start once. The first error test relies on the command given here, so it
// has to come before anything calls set_command.
void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    harness::start_parlox({"-xrm", "*manCommand: true"});
}

// A later value for the same specifier replaces the earlier one in the display's own database. The
// local variable is there because Xlib wants the address of the handle, which it would fill in if
// it were null.
void set_command(const std::string& command) {
    XrmDatabase database = XtDatabase(XtDisplay(toplevel));
    XrmPutStringResource(&database, "*manCommand", command.c_str());
}

// Asks for the manual page and returns the error dialog that came instead,
// or null when none did.
Widget request_error() {
    // Dialogs are counted before and after, so that one left over from an earlier request is not
    // taken for the answer to this one. The last in the list is returned as the new one.
    size_t before = dialogs::all_named("manualerr").size();
    show_manual(toplevel);
    harness::settle();
    std::vector<Widget> errors = dialogs::all_named("manualerr");
    return errors.size() > before ? errors.back() : nullptr;
}

void dismiss(Widget error) {
    dialogs::click(XmMessageBoxGetChild(error, XmDIALOG_OK_BUTTON));
}

// The caller passes `shown` already cut to the first line and without its line feed. Here the
// command and the output are indented by four spaces; the "produced no output" messages put the
// command at the left margin and are therefore spelled out in the tests.
std::string short_output_message(const std::string& command, const std::string& shown) {
    return "Shell command (resource \"manCommand\"):\n\n    \"" + command +
           "\"\n\nproduced this output: \n\n    \"" + shown + "\"";
}

}  // namespace

// Has to run while no manual page window exists: once there is one, requests show it again and the
// command is not run. The command from the command line is tested first, before the cases
// overwrite it in the resource database.
TEST(ManualErrors, NoOutputShortOutputAndTheCommandFromTheResources) {
    start_once();
    // The command given on the command line.
    Widget error = request_error();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(message_of(error),
              "Shell command (resource \"manCommand\"):\n\n\"true\"\n\nproduced no output");
    // XmDIALOG_MODELESS is zero, so the variable starts at a value that is no dialog style; a
    // fetch that stored nothing would otherwise pass.
    unsigned char style = 0xff;
    XtVaGetValues(error, XmNdialogStyle, &style, nullptr);
    EXPECT_EQ(style, XmDIALOG_MODELESS);
    EXPECT_TRUE(XtIsManaged(XmMessageBoxGetChild(error, XmDIALOG_OK_BUTTON)));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(error, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(error, XmDIALOG_HELP_BUTTON)));
    EXPECT_TRUE(dialogs::viewable(XtParent(error)));
    dismiss(error);
    EXPECT_TRUE(dialogs::all_named("manualerr").empty()) << "an error dialog is not kept";

    // One byte below the 80 that count as a page, so this is the longest output still reported as
    // an error.
    const std::string x79(79, 'x');
    // The shell takes the # signs as a comment and runs plain `true`, so a command of 3005
    // characters prints nothing and has to come back whole in the message.
    const std::string long_command = "true " + std::string(3000, '#');
    struct Case {
        const char* what;
        std::string command;
        std::string message;
    };
    // The doubled backslashes leave \n for the shell's printf to turn into a line feed. With 78
    // letters and a line feed the output is 79 bytes, still too short, and the message quotes the
    // 78 letters without the line feed. The last case is silent because the command does not
    // redirect standard error into the pipe itself.
    const Case cases[] = {
        {"two short lines", "printf 'first line\\nsecond line\\n'",
         short_output_message("printf 'first line\\nsecond line\\n'", "first line")},
        {"exactly 79 bytes", "printf " + x79, short_output_message("printf " + x79, x79)},
        {"79 bytes ending in a line feed", "printf '" + std::string(78, 'y') + "\\n'",
         short_output_message("printf '" + std::string(78, 'y') + "\\n'", std::string(78, 'y'))},
        {"a command longer than any buffer", long_command,
         "Shell command (resource \"manCommand\"):\n\n\"" + long_command +
             "\"\n\nproduced no output"},
        {"output only on standard error", "echo complaint >&2",
         "Shell command (resource \"manCommand\"):\n\n\"echo complaint >&2\"\n\nproduced no "
         "output"},
    };
    for (const Case& c : cases) {
        set_command(c.command);
        Widget error = request_error();
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_EQ(dialogs::error_message_of(error), c.message) << c.what;
        // An error must not build the page window; if it did, the next case would show that window
        // and its command would not run.
        EXPECT_TRUE(dialogs::all_named("manualpage").empty()) << c.what;
        // These dialogs are closed through the window manager, the first one above through OK, so
        // the final check for leftovers covers both ways out.
        dialogs::wm_close(XtParent(error));
        harness::settle();
    }
    EXPECT_TRUE(dialogs::all_named("manualerr").empty());
}

TEST(ManualErrors, ACommandThatCannotBeStarted) {
    start_once();
    const std::string command = "echo never";
    set_command(command);
    // No descriptor is left for the pipe: the shell cannot be started.
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old_limit), 0);
    // dup returns the lowest free descriptor, and a new descriptor must be below the soft limit.
    // If 0 to 4 are in use, dup gives 5; with 5 closed again and the limit set to 5, no number is
    // left for the pipe. Descriptors already open, such as the X connection, go on working.
    int lowest_free = dup(0);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    rlimit tight = old_limit;
    tight.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    show_manual(toplevel);
    // The limit is put back before events are handled, so that nothing else in the process runs
    // short of descriptors. Raising the soft limit again is allowed because the hard limit was
    // left as it was.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old_limit), 0);
    harness::settle();

    std::vector<Widget> errors = dialogs::all_named("manualerr");
    // Exactly one is expected, which also requires that earlier tests closed their dialogs.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(message_of(errors[0]),
              "System routine \"popen\" failed executing\nthis command (resource "
              "\"manCommand\"):\n\n\"" +
                  command + "\"");
    dismiss(errors[0]);
}

TEST(ManualErrors, EveryRequestAfterAnErrorRunsTheCommandAgain) {
    start_once();
    std::string counter = harness::write_file("runs_after_error", "");
    // "short" and its line feed are 6 bytes, so each request ends in an error and no window is
    // kept. The counter file grows by one line per run: runs(1), then runs(2), then runs(3).
    set_command(counting(counter, "echo short"));
    for (int request = 1; request <= 3; ++request) {
        Widget error = request_error();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(dialogs::read_file(counter), runs(request));
        dismiss(error);
    }
}

// ---- The page: once shown, the window is kept ----

TEST(ManualPage, ShowsThePageUnchangedReadOnlyAndUnwrapped) {
    start_once();
    std::string page;
    for (int i = 1; i <= 400; ++i)
        page += "line " + std::to_string(i) + "\twith a tab and a long tail " +
                std::string(static_cast<size_t>(i % 150), '-') + "\n";
    // Guards the test's own premise: the page must be longer than 15360 bytes, whatever is later
    // changed in the line pattern.
    ASSERT_GT(page.size(), 5120u * 3);
    std::string page_file = harness::write_file("page.txt", page);
    std::string counter = harness::write_file("runs_for_page", "");
    set_command(counting(counter, "cat '" + page_file + "'"));

    EXPECT_EQ(request_error(), nullptr);
    Widget shell = dialogs::shown_named("manualpage");
    ASSERT_NE(shell, nullptr);
    // The lookup by name gives the box inside the dialog; its parent is the shell, from which the
    // other widgets are searched.
    shell = XtParent(shell);
    EXPECT_EQ(dialogs::read_file(counter), runs(1));

    Widget text = XtNameToWidget(shell, "*help_text");
    ASSERT_NE(text, nullptr);
    // XmTextGetString returns an allocated copy that the caller frees. The comparison covers tabs
    // and the last line feed as well.
    char* value = XmTextGetString(text);
    EXPECT_TRUE(value && value == page) << "the text is shown as the command printed it";
    XtFree(value);
    // The starting values are the opposite of what is expected, or no valid mode, so a resource
    // that was not fetched fails the checks.
    Boolean editable = True, cursor_visible = True, wrap = True, traversal = True;
    int edit_mode = -1;
    XtVaGetValues(text, XmNeditable, &editable, XmNcursorPositionVisible, &cursor_visible,
                  XmNwordWrap, &wrap, XmNtraversalOn, &traversal, XmNeditMode, &edit_mode,
                  nullptr);
    EXPECT_FALSE(editable);
    EXPECT_FALSE(cursor_visible);
    EXPECT_FALSE(wrap);
    EXPECT_FALSE(traversal);
    EXPECT_EQ(edit_mode, XmMULTI_LINE_EDIT);
    // Scrolled vertically only.
    Widget scrolled = XtParent(text);
    Widget vertical = nullptr, horizontal = nullptr;
    XtVaGetValues(scrolled, XmNverticalScrollBar, &vertical, XmNhorizontalScrollBar, &horizontal,
                  nullptr);
    ASSERT_NE(vertical, nullptr);
    EXPECT_TRUE(XtIsManaged(vertical));
    // Either no horizontal bar was created or it exists unmanaged; both mean that none is seen.
    EXPECT_TRUE(!horizontal || !XtIsManaged(horizontal));
    Widget pane = XtNameToWidget(shell, "*pane");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(XtParent(scrolled), pane);

    // The button row keeps exactly the button's height.
    Widget row = XtNameToWidget(pane, "form2a");
    Widget ok = XtNameToWidget(shell, "*form2a.OK");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(ok, nullptr);
    // Equal minimum and maximum fix the pane's height, so the row cannot be resized with a sash.
    // The check that the button's height is above zero keeps the comparisons from passing on
    // zeros.
    Dimension ok_height = 0, pane_min = 0, pane_max = 0;
    XtVaGetValues(ok, XtNheight, &ok_height, nullptr);
    XtVaGetValues(row, XmNpaneMinimum, &pane_min, XmNpaneMaximum, &pane_max, nullptr);
    EXPECT_GT(ok_height, 0);
    EXPECT_EQ(pane_min, ok_height);
    EXPECT_EQ(pane_max, ok_height);
    // The paned window holds its sashes among its own children, so they are found in this list.
    // The list belongs to the widget and is not freed.
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pane, XtNchildren, &children, XtNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i)
        if (XmIsSash(children[i])) {
            Boolean on = True;
            XtVaGetValues(children[i], XmNtraversalOn, &on, nullptr);
            EXPECT_FALSE(on) << "sashes are kept out of keyboard traversal";
        }
}

TEST(ManualPage, LaterRequestsShowTheSameWindowWithoutRunningTheCommand) {
    start_once();
    // Run after the test above, this one uses the window already there; run alone, it builds one
    // from 40 lines, 511 bytes and so well over the 80 needed.
    if (dialogs::all_named("manualpage").empty()) {
        std::string page;
        for (int i = 1; i <= 40; ++i) page += "page line " + std::to_string(i) + "\n";
        std::string page_file = harness::write_file("later_page.txt", page);
        set_command("cat '" + page_file + "'");
        ASSERT_EQ(request_error(), nullptr);
    }
    Widget box = dialogs::shown_named("manualpage");
    ASSERT_NE(box, nullptr);
    Widget shell = XtParent(box);
    // The X window's id is compared after each reopening: the same id shows that the shell was
    // hidden and mapped again, not destroyed and rebuilt.
    Window window = XtWindow(shell);
    Widget text = XtNameToWidget(shell, "*help_text");
    // The text is read from the window and not taken from the file, because the page may come from
    // an earlier test.
    char* first = XmTextGetString(text);
    std::string page = first ? first : "";
    XtFree(first);
    // This file must still be empty at the end. A run of the new command would add a line to it,
    // and its short output would also raise an error dialog.
    std::string counter = harness::write_file("runs_after_page", "");
    // A changed resource plays no part any more.
    set_command(counting(counter, "echo other"));

    struct Step {
        const char* what;
        bool by_window_manager;
    };
    for (Step step : {Step{"OK", false}, Step{"the window manager's close", true}}) {
        if (step.by_window_manager) {
            dialogs::wm_close(shell);
            harness::settle();
        } else {
            dialogs::click(XtNameToWidget(shell, "*form2a.OK"));
        }
        EXPECT_FALSE(dialogs::viewable(shell)) << step.what << " hides the window";
        EXPECT_EQ(dialogs::all_named("manualpage").size(), 1u) << step.what << " keeps it";

        EXPECT_EQ(request_error(), nullptr);
        EXPECT_TRUE(dialogs::viewable(shell)) << "shown again after " << step.what;
        EXPECT_TRUE(dialogs::viewable(text)) << "with its text after " << step.what;
        EXPECT_EQ(XtWindow(shell), window);
        char* again = XmTextGetString(text);
        EXPECT_TRUE(again && again == page);
        XtFree(again);
    }
    // A request while it is up changes nothing either.
    EXPECT_EQ(request_error(), nullptr);
    EXPECT_TRUE(dialogs::viewable(shell));
    EXPECT_EQ(dialogs::read_file(counter), "");
}

TEST(ManualPage, F1OverThePanesShowsItAndEscapeInItClosesIt) {
    start_once();
    std::string page;
    for (int i = 1; i <= 40; ++i) page += "page line " + std::to_string(i) + "\n";
    std::string page_file = harness::write_file("f1_page.txt", page);
    set_command("cat '" + page_file + "'");
    // With a window already up, the check after F1 would prove nothing, so the test stops here in
    // that case.
    ASSERT_EQ(dialogs::shown_named("manualpage"), nullptr);
    harness::type_key(main_widgets().left_text, XK_F1);
    harness::settle();
    Widget box = dialogs::shown_named("manualpage");
    ASSERT_NE(box, nullptr) << "F1 showed the manual page";
    EXPECT_TRUE(dialogs::all_named("manualerr").empty());
    Widget text = XtNameToWidget(XtParent(box), "*help_text");
    // The focus is set explicitly, so the test does not wait for a window manager to give it to
    // the dialog. When Escape hides the window, RevertToParent hands the focus to its parent.
    XSetInputFocus(XtDisplay(text), XtWindow(XtParent(box)), RevertToParent, CurrentTime);
    harness::type_key(text, XK_Escape);
    harness::settle();
    EXPECT_EQ(dialogs::shown_named("manualpage"), nullptr) << "Escape closed it";
}
