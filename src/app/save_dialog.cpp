// The save dialog: a file selection, the overwrite question, and writing the
// merged text of the comparison on display.
#include "save_dialog.h"

#include "background_save.h"
#include "merged_save.h"
#include "error_dialog.h"
#include "file_dialog.h"
#include "merge.h"
#include "question.h"
#include "session.h"
#include "x_util.h"

#include <cstring>
#include <optional>
#include <string>

namespace {

// The save dialog whose overwrite question is up, if any.
Widget shell_asking = nullptr;
// The save dialog whose text is going into a pipe or device, if any.
Widget shell_writing = nullptr;

void save_ok(Widget box, XtPointer, XtPointer call_data);
void save_cancel(Widget widget, XtPointer, XtPointer);
void writing_into(Widget shell, Widget box, bool writing);
void show_result(Widget shell, Widget box, const std::string& name, int error);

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
    if (shell == shell_writing) return;     // the Return key in the name field while it writes
    auto* cbs = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    std::optional<std::string> name = text_of(cbs ? cbs->value : nullptr);
    if (!name) return;

    const SaveTarget target = check_save_target(name->c_str());
    if (target.exists) {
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
    } else if (target.refusal != 0) {
        error_dialog(box, "Parlox Save Error", name->c_str(), std::strerror(target.refusal));
        return;
    }

    busy_cursor_on(shell);
    // A pipe or a device takes the text as its reader reads it. The window
    // goes on meanwhile; Cancel drops the save.
    const bool in_background = save_merged(
        name->c_str(), session().diff.get(), [shell, box, name = *name](int error) {
            // An ordinary file was written at once: OK never waited for it.
            if (shell_writing == shell) writing_into(shell, box, false);
            show_result(shell, box, name, error);
        });
    if (in_background) writing_into(shell, box, true);
}

// While the text goes into a pipe or device, OK waits for the end of it.
void writing_into(Widget shell, Widget box, bool writing) {
    shell_writing = writing ? shell : nullptr;
    XtSetSensitive(XmFileSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON), writing ? False : True);
}

// The dialog closes after a save; a failure is shown over it, and it stays.
void show_result(Widget shell, Widget box, const std::string& name, int error) {
    busy_cursor_off(shell);
    if (error == 0)
        XtPopdown(shell);
    else
        error_dialog(box, "Parlox Save Error", name.c_str(), save_error_text(error).c_str());
}

void save_cancel(Widget widget, XtPointer, XtPointer) {
    Widget shell = find_wm_shell(widget);
    if (shell == shell_asking) return;
    if (shell == shell_writing) {
        abandon_background_save();
        writing_into(shell, XtNameToWidget(shell, "savefile"), false);
        busy_cursor_off(shell);
    }
    XtPopdown(shell);
}

}  // namespace
