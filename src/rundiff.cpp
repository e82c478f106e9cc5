// Placeholder until this module is written.
#include "rundiff.h"
#include <cstdlib>


DiffLineKind parse_diff_line(std::string_view, int&, int&, int&, int&) { return OTHER; }
std::string expand_line(std::string_view raw, bool*) { return std::string(raw); }
DiffInfo* build_diff_info(const char*, const char*, const char*, const char*, const RefreshFn&) { std::abort(); }
DiffInfo* placeholder_diff_info() { std::abort(); }
void free_diff_info(DiffInfo* d) { delete d; }
std::string_view chunk_raw_line(const Chunk&, int32_t) { return {}; }
