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

// "/dev/fd/N": the name by which a process opens the file its descriptor N
// holds; on Linux the file is opened anew, with an offset of its own.
std::string descriptor_path(int fd);
// The descriptor N that a path of exactly that form names, or -1.
int descriptor_named(const char* path);
// The descriptor that `digits` (the last part of such a name) spells, or -1.
int descriptor_number(std::string_view digits);

// Writes everything readable from `in` to the open descriptor `fd`, at its
// current offset. False when a read or a write fails. Both stay open: the
// caller closes the file, and a failed close is a failed copy too.
bool copy_stream_to_file(std::FILE* in, int fd);
