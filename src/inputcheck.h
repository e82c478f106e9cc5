// Deciding whether a file can serve as one side of a comparison.
#pragma once

#include <optional>
#include <string>

// True unless one of the first 1024 bytes has its top bit set.
bool is_text_file(const char* name);

// Why the file cannot be compared, or nothing when it can: the system's text
// for a failed access or status test, "not an ordinary file", "file is empty"
// or "file is not a text file".
std::optional<std::string> input_file_problem(const char* name);
