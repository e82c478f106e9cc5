// Placeholder until this module is written.
#include "merge.h"
#include <cstdlib>


int write_chunk(std::FILE*, const Chunk&) { return 0; }
int write_merged(const char*, const Block*) { return 0; }
