#include "file_check.h"

#include "error_dialog.h"
#include "input_check.h"
#include "resources.h"

#include <optional>
#include <string>

bool check_input_file(Widget parent, const char* name) {
    std::optional<std::string> problem = input_file_problem(name, InputFileOptions{app_resources.utf8 != False, app_resources.allow_empty != False});
    if (!problem) return true;
    error_dialog(parent, "Parlox Error", name, problem->c_str());
    return false;
}

