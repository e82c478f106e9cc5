// The window helpers (busy cursor, window-manager shell, sashes), the error
// dialogs and the input-file check, on one started program.
#include "dialogs_support.h"

#include "open_dialogs.h"
#include "save_dialog.h"
#include "error_dialog.h"
#include "file_check.h"
#include "x_util.h"

#include <Xm/PushBG.h>
#include <Xm/Separator.h>
#include <X11/extensions/Xfixes.h>

#include <string>
#include <vector>

namespace {

using dialogs::message_of;
using dialogs::shown_named;

// The tests share one program and one top-level shell. What a test creates it therefore has to
// take down again, or later lookups by name or title could find it.
void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    harness::start_parlox({});
}

// Valid after start_once, since it goes through the program's top-level widget.
Display* display() { return XtDisplay(toplevel); }

// The cursor the server shows with the pointer over (x, y) of the widget's window.
struct ShownCursor {
    // The serial is used to see whether the same cursor object came back; same_picture ignores it,
    // because the reference watch is a separate object with the same picture.
    unsigned long serial = 0;
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
};

// Really moves the pointer, so the answer is what the server shows there, including a cursor
// inherited from a parent window. The widget must be realized and not covered at that point.
// Without an image the test is marked as failed and an empty result is returned.
ShownCursor cursor_over(Widget widget, int x = 5, int y = 5) {
    Window child;
    int root_x = 0, root_y = 0;
    XTranslateCoordinates(display(), XtWindow(widget), DefaultRootWindow(display()), x, y,
                          &root_x, &root_y, &child);
    XTestFakeMotionEvent(display(), -1, root_x, root_y, CurrentTime);
    // Waits until the server has handled the motion; the image asked for next would otherwise
    // depend on timing. False keeps the events already queued.
    XSync(display(), False);
    ShownCursor shown;
    XFixesCursorImage* image = XFixesGetCursorImage(display());
    if (!image) {
        ADD_FAILURE() << "no cursor image";
        return shown;
    }
    shown.serial = image->cursor_serial;
    shown.width = image->width;
    shown.height = image->height;
    shown.xhot = image->xhot;
    shown.yhot = image->yhot;
    // The pixels are copied, width times height of them, because they are released together with
    // the image.
    shown.pixels.assign(image->pixels, image->pixels + image->width * image->height);
    XFree(image);
    return shown;
}

// The picture of the standard watch cursor, made independently of the program.
ShownCursor reference_watch(Widget widget) {
    // Call this before the busy cursor is set on the same widget: undefining leaves the window
    // with its parent's cursor and does not bring back one it had of its own.
    Cursor watch = XCreateFontCursor(display(), XC_watch);
    XDefineCursor(display(), XtWindow(widget), watch);
    ShownCursor shown = cursor_over(widget);
    XUndefineCursor(display(), XtWindow(widget));
    XFreeCursor(display(), watch);
    XSync(display(), False);
    return shown;
}

// Compares size, hot spot and pixels, but leaves the serial out.
bool same_picture(const ShownCursor& a, const ShownCursor& b) {
    return a.width == b.width && a.height == b.height && a.xhot == b.xhot && a.yhot == b.yhot &&
           a.pixels == b.pixels;
}

// A separate top-level window for widgets the main window does not have.
Widget probe_shell(const char* name) {
    // The shell comes back unrealized. The caller adds the children, realizes it if windows are
    // needed, and destroys it at the end.
    Widget shell = XtVaAppCreateShell(name, "Parlox", topLevelShellWidgetClass, display(),
                                      XtNwidth, 300, XtNheight, 200, nullptr);
    return shell;
}

// XtVaGetValues leaves the variable alone for a widget without this resource, so such a widget
// counts as not traversable.
Boolean traversal_of(Widget widget) {
    Boolean on = False;
    XtVaGetValues(widget, XmNtraversalOn, &on, nullptr);
    return on;
}

}  // namespace

// Records the normal picture and the reference watch first, then switches the cursor on the
// top-level shell while looking at the main window inside it. The calls are not counted in pairs:
// on, on, off ends with the normal cursor.
TEST(BusyCursor, ShowsTheWatchAndOneOffEndsAnyNumberOfOns) {
    start_once();
    Widget over = XtNameToWidget(toplevel, "mainw");
    ASSERT_NE(over, nullptr);
    ShownCursor normal = cursor_over(over);
    ShownCursor watch = reference_watch(toplevel);
    ASSERT_FALSE(same_picture(normal, watch)) << "the test cannot tell the watch from the normal cursor";

    busy_cursor_on(toplevel);
    // A child window without a cursor of its own shows its parent's.
    ShownCursor busy = cursor_over(over);
    EXPECT_TRUE(same_picture(busy, watch));

    busy_cursor_on(toplevel);
    EXPECT_TRUE(same_picture(cursor_over(over), watch));
    busy_cursor_off(toplevel);
    EXPECT_TRUE(same_picture(cursor_over(over), normal));
    // The serial is compared too: the original cursor must be back, not merely one that looks like
    // it.
    EXPECT_EQ(cursor_over(over).serial, normal.serial);

    // The same cursor object comes back on every later use.
    busy_cursor_on(toplevel);
    // A watch created anew for each use would have another serial than the first one.
    EXPECT_EQ(cursor_over(over).serial, busy.serial);
    busy_cursor_off(toplevel);
}

// A gadget has no X window, so the cursor has to be set on the form that holds it. The form must
// be realized first, as it has no window before that.
TEST(BusyCursor, AWindowlessObjectUsesItsParentsWindow) {
    start_once();
    Widget shell = probe_shell("busyprobe");
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, nullptr);
    Widget gadget = XtVaCreateManagedWidget("gadget", xmPushButtonGadgetClass, form,
                                            XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment,
                                            XmATTACH_FORM, nullptr);
    XtRealizeWidget(shell);
    harness::settle();
    ASSERT_FALSE(XtIsWidget(gadget));
    ShownCursor watch = reference_watch(form);

    busy_cursor_on(gadget);
    // The point (150, 150) lies in the 300 by 200 form, well away from the gadget attached to its
    // top left corner, so it shows that the whole parent window has the watch.
    EXPECT_TRUE(same_picture(cursor_over(form, 150, 150), watch));
    busy_cursor_off(gadget);
    EXPECT_FALSE(same_picture(cursor_over(form, 150, 150), watch));
    XtDestroyWidget(shell);
    harness::settle();
}

// Nothing here needs to be realized, since the search goes by the widget tree and the shells'
// classes. The premise checked first is that the menu's own shell is not a window-manager shell;
// otherwise the popup item would not test that such a shell is passed over.
TEST(FindWmShell, StopsAtTheNearestWindowManagerShell) {
    start_once();
    Widget shell = probe_shell("shellprobe");
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, nullptr);
    Widget menu = XmCreatePopupMenu(form, const_cast<char*>("menu"), nullptr, 0);
    Widget item = XtVaCreateManagedWidget("item", xmPushButtonWidgetClass, menu, nullptr);
    Widget dialog = XmCreateMessageDialog(form, const_cast<char*>("message"), nullptr, 0);
    Widget dialog_button = XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON);
    // This shell has no parent, so a search that starts below it runs out of widgets and must give
    // null.
    Widget override_shell = XtVaAppCreateShell("overrideprobe", "Parlox", overrideShellWidgetClass,
                                               display(), nullptr);
    Widget unshelled = XtVaCreateWidget("form", xmFormWidgetClass, override_shell, nullptr);

    ASSERT_FALSE(XtIsWMShell(XtParent(menu))) << "a menu's shell is not a window-manager shell";
    struct Case {
        const char* what;
        Widget start;
        Widget expected;
    };
    // The dialog button stops at the dialog's shell although that is itself below `shell`, while
    // the menu item passes its menu shell and ends at `shell`.
    const Case cases[] = {
        {"the top-level shell itself", toplevel, toplevel},
        {"the main window", XtNameToWidget(toplevel, "mainw"), toplevel},
        {"a separate top-level shell", shell, shell},
        {"a button in a dialog", dialog_button, XtParent(dialog)},
        {"an item of a popup menu", item, shell},
        {"a widget under an override shell", unshelled, nullptr},
        {"no widget", nullptr, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(find_wm_shell(c.start), c.expected) << c.what;
    XtDestroyWidget(override_shell);
    // This takes the menu and the dialog with it, as they are popups below the form.
    XtDestroyWidget(shell);
    harness::settle();
}

TEST(SashesNoTraversal, ChangesOnlyTheSashes) {
    start_once();
    Widget shell = probe_shell("paneprobe");
    // Separators are switched on so that the paned window has children of its own that are neither
    // sashes nor the two buttons; those must stay unchanged as well.
    Widget paned = XtVaCreateManagedWidget("pane", xmPanedWindowWidgetClass, shell,
                                           XmNseparatorOn, True, nullptr);
    XtVaCreateManagedWidget("one", xmPushButtonWidgetClass, paned, XmNtraversalOn, True, nullptr);
    XtVaCreateManagedWidget("two", xmPushButtonWidgetClass, paned, XmNtraversalOn, True, nullptr);
    XtRealizeWidget(shell);
    harness::settle();

    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(paned, XtNchildren, &children, XtNnumChildren, &count, nullptr);
    // The widget owns the list it returns, so a copy keeps the same children in the same order for
    // the comparison after the call.
    std::vector<Widget> all(children, children + count);
    std::vector<Boolean> before;
    int sashes = 0, separators = 0;
    for (Widget child : all) {
        before.push_back(traversal_of(child));
        if (XmIsSash(child)) {
            ++sashes;
            // If a sash were not traversable at the start, the final check would pass without the
            // function doing anything.
            ASSERT_TRUE(traversal_of(child)) << "a sash is traversable to begin with";
        }
        if (XmIsSeparator(child) || XmIsSeparatorGadget(child)) ++separators;
    }
    ASSERT_GE(sashes, 1);
    ASSERT_GE(separators, 1);

    sashes_no_traversal(paned);
    // A sash must now be off, while another child must have the value noted at the same index,
    // whether that was on or off.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(traversal_of(all[i]), XmIsSash(all[i]) ? False : before[i]) << XtName(all[i]);
    XtDestroyWidget(shell);
    harness::settle();
}

// ---- Error dialogs ----

struct ShownError {
    // Both are null when no dialog with the title is up, so `box` has to be checked before it is
    // used.
    Widget shell = nullptr;
    Widget box = nullptr;
};

// Handles pending events before searching. The search goes by title, so callers close a dialog
// before they raise the next with the same title; the test with two at once looks them up by name
// instead.
ShownError newest_error(const char* title) {
    harness::settle();
    ShownError e;
    e.shell = harness::find_dialog(title);
    e.box = dialogs::dialog_box(e.shell);
    return e;
}

// Needs a box that was found. The click goes the user's way, through the OK button, so it also
// tests that the dialog removes itself.
void dismiss(const ShownError& e) {
    dialogs::click(XmMessageBoxGetChild(e.box, XmDIALOG_OK_BUTTON));
}

// The one-line form joins subject and reason with a colon and a blank. The style variable starts
// at zero, the modeless style, so a modal result must come from the dialog.
TEST(ErrorDialog, OneLineMessageTitleAndOnlyOk) {
    start_once();
    error_dialog(toplevel, "Parlox Save Error", "/some/where/out.txt", "Permission denied");
    ShownError e = newest_error("Parlox Save Error");
    ASSERT_NE(e.box, nullptr);
    EXPECT_STREQ(XtName(e.box), "werror");
    EXPECT_EQ(message_of(e.box), "/some/where/out.txt: Permission denied");
    unsigned char style = 0;
    XtVaGetValues(e.box, XmNdialogStyle, &style, nullptr);
    EXPECT_EQ(style, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    EXPECT_TRUE(XtIsManaged(XmMessageBoxGetChild(e.box, XmDIALOG_OK_BUTTON)));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(e.box, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(e.box, XmDIALOG_HELP_BUTTON)));

    // The user's OK takes it away, and it is not kept.
    dismiss(e);
    EXPECT_EQ(harness::find_dialog("Parlox Save Error"), nullptr);
    EXPECT_TRUE(dialogs::all_named("werror").empty());
}

TEST(ErrorDialog, LineFeedsBreakTheOneLineFormAndLongTextsStayWhole) {
    start_once();
    error_dialog(toplevel, "Parlox Error", "first\nsecond", "third\nfourth");
    ShownError e = newest_error("Parlox Error");
    ASSERT_NE(e.box, nullptr);
    // Joined, the text is "first\nsecond: third\nfourth": the colon stays between subject and
    // reason, and the two line feeds give three lines.
    EXPECT_EQ(dialogs::resource_lines(e.box, XmNmessageString),
              (std::vector<std::string>{"first", "second: third", "fourth"}));
    dismiss(e);

    // Together with the colon and the blank this makes 29,002 characters, which must come back
    // without a cut.
    std::string subject(20000, 's');
    std::string reason(9000, 'r');
    error_dialog(toplevel, "Parlox Error", subject.c_str(), reason.c_str());
    e = newest_error("Parlox Error");
    ASSERT_NE(e.box, nullptr);
    EXPECT_EQ(dialogs::error_message_of(e.box), subject + ": " + reason);
    dismiss(e);
    EXPECT_TRUE(dialogs::all_named("werror").empty());
}

// Where a widget's window lies on the screen.
XRectangle on_screen(Widget widget) {
    Window child;
    int x = 0, y = 0;
    // The corner (0, 0) of the widget's own window is translated to the root window, so parents
    // and window-manager frames in between are already taken into account. The window must be
    // realized.
    XTranslateCoordinates(XtDisplay(widget), XtWindow(widget), DefaultRootWindow(XtDisplay(widget)),
                          0, 0, &x, &y, &child);
    return {static_cast<short>(x), static_cast<short>(y),
            static_cast<unsigned short>(harness::width_of(widget)),
            static_cast<unsigned short>(harness::height_of(widget))};
}

// A widget that just touches an edge passes: at x = 0 it may be as wide as the screen. The sums
// are computed as int, so the 16-bit fields of the rectangle cannot overflow in them.
void expect_within_screen(Widget widget, const char* what) {
    XRectangle r = on_screen(widget);
    Screen* screen = XtScreen(widget);
    EXPECT_GE(r.x, 0) << what;
    EXPECT_GE(r.y, 0) << what;
    EXPECT_LE(r.x + r.width, WidthOfScreen(screen)) << what;
    EXPECT_LE(r.y + r.height, HeightOfScreen(screen)) << what;
}

TEST(ErrorDialog, MessagesOfAnySizeStayWholeInADialogWithinTheScreen) {
    start_once();
    const std::string long_line(200000, 'x');
    // Built from pieces of 15 characters, so it stops at 262,005, the first multiple not below
    // 262,000. It holds no blank and no line feed, so there is no natural place to wrap it.
    std::string words;
    while (words.size() < 262000) words += "minified(code);";
    std::vector<std::string> many_lines;
    for (int i = 0; i < 3000; ++i) many_lines.push_back("complaint number " + std::to_string(i));
    struct Case {
        const char* what;
        std::vector<std::string> lines;   // one: the one-line form, "subject: reason"
        std::string text;
    } cases[] = {
        {"a 200,000-character line", {"Diff", long_line}, "Diff: " + long_line},
        {"a 262,000-character line in the form of several", {words}, words},
        {"3,000 lines", many_lines, dialogs::joined(many_lines)},
        {"a long line among short ones", {"first", long_line, "last"},
         "first\n" + long_line + "\nlast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two lines starting with "Diff" mark the case for the one-line form, whose parts are
        // passed separately; the other cases go through the form that takes a list. A new case of
        // that shape would take the first way too.
        if (c.lines.size() == 2 && c.lines[0] == "Diff")
            error_dialog(toplevel, "Diff Error", c.lines[0].c_str(), c.lines[1].c_str());
        else
            error_dialog_lines(toplevel, "Diff Error", c.lines);
        ShownError e = newest_error("Diff Error");
        ASSERT_NE(e.box, nullptr);
        expect_within_screen(e.shell, "dialog");
        // The button is checked on its own as well, because a long message could push it out of
        // view and leave no button to click.
        Widget ok = XmMessageBoxGetChild(e.box, XmDIALOG_OK_BUTTON);
        expect_within_screen(ok, "OK button");
        EXPECT_EQ(dialogs::error_message_of(e.box), c.text);
        // The OK button is within the pointer's reach and takes it down.
        dismiss(e);
        EXPECT_TRUE(dialogs::all_named("werror").empty());
    }
}

// Compares the list form line by line. An entry stays one entry even with a line feed in it,
// unlike error_dialog, where a line feed starts a new line; an empty entry keeps its place.
TEST(ErrorDialog, LinesAppearOneBelowTheOther) {
    start_once();
    struct Case {
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{"only line"}},
        {{"one", "two", "three"}},
        // A line feed inside a line is text of that line, not a break.
        {{"a\nb", "c"}},
        {{"", "after an empty line"}},
    };
    for (const Case& c : cases) {
        error_dialog_lines(toplevel, "Diff Errors", c.lines);
        ShownError e = newest_error("Diff Errors");
        ASSERT_NE(e.box, nullptr);
        EXPECT_EQ(dialogs::resource_lines(e.box, XmNmessageString), c.lines);
        EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(e.box, XmDIALOG_CANCEL_BUTTON)));
        EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(e.box, XmDIALOG_HELP_BUTTON)));
        dismiss(e);
    }
}

// Two reports with the same title must stand side by side, so the second neither replaces nor
// changes the first. Closing the second through the window manager must leave the first in place.
TEST(ErrorDialog, EveryReportIsANewDialogAndAWindowCloseRemovesIt) {
    start_once();
    error_dialog(toplevel, "Parlox Error", "one", "first");
    error_dialog(toplevel, "Parlox Error", "two", "second");
    harness::settle();
    std::vector<Widget> boxes = dialogs::all_named("werror");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(message_of(boxes[0]), "one: first");
    EXPECT_EQ(message_of(boxes[1]), "two: second");
    for (Widget box : boxes) EXPECT_TRUE(dialogs::viewable(XtParent(box)));

    dialogs::wm_close(XtParent(boxes[1]));
    harness::settle();
    boxes = dialogs::all_named("werror");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(message_of(boxes[0]), "one: first");
    // The pair is put together by hand, since this box was found by name and not by newest_error.
    dismiss({XtParent(boxes[0]), boxes[0]});
    EXPECT_TRUE(dialogs::all_named("werror").empty());
}

// ---- The input-file check ----

TEST(CheckInputFile, RefusesWhatCannotBeComparedWithTheReason) {
    start_once();
    // The first byte that is not ASCII is at offset 1024, just past the first 1024 bytes, so the
    // file must pass, whereas the Latin-1 file below is refused for its very first byte.
    std::string ascii_then_high = std::string(1024, 'a') + "\xe9\xff\n";
    // The length is given because a string built from the literal alone would end at the NUL; the
    // six bytes are a, NUL, b, line feed, c, line feed.
    std::string with_nul("a\0b\nc\n", 6);
    std::string text = harness::write_file("plain.txt", "one\ntwo\n");
    std::string link = text + ".link";
    ASSERT_EQ(symlink(text.c_str(), link.c_str()), 0);
    std::string dir = harness::write_file("a_dir_marker", "x");
    dir = dir.substr(0, dir.rfind('/')) + "/a_dir";
    // mkdir fails if the directory exists, so the test needs a place where it has not been made
    // before.
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);

    struct Case {
        const char* what;
        std::string name;
        const char* reason;  // null: the file passes
    };
    const Case cases[] = {
        {"missing", harness::write_file("gone", "x") + ".not-there", "No such file or directory"},
        {"directory", dir, "not an ordinary file"},
        {"empty", harness::write_file("empty.txt", ""), "file is empty"},
        {"Latin-1 first byte", harness::write_file("latin1.txt", "\xe9t\xe9\n"),
         "file is not a text file"},
        {"special file", "/dev/null", "not an ordinary file"},
        {"plain text", text, nullptr},
        {"symbolic link to text", link, nullptr},
        {"NUL bytes", harness::write_file("nul.txt", with_nul), nullptr},
        {"high bytes after the first 1024", harness::write_file("late.txt", ascii_then_high),
         nullptr},
        {"name beginning with -", harness::write_file("-dash.txt", "x\n"), nullptr},
    };
    for (const Case& c : cases) {
        bool passed = check_input_file(toplevel, c.name.c_str());
        // Called for passing files too: it handles pending events first, so a dialog wrongly
        // raised for a good file would be found.
        ShownError e = newest_error("Parlox Error");
        if (!c.reason) {
            EXPECT_TRUE(passed) << c.what;
            EXPECT_EQ(e.box, nullptr) << c.what << ": " << (e.box ? message_of(e.box) : "");
            continue;
        }
        EXPECT_FALSE(passed) << c.what;
        ASSERT_NE(e.box, nullptr) << c.what;
        EXPECT_EQ(message_of(e.box), c.name + ": " + c.reason) << c.what;
        // Each refusal is closed before the next case, so that the search by title cannot return
        // the previous one.
        dismiss(e);
    }
}

TEST(CheckInputFile, AFileThatMayNotBeReadGivesTheSystemsText) {
    start_once();
    std::string locked = dialogs::write_public_file("locked.txt", "secret\n", 0000);
    std::string readable = dialogs::write_public_file("open.txt", "open\n", 0644);
    // Both start at the opposite of the expected result, so a check that was not run is noticed.
    bool locked_passed = true, readable_passed = false;
    // Root may read a file of mode 0000, so the checks run without that privilege. The second file
    // shows that the refusal comes from the file's mode and not from the directory or the account.
    // The results are kept and compared afterwards.
    dialogs::as_unprivileged([&] {
        locked_passed = check_input_file(toplevel, locked.c_str());
        readable_passed = check_input_file(toplevel, readable.c_str());
    });
    EXPECT_FALSE(locked_passed);
    EXPECT_TRUE(readable_passed);
    ShownError e = newest_error("Parlox Error");
    ASSERT_NE(e.box, nullptr);
    EXPECT_EQ(message_of(e.box), locked + ": Permission denied");
    dismiss(e);
}
