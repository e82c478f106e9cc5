// Placeholder until this module is written.
#include "spawn.h"
#include <cstdlib>


std::vector<std::string> split_diff_args(std::string_view) { return {}; }
std::vector<std::string> diff_argv(const char*, const char*, const char*, const char*) { return {}; }
DiffProcess spawn_diff(const char*, const char*, const char*, const char*) { std::abort(); }
int wait_diff(pid_t) { std::abort(); }
std::optional<std::string> read_command_output(const char*) { return std::nullopt; }
