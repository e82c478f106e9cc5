#include "error_dialog.h"

#include "app_shell.h"
#include "display_form.h"
#include "x_util.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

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
    Widget message = XmCreateScrolledText(dialog, xt_text("errortext"), args, n);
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
        if (fits_screen(dialog, message.xm())) {
            XtVaSetValues(dialog, XmNmessageString, message.xm(), nullptr);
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

}  // namespace


void error_dialog(Widget parent, const char* title, const char* subject, const char* reason) {
    std::string text = visible_message(std::string(subject) + ": " + reason);
    report_error(parent, "werror", title, true, text, [text] {
        return XmStringCreateLtoR(const_cast<char*>(text.c_str()), xt_text(XmFONTLIST_DEFAULT_TAG));
    });
}

void error_dialog_lines(Widget parent, const char* title, const std::vector<std::string>& raw_lines) {
    std::vector<std::string> lines;
    for (const std::string& line : raw_lines) lines.push_back(visible_message(line));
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
                XmString joined = XmStringConcat(message, separator.xm());
                XmStringFree(message);
                message = joined;
            }
        }
        return message ? message : plain_compound("");
    });
}

void error_text_dialog(Widget parent, const char* name, const std::string& raw_text) {
    const std::string text = visible_message(raw_text);
    report_error(parent, name, nullptr, false, text, [text] {
        return XmStringCreateLtoR(const_cast<char*>(text.c_str()), xt_text(XmFONTLIST_DEFAULT_TAG));
    });
}

void show_waiting_error_dialogs() {
    std::vector<std::function<void()>> reports;
    reports.swap(waiting_reports);
    for (const std::function<void()>& show : reports) show();
}

