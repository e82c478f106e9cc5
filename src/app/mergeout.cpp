// Merging into a file the caller named (-out).
#include "mergeout.h"

#include "app_shell.h"
#include "background_save.h"
#include "merged_save.h"
#include "resources.h"
#include "session.h"
#include "error_dialog.h"
#include "merge.h"
#include "question.h"
#include "x_util.h"

#include <cstdlib>
#include <string>

namespace {

// Set once the merged text went into the named file.
bool output_saved = false;

// The folder comparison's exit status, while one is open.
std::function<int()> folder_status;

// A failure is shown; a success is remembered for the exit status.
void report(Widget parent, const char* name, int error) {
    if (error != 0) {
        error_dialog(parent, "Parlox Save Error", name, save_error_text(error).c_str());
        return;
    }
    output_saved = true;
}

}  // namespace

bool merging_into_output_file() {
    return app_resources.output_file && *app_resources.output_file;
}

void save_into_output_file(Widget parent, const DiffInfo* diff) {
    const char* name = app_resources.output_file;
    if (background_save_running()) {
        error_dialog(parent, "Parlox Save Error", name, "the merged text is still going into it");
        return;
    }
    // Refused as the save dialog refuses it.
    const SaveTarget target = check_save_target(name);
    if (target.refusal != 0) {
        report(parent, name, target.refusal);
        return;
    }
    busy_cursor_on(parent);
    // Into a pipe or a device the text goes while the window goes on;
    // leaving before it took all of it is leaving unsaved.
    save_merged(name, diff, [parent, name](int result) {
        busy_cursor_off(parent);
        report(parent, name, result);
    });
}

void show_output_file_title() {
    if (!merging_into_output_file()) return;
    String title = nullptr;
    XtVaGetValues(toplevel, XtNtitle, &title, nullptr);
    std::string text = std::string(title && *title ? title : "Parlox") + ": merging into " +
                       app_resources.output_file;
    XtVaSetValues(toplevel, XtNtitle, text.c_str(), nullptr);
}

void leave_as_folder_comparison(std::function<int()> status) {
    folder_status = std::move(status);
}

int exit_status() {
    if (folder_status) return folder_status();
    const int status = session().diff ? session().diff->status : 2;
    if (!merging_into_output_file()) return status;
    if (output_saved) return 0;
    return status == 2 ? 2 : 1;
}

namespace {

// Leaving loses the choices made since the merged text was last saved: with
// -out, where the caller waits for the merge, or with confirmExit, the user
// is asked first. Not while a comparison loads, which drops them anyway.
bool may_leave() {
    // A second request while the question is up is not an answer to it.
    static bool asking = false;
    if (asking) return false;
    const Session& now = session();
    if (now.loading || !now.choices_unsaved) return true;
    // A three-way merge is a merge in progress whatever the options say.
    if (!merging_into_output_file() && !app_resources.confirm_exit && !now.three_way &&
        !folder_status) return true;
    asking = true;
    const bool leave = ask_question(toplevel, "Parlox Exit Question",
                                    "Choices were made since the merged file was last saved.\n"
                                    "Leave without saving them?");
    asking = false;
    return leave;
}

}  // namespace

void quit_cb(Widget, XtPointer, XtPointer) {
    if (!may_leave()) return;
    std::exit(exit_status());
}
