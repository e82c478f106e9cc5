// Deciding whether a file can serve as one side of a comparison.
#pragma once

#include <optional>
#include <string>

// How the file's text is judged.
struct InputFileOptions {
    // UTF-8 text is accepted: the first 1024 bytes must be valid UTF-8 (a
    // character cut off by that limit counts as valid).
    bool utf8 = false;
};

// True unless one of the first 1024 bytes has its top bit set; with `utf8`,
// true when those bytes are valid UTF-8.
bool is_text_file(const char* name, bool utf8 = false);

// Why the file cannot be compared, or nothing when it can: the system's text
// for a failed access or status test, "not an ordinary file", "file is empty"
// or "file is not a text file".
std::optional<std::string> input_file_problem(const char* name, const InputFileOptions& options = {});
