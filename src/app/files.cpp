// File checks, error dialogs, the open dialogs and the save dialog.
//
// Every dialog here is made anew for each use and destroyed when it goes, so
// no widget of an earlier use can be reached by a later one. Dialogs are
// closed by popping them down; they are destroyed once the event that closed
// them has been handled, as the toolkit code that called us may still use
// their widgets until then.
#include "files.h"

#include "externs.h"
#include "input_check.h"
#include "load.h"
#include "menus.h"
#include "merge.h"
#include "misc_x.h"
#include "modal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A compound string released when it goes out of scope.
class CompoundString {
public:
    explicit CompoundString(XmString s = nullptr) : s_(s) {}
    CompoundString(const CompoundString&) = delete;
    CompoundString& operator=(const CompoundString&) = delete;
    ~CompoundString() {
        if (s_) XmStringFree(s_);
    }
    XmString get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    XmString s_;
};

XmString plain_compound(const std::string& text) {
    return XmStringCreate(const_cast<char*>(text.c_str()), S(XmFONTLIST_DEFAULT_TAG));
}

// The text of a compound string from a callback, or nothing when the
// toolkit cannot convert it.
std::optional<std::string> text_of(XmString value) {
    char* text = nullptr;
    if (!value || !XmStringGetLtoR(value, S(XmFONTLIST_DEFAULT_TAG), &text) || !text)
        return std::nullopt;
    std::string result(text);
    XtFree(text);
    return result;
}

// The starting directory of a file dialog for `path`, or none to leave the
// toolkit's default.
XmString starting_directory(const char* path) {
    std::optional<std::string> dir = directory_of(path);
    return dir ? plain_compound(*dir) : nullptr;
}

// ---- Error dialogs ----

// How many characters a line, and how many lines, a message may have before
// it is certainly too large for any screen; below that, its measured size
// decides. (A compound string's extent is 16 bits wide, so a longer line
// could measure small.)
constexpr size_t longest_measured_line = 2000;
constexpr size_t most_measured_lines = 500;
// Room that the dialog needs around its message: the symbol, margins, the
// OK button's row and the window manager's frame.
constexpr int room_beside_message = 160;
constexpr int room_below_message = 160;
// The scrolled text of a message too large for the screen.
constexpr short scrolled_columns = 80;
constexpr short most_scrolled_rows = 24;

bool too_large_to_measure(const std::string& text) {
    size_t lines = 1, line_length = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            line_length = 0;
        } else if (++line_length > longest_measured_line) {
            return true;
        }
    }
    return lines > most_measured_lines;
}

bool fits_screen(Widget dialog, XmString message) {
    XmRenderTable fonts = nullptr;
    XtVaGetValues(XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL), XmNrenderTable, &fonts,
                  nullptr);
    if (!fonts) return false;
    Dimension width = 0, height = 0;
    XmStringExtent(fonts, message, &width, &height);
    Screen* screen = XtScreen(dialog);
    return width <= WidthOfScreen(screen) - room_beside_message &&
           height <= HeightOfScreen(screen) - room_below_message;
}

// One row a line, up to `most`.
short rows_for(const std::string& text, short most) {
    long lines = 1 + static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    return static_cast<short>(std::min<long>(lines, most));
}

// A message too large for the screen goes into a read-only text inside the
// dialog, scrolled both ways, so that the dialog and its OK button stay on
// the screen and all of the message can still be read. (Wrapping a line of
// some hundred thousand characters would keep the text busy for seconds.)
void add_scrolled_message(Widget dialog, const std::string& text) {
    short columns = scrolled_columns;
    short rows = rows_for(text, most_scrolled_rows);
    Arg args[9];
    Cardinal n = 0;
    XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT);
    ++n;
    XtSetArg(args[n], XmNeditable, False);
    ++n;
    XtSetArg(args[n], XmNcursorPositionVisible, False);
    ++n;
    XtSetArg(args[n], XmNwordWrap, False);
    ++n;
    XtSetArg(args[n], XmNscrollHorizontal, True);
    ++n;
    XtSetArg(args[n], XmNscrollVertical, True);
    ++n;
    XtSetArg(args[n], XmNcolumns, columns);
    ++n;
    XtSetArg(args[n], XmNrows, rows);
    ++n;
    XtSetArg(args[n], XmNvalue, text.c_str());
    ++n;
    Widget message = XmCreateScrolledText(dialog, S("errortext"), args, n);
    XtManageChild(message);

    // A small screen or a large font: fewer columns and rows until it fits.
    Screen* screen = XtScreen(dialog);
    for (int tries = 0; tries < 8; ++tries) {
        XtWidgetGeometry preferred{};
        XtQueryGeometry(dialog, nullptr, &preferred);
        bool too_wide = preferred.width > WidthOfScreen(screen) - room_beside_message / 4;
        bool too_tall = preferred.height > HeightOfScreen(screen) - room_below_message / 4;
        if (!too_wide && !too_tall) break;
        if (too_wide) columns = static_cast<short>(std::max(10, columns * 3 / 4));
        if (too_tall) rows = static_cast<short>(std::max(1, rows * 3 / 4));
        XtVaSetValues(message, XmNcolumns, columns, XmNrows, rows, nullptr);
    }
}

// Reports asked for before the main window is on the screen wait here: shown
// then, they would come up beneath it once it maps, and its modal grab would
// not hold.
std::vector<std::function<void()>> waiting_reports;

bool main_window_shown() {
    return toplevel && XtIsRealized(toplevel);
}

// Error dialogs are not kept: once dismissed (OK or the window manager's
// close, both of which pop the shell down) the dialog goes away.
void show_error(Widget parent, const char* name, const char* title, bool modal,
                const std::string& text, const std::function<XmString()>& compound) {
    Arg args[1];
    Cardinal n = 0;
    if (modal) {
        XtSetArg(args[n], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
        ++n;
    }
    Widget dialog = XmCreateErrorDialog(parent, const_cast<char*>(name), args, n);
    bool shown = false;
    if (!too_large_to_measure(text)) {
        CompoundString message(compound());
        if (fits_screen(dialog, message.get())) {
            XtVaSetValues(dialog, XmNmessageString, message.get(), nullptr);
            shown = true;
        }
    }
    if (!shown) add_scrolled_message(dialog, text);
    Widget shell = XtParent(dialog);
    if (title) XtVaSetValues(shell, XtNtitle, title, nullptr);
    XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
    destroy_when_dismissed(shell);
    XtManageChild(dialog);
}

void report_error(Widget parent, const char* name, const char* title, bool modal,
                  std::string text, std::function<XmString()> compound) {
    if (main_window_shown()) {
        show_error(parent, name, title, modal, text, compound);
        return;
    }
    std::optional<std::string> kept_title;
    if (title) kept_title = title;
    waiting_reports.push_back([=] {
        show_error(parent, name, kept_title ? kept_title->c_str() : nullptr, modal, text,
                   compound);
    });
}

void set_selection_label(Widget box, const char* label) {
    XtVaSetValues(XmFileSelectionBoxGetChild(box, XmDIALOG_SELECTION_LABEL), XtVaTypedArg,
                  XmNlabelString, XmRString, label, static_cast<int>(std::strlen(label) + 1),
                  nullptr);
}

void help_insensitive(Widget box) {
    XtSetSensitive(XmFileSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON), False);
}

// ---- The two-box dialog ----

// The names chosen so far; both empty whenever no two-box dialog is open.
std::optional<std::string> pending_left, pending_right;

void clear_pending() {
    pending_left.reset();
    pending_right.reset();
}

void both_close(Widget shell) {
    XtPopdown(shell);
    set_open_all_sensitive(true);
    // The dialog leaves the screen before the comparison starts.
    XFlush(XtDisplay(toplevel));
}

void both_cancel(Widget, XtPointer shell_ptr, XtPointer) {
    Widget shell = static_cast<Widget>(shell_ptr);
    set_open_all_sensitive(true);
    XFlush(XtDisplay(toplevel));
    XtPopdown(shell);
    clear_pending();
}

void both_choice(Side side, Widget box, Widget shell, XtPointer call_data) {
    auto* cbs = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    std::optional<std::string> name = text_of(cbs ? cbs->value : nullptr);
    if (!name) return;
    // A refused choice leaves the dialog and every earlier choice as they were.
    if (!check_input_file(box, name->c_str())) return;
    (side == LEFT ? pending_left : pending_right) = std::move(*name);
    if (!pending_left || !pending_right) return;

    std::string left = std::move(*pending_left);
    std::string right = std::move(*pending_right);
    clear_pending();
    both_close(shell);
    XmUpdateDisplay(toplevel);
    load_both_files(left.c_str(), left.c_str(), right.c_str(), right.c_str());
}

void both_left_ok(Widget box, XtPointer shell, XtPointer call_data) {
    both_choice(LEFT, box, static_cast<Widget>(shell), call_data);
}

void both_right_ok(Widget box, XtPointer shell, XtPointer call_data) {
    both_choice(RIGHT, box, static_cast<Widget>(shell), call_data);
}

Widget make_box(Widget frame, const char* name, const char* path, XtCallbackProc ok,
                Widget shell, const char* label) {
    CompoundString dir(starting_directory(path));
    Arg args[1];
    Cardinal n = 0;
    if (dir) {
        XtSetArg(args[n], XmNdirectory, dir.get());
        ++n;
    }
    Widget box = XmCreateFileSelectionBox(frame, const_cast<char*>(name), args, n);
    XtAddCallback(box, XmNokCallback, ok, shell);
    XtAddCallback(box, XmNcancelCallback, both_cancel, shell);
    help_insensitive(box);
    set_selection_label(box, label);
    return box;
}

// ---- The one-box dialogs ----

void one_cancel(Widget, XtPointer target, XtPointer) {
    // The shell goes with the dialog, whichever of the two was handed in.
    XtPopdown(find_wm_shell(static_cast<Widget>(target)));
    set_open_all_sensitive(true);
}

void one_choice(void (*load)(const char*, const char*), Widget box, XtPointer dialog,
                XtPointer call_data) {
    auto* cbs = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    std::optional<std::string> name = text_of(cbs ? cbs->value : nullptr);
    if (!name) return;
    if (!check_input_file(box, name->c_str())) return;
    // The dialog stays up while the comparison runs and goes afterwards.
    load(name->c_str(), name->c_str());
    one_cancel(box, dialog, nullptr);
}

void one_left_ok(Widget box, XtPointer dialog, XtPointer call_data) {
    one_choice(load_left_file, box, dialog, call_data);
}

void one_right_ok(Widget box, XtPointer dialog, XtPointer call_data) {
    one_choice(load_right_file, box, dialog, call_data);
}

// A file selection dialog that starts in the directory of `path`, stays up
// after a refused choice (under its error dialog), takes the busy cursor off
// its opener when it shows and goes away once dismissed.
Widget make_file_dialog(Widget parent, const char* name, const char* path, bool modal) {
    CompoundString dir(starting_directory(path));
    Arg args[4];
    Cardinal n = 0;
    if (modal) {
        XtSetArg(args[n], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
        ++n;
    }
    XtSetArg(args[n], XmNdeleteResponse, XmDO_NOTHING);
    ++n;
    XtSetArg(args[n], XmNautoUnmanage, False);
    ++n;
    if (dir) {
        XtSetArg(args[n], XmNdirectory, dir.get());
        ++n;
    }
    Widget dialog = XmCreateFileSelectionDialog(parent, const_cast<char*>(name), args, n);
    Widget shell = XtParent(dialog);
    XtAddCallback(shell, XtNpopupCallback, popup_busy_off, parent);
    destroy_when_dismissed(shell);
    help_insensitive(dialog);
    return dialog;
}

void open_one_dialog(Widget parent, const char* path, const char* label, XtCallbackProc ok) {
    Widget dialog = make_file_dialog(parent, "openfile", path, false);
    Widget shell = XtParent(dialog);
    XtAddCallback(dialog, XmNokCallback, ok, dialog);
    XtAddCallback(dialog, XmNcancelCallback, one_cancel, dialog);
    set_selection_label(dialog, label);
    on_window_close(shell, one_cancel, shell);
    XtManageChild(dialog);
}

// The save dialog whose overwrite question is up, if any.
Widget shell_asking = nullptr;

}  // namespace

// ---- File checks and error dialogs ----

bool check_input_file(Widget parent, const char* name) {
    std::optional<std::string> problem = input_file_problem(name, InputFileOptions{false, allow_empty != False});
    if (!problem) return true;
    error_dialog(parent, "Parlox Error", name, problem->c_str());
    return false;
}

void error_dialog(Widget parent, const char* title, const char* subject, const char* reason) {
    std::string text = std::string(subject) + ": " + reason;
    report_error(parent, "werror", title, true, text, [text] {
        return XmStringCreateLtoR(const_cast<char*>(text.c_str()), S(XmFONTLIST_DEFAULT_TAG));
    });
}

void error_dialog_lines(Widget parent, const char* title, const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    report_error(parent, "werror", title, true, text, [lines] {
        CompoundString separator(XmStringSeparatorCreate());
        XmString message = nullptr;
        for (size_t i = 0; i < lines.size(); ++i) {
            XmString line = plain_compound(lines[i]);
            if (!message) {
                message = line;
            } else {
                XmString joined = XmStringConcat(message, line);
                XmStringFree(message);
                XmStringFree(line);
                message = joined;
            }
            if (i + 1 < lines.size()) {
                XmString joined = XmStringConcat(message, separator.get());
                XmStringFree(message);
                message = joined;
            }
        }
        return message ? message : plain_compound("");
    });
}

void error_text_dialog(Widget parent, const char* name, const std::string& text) {
    report_error(parent, name, nullptr, false, text, [text] {
        return XmStringCreateLtoR(const_cast<char*>(text.c_str()), S(XmFONTLIST_DEFAULT_TAG));
    });
}

void show_waiting_error_dialogs() {
    std::vector<std::function<void()>> reports;
    reports.swap(waiting_reports);
    for (const std::function<void()>& show : reports) show();
}

// ---- Open dialogs ----

void popup_busy_off(Widget, XtPointer opener, XtPointer) {
    busy_cursor_off(static_cast<Widget>(opener));
}

void open_both_dialog(Widget parent, const char* left, const char* right) {
    Widget shell = XtVaCreatePopupShell("openfiles", xmDialogShellWidgetClass, parent,
                                        XtNallowShellResize, True, XmNdeleteResponse,
                                        XmDO_NOTHING, nullptr);
    XtAddCallback(shell, XtNpopupCallback, popup_busy_off, parent);
    destroy_when_dismissed(shell);

    Widget form = XtVaCreateWidget("form2b", xmFormWidgetClass, shell, nullptr);
    Widget frame1 = XtVaCreateManagedWidget(
        "frame1a", xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_WIDGET,
        nullptr);
    Widget frame2 = XtVaCreateManagedWidget(
        "frame2a", xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_POSITION,
        XmNleftPosition, 50, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, nullptr);

    Widget files1 = make_box(frame1, "files1", left, both_left_ok, shell, "Left Selection");
    Widget files2 = make_box(frame2, "files2", right, both_right_ok, shell, "Right Selection");
    XtVaSetValues(frame1, XmNrightWidget, frame2, nullptr);

    XtManageChild(files1);
    XtManageChild(files2);
    XtManageChild(form);
    on_window_close(shell, both_cancel, shell);

    XtVaSetValues(shell, XtNallowShellResize, False, nullptr);
    XtPopup(shell, XtGrabNone);
}

void open_left_dialog(Widget parent, const char* left) {
    open_one_dialog(parent, left, "Left Selection", one_left_ok);
}

void open_right_dialog(Widget parent, const char* right) {
    open_one_dialog(parent, right, "Right Selection", one_right_ok);
}

// ---- Saving ----

void save_dialog(Widget parent, Block* first, const char* left) {
    Widget dialog = make_file_dialog(parent, "savefile", left, true);
    XtAddCallback(dialog, XmNokCallback, save_ok, first);
    XtAddCallback(dialog, XmNcancelCallback, save_cancel, nullptr);
    on_window_close(XtParent(dialog), save_cancel, nullptr);
    XtManageChild(dialog);
}

void save_ok(Widget box, XtPointer first_block, XtPointer call_data) {
    Widget shell = find_wm_shell(box);
    auto* cbs = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    std::optional<std::string> name = text_of(cbs ? cbs->value : nullptr);
    if (!name) return;
    const Block* first = static_cast<const Block*>(first_block);

    int access_error = access(name->c_str(), W_OK) == 0 ? 0 : errno;
    if (access_error == 0) {
        std::string question = "Overwrite \"" + *name + "\"?";
        // The question runs its own event loop inside this callback; the save
        // dialog must outlive it, so a window-manager close of the dialog is
        // refused until the question is answered.
        shell_asking = shell;
        bool overwrite = ask_question(box, "Parlox Save Question", question.c_str());
        shell_asking = nullptr;
        if (!overwrite) {
            XtPopdown(shell);
            return;
        }
    } else if (access_error != ENOENT) {
        error_dialog(box, "Parlox Save Error", name->c_str(), std::strerror(access_error));
        return;
    }

    busy_cursor_on(shell);
    int result = write_merged(name->c_str(), first);
    busy_cursor_off(shell);
    if (result == 0)
        XtPopdown(shell);
    else
        error_dialog(box, "Parlox Save Error", name->c_str(), std::strerror(result));
}

void save_cancel(Widget w, XtPointer, XtPointer) {
    Widget shell = find_wm_shell(w);
    if (shell != shell_asking) XtPopdown(shell);
}
