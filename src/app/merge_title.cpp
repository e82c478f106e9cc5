/*
 * Retitles the main window of a three-way comparison with the title found on the first counted
 * call plus the number of stretches still unchosen.
 */
#include "merge_title.h"

#include "app_shell.h"
#include "session.h"
#include "three_way.h"

#include <optional>
#include <string>

namespace {

// The title start-up gave the window, which the count follows.
std::optional<std::string> plain_title;

}  // namespace

void title_follow_choices() {
    const DiffInfo* diff = session().diff.get();
    if (!toplevel || !diff || !diff->three_way) return;
    // Read only once: a later read would find the count already in the title and append a second
    // one.
    if (!plain_title) {
        String title = nullptr;
        XtVaGetValues(toplevel, XtNtitle, &title, nullptr);
        plain_title = title && *title ? title : "Parlox";
    }
    const int32_t left = unchosen_stretches(*diff);
    const std::string count = left == 0 ? "no conflicts left"
                              : left == 1 ? "1 conflict left"
                                          : std::to_string(left) + " conflicts left";
    XtVaSetValues(toplevel, XtNtitle, (*plain_title + " - " + count).c_str(), nullptr);
}
