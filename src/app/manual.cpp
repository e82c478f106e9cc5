// The manual page window: the output of a configurable shell command in a
// read-only text, built on the first successful request and kept.
#include "manual.h"

#include "app_shell.h"
#include "error_dialog.h"
#include "help_window.h"
#include "x_util.h"
#include "diff_process.h"

#include <optional>
#include <string>

namespace {

// Null until the window has been built; then kept for the rest of the run.
Widget manual_shell = nullptr;

// Shorter output than this is taken for an error message, not a page.
constexpr size_t shortest_page = 80;

std::string man_command(Widget parent) {
    String command = nullptr;
    XtResource resource = {xt_text("manCommand"), xt_text("ManCommand"), xt_text(XtRString), sizeof(String), 0,
                           xt_text(XtRString), xt_text("(man parlox | col -b) 2>&1")};
    XtGetApplicationResources(parent, &command, &resource, 1, nullptr, 0);
    return command ? command : "";
}

// Why the output cannot be shown as the page, or nothing when it can.
std::optional<std::string> problem_with(const std::string& command,
                                        const std::optional<std::string>& output) {
    const std::string where = "(resource \"manCommand\"):\n\n";
    if (!output)
        return "System routine \"popen\" failed executing\nthis command " + where + "\"" +
               command + "\"";
    if (output->empty())
        return "Shell command " + where + "\"" + command + "\"\n\nproduced no output";
    if (output->size() < shortest_page) {
        std::string first_line = output->substr(0, output->find('\n'));
        return "Shell command " + where + "    \"" + command +
               "\"\n\nproduced this output: \n\n    \"" + first_line + "\"";
    }
    return std::nullopt;
}

void hide_manual(Widget, XtPointer, XtPointer) {
    XtPopdown(manual_shell);
}

void build_window(Widget parent, const std::string& page) {
    Widget pane = make_help_window(parent, "manualpage", XmUNMAP, true);
    Widget form = XtParent(pane);
    manual_shell = XtParent(form);

    Arg args[8];
    Cardinal n = 0;
    XtSetArg(args[n], XmNscrollVertical, True);
    ++n;
    XtSetArg(args[n], XmNscrollHorizontal, False);
    ++n;
    XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT);
    ++n;
    XtSetArg(args[n], XmNeditable, False);
    ++n;
    XtSetArg(args[n], XmNcursorPositionVisible, False);
    ++n;
    XtSetArg(args[n], XmNwordWrap, False);
    ++n;
    XtSetArg(args[n], XmNtraversalOn, False);
    ++n;
    XtSetArg(args[n], XmNvalue, page.c_str());
    ++n;
    Widget text = XmCreateScrolledText(pane, xt_text("help_text"), args, n);
    XtManageChild(text);

    add_ok_row(pane, 7, hide_manual);

    XtManageChild(form);
}

}  // namespace

void show_manual(Widget parent) {
    if (!manual_shell) {
        busy_cursor_on(parent);
        std::string command = man_command(parent);
        std::optional<std::string> output = read_command_output(command.c_str());
        if (std::optional<std::string> problem = problem_with(command, output)) {
            error_text_dialog(parent, "manualerr", *problem);
            busy_cursor_off(parent);
            return;
        }
        build_window(parent, *output);
    }
    // Closing through the window manager unmanages the dialog; bring it back
    // with the shell.
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(manual_shell, XtNchildren, &children, XtNnumChildren, &count, nullptr);
    if (count > 0 && !XtIsManaged(children[0])) XtManageChild(children[0]);
    XtPopup(manual_shell, XtGrabNone);
}
