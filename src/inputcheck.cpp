// Placeholder until this module is written.
#include "inputcheck.h"
#include <cstdlib>


bool is_text_file(const char*) { return true; }
std::optional<std::string> input_file_problem(const char*) { return std::nullopt; }
