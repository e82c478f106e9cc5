// Placeholder until this module is written.
#include "load.h"
#include <cstdlib>


void load_both_files(const char*, const char*, const char*, const char*) {}
void load_left_file(const char*, const char*) {}
void load_right_file(const char*, const char*) {}
void report_diff_errors(const DiffInfo*) {}
