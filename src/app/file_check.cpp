#include "file_check.h"

#include "error_dialog.h"
#include "input_check.h"
#include "resources.h"

#include <optional>
#include <string>

bool check_input_file(Widget parent, const char* name, bool empty_allowed) {
    const InputFileOptions options{app_resources.utf8 != False, empty_allowed || app_resources.allow_empty != False};
    std::optional<std::string> problem = input_file_problem(name, options);
    if (!problem) return true;
    // Text refused byte by byte that -u8 would show as characters: the
    // user learns how to see it.
    if (!options.utf8 && *problem == not_a_text_file && is_text_file(name, true))
        *problem += "\nIt is UTF-8 text, which parlox shows with -u8.";
    error_dialog(parent, "Parlox Error", name, problem->c_str());
    return false;
}
