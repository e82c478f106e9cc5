// File names and the copy of a stream into a file.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// The part of `path` after its last "/" (all of it when there is none).
std::string program_basename(std::string_view path);

// The directory part of a path: without a trailing "/", "/" for a file in
// the root directory, nothing for a bare name or no path.
std::optional<std::string> directory_of(const char* path);

// Writes everything readable from `in` to the open descriptor `fd`, at its
// current offset. False when a read or a write fails. Both stay open: the
// caller closes the file, and a failed close is a failed copy too.
bool copy_stream_to_file(std::FILE* in, int fd);
