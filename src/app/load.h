// Replacing the comparison on display with a new one.
#pragma once

#include "comparison.h"

void load_both_files(const char* left_path, const char* left_name,
                     const char* right_path, const char* right_name);
void load_left_file(const char* path, const char* name);
void load_right_file(const char* path, const char* name);
// Shows the comparison's error report in a "Diff Error(s)" dialog, if any.
void report_diff_errors(const DiffInfo* info);
