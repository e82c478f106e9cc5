// File arguments that name folders: two folders are a folder comparison, and
// a folder beside a file stands for the file of the same name in it.
#pragma once

#include "command_line.h"

#include <string>

// True when both arguments are folders (standard input never is).
bool both_folders(const FileArgument& left, const FileArgument& right);

// Where one argument is a folder and the other a file (not standard input),
// the folder's argument becomes the file of the file's name in that folder,
// as diff takes such a pair. The new name's storage lives as long as the
// program.
void take_file_in_folder(FileArgument& left, FileArgument& right);
