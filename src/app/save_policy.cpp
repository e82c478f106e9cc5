// What File → Save does.
#include "save_policy.h"

#include "choosing.h"
#include "error_dialog.h"
#include "mergeout.h"
#include "save_dialog.h"
#include "session.h"
#include "x_util.h"

void save_chosen_text(Widget parent) {
    // Tested ahead of both ways of saving, so an unchosen block keeps the text from the output
    // file and the dialog alike.
    if (!all_chosen()) {
        error_dialog(parent, "Save Error", "Save", "there are unselected text blocks");
        return;
    }
    // Returning here keeps the dialog from opening as well.
    if (merging_into_output_file()) {
        save_into_output_file(parent, session().diff.get());
        return;
    }
    busy_cursor_on(parent);
    save_dialog(parent, dialog_path_or_null(session().path[LEFT]));
}
