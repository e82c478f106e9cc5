// The save dialog: a file selection, the overwrite question, and writing the
// merged text of the comparison on display.
#include "save_dialog.h"

#include "error_dialog.h"
#include "file_dialog.h"
#include "merge.h"
#include "question.h"
#include "session.h"
#include "x_util.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// The save dialog whose overwrite question is up, if any.
Widget shell_asking = nullptr;

void save_ok(Widget box, XtPointer, XtPointer call_data);
void save_cancel(Widget widget, XtPointer, XtPointer);

}  // namespace

void save_dialog(Widget parent, const char* left) {
    Widget dialog = make_file_dialog(parent, "savefile", left, true);
    XtAddCallback(dialog, XmNokCallback, save_ok, nullptr);
    XtAddCallback(dialog, XmNcancelCallback, save_cancel, nullptr);
    on_window_close(XtParent(dialog), save_cancel, nullptr);
    XtManageChild(dialog);
}

namespace {

// The comparison is taken when OK is pressed: whatever was on display when
// the dialog opened may have been replaced since.
void save_ok(Widget box, XtPointer, XtPointer call_data) {
    Widget shell = find_wm_shell(box);
    auto* cbs = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    std::optional<std::string> name = text_of(cbs ? cbs->value : nullptr);
    if (!name) return;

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
    int result = write_merged(name->c_str(), current_diff ? current_diff->first : nullptr);
    busy_cursor_off(shell);
    if (result == 0)
        XtPopdown(shell);
    else
        error_dialog(box, "Parlox Save Error", name->c_str(), std::strerror(result));
}

void save_cancel(Widget widget, XtPointer, XtPointer) {
    Widget shell = find_wm_shell(widget);
    if (shell != shell_asking) XtPopdown(shell);
}

}  // namespace
