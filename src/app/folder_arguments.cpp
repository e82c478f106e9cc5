#include "folder_arguments.h"

#include "folder_compare.h"

#include <list>
#include <sys/stat.h>

namespace {

bool is_folder(const FileArgument& argument) {
    struct stat st;
    return !is_standard_input(argument) && stat(argument.word, &st) == 0 && S_ISDIR(st.st_mode);
}

// The names made in place of folder arguments; a list never moves them.
std::list<std::string> made_names;

void replace_by_file_in(FileArgument& folder, const FileArgument& file) {
    made_names.push_back(file_in_folder(folder.word, file.word));
    // The new name is a path, never an option or standard input.
    folder = FileArgument{made_names.back().c_str(), true};
}

}  // namespace

bool both_folders(const FileArgument& left, const FileArgument& right) {
    return is_folder(left) && is_folder(right);
}

void take_file_in_folder(FileArgument& left, FileArgument& right) {
    const bool left_folder = is_folder(left), right_folder = is_folder(right);
    if (left_folder == right_folder) return;
    FileArgument& folder = left_folder ? left : right;
    const FileArgument& file = left_folder ? right : left;
    if (is_standard_input(file)) return;
    replace_by_file_in(folder, file);
}
