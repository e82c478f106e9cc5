// Placeholder until this module is written.
#include "misc.h"
#include <cstdlib>


std::string progname = "parlox";
int imax(int a, int b) { return b >= a ? b : a; }
int imin(int a, int b) { return b <= a ? b : a; }
bool copy_stream_to_file(std::FILE*, const char*) { std::abort(); }
std::string program_basename(std::string_view p) { auto s = p.rfind(47); return std::string(s == p.npos ? p : p.substr(s + 1)); }
std::optional<std::string> directory_of(const char*) { return std::nullopt; }
int digit_count(long long n) { int c = 1; while (n > 9) { n /= 10; ++c; } return c; }
void out_of_memory() { std::abort(); }
void install_out_of_memory_handler() {}
