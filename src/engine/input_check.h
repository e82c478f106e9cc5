// Deciding whether a file can serve as one side of a comparison.
#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

// How the file's text is judged.
struct InputFileOptions {
    // UTF-8 text is accepted: the first 1024 bytes must be valid UTF-8 (a
    // character cut off by that limit counts as valid).
    bool utf8 = false;
    // Empty files and the null device are accepted as empty sides.
    bool allow_empty = false;
};

// True unless one of the first 1024 bytes has its top bit set; with `utf8`,
// true when those bytes are valid UTF-8.
bool is_text_file(const char* name, bool utf8 = false);

// True when the status is that of the null device (the device /dev/null
// names, wherever its node is), which reads as an empty file. Version-control
// tools hand it over for the missing side of an added or deleted file.
bool is_null_device(const struct stat& st);

// The reason given for a file whose text is refused.
inline constexpr const char* not_a_text_file = "file is not a text file";

// Why the file cannot be compared, or nothing when it can: the system's text
// for a failed access or status test, "not an ordinary file", "file is empty"
// or "file is not a text file". With `allow_empty`, an empty file and the
// null device are taken as empty sides; nothing else changes.
std::optional<std::string> input_file_problem(const char* name, const InputFileOptions& options = {});
