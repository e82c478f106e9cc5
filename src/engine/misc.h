// Small helpers shared by every module that touch no window.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// Base name of the program as started; names the program in every message.
extern std::string progname;

int imax(int a, int b);
int imin(int a, int b);

// Writes everything readable from `in` to the open descriptor `fd`, at its
// current offset. False when a read or a write fails. Both stay open: the
// caller closes the file, and a failed close is a failed copy too.
bool copy_stream_to_file(std::FILE* in, int fd);

// The part of `path` after its last "/" (all of it when there is none).
std::string program_basename(std::string_view path);

// The directory part of a path: without a trailing "/", "/" for a file in
// the root directory, nothing for a bare name or no path.
std::optional<std::string> directory_of(const char* path);

// Number of decimal digits of n; 1 for anything up to 9.
int digit_count(long long n);

// Ends the program after a failed allocation: "<progname>: out of memory", status 2.
[[noreturn]] void out_of_memory();

// Installs out_of_memory as the handler of failed `new` allocations.
void install_out_of_memory_handler();

// Stops the program on a state that valid data cannot reach, naming the
// source file and line. Unlike assert it stays active in release builds.
[[noreturn]] void internal_error(const char* file, int line, const char* condition);
#define PARLOX_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : internal_error(__FILE__, __LINE__, #condition))

// Files that must not outlive the run: the copy of standard input, a save in
// progress. They are kept where a signal handler can remove them.
void register_temp_file(const std::string& path);
void forget_temp_file(const std::string& path);
// Removes every registered file; safe to call from a signal handler.
void remove_temp_files();
