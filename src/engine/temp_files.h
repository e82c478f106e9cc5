// Files that must not outlive the run: the copy of standard input, a save in
// progress. They are kept where a signal handler can remove them.
#pragma once

#include <string>

void register_temp_file(const std::string& path);
void forget_temp_file(const std::string& path);
// Removes every registered file; safe to call from a signal handler.
void remove_temp_files();
