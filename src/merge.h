// Writing the merged file: the chosen side of every Block, raw bytes as read.
#pragma once

#include "parlox.h"

#include <cstdio>

// Writes the lines of one chunk, each followed by one line feed.
// Returns 0 or the error number of the failed write.
int write_chunk(std::FILE* out, const Chunk& chunk);

// Writes the merged file for the Block list starting at `first`. The text goes
// to a new file beside the target, which replaces the target only once every
// byte is written and closed; a failure leaves an existing target untouched
// and no stray file. A replaced file keeps its permission bits and a symbolic
// link is written through. Returns 0 or the error number of the failed call.
int write_merged(const char* name, const Block* first);
