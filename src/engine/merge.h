// Writing the merged file: the chosen side of every Block, raw bytes as read.
#pragma once

#include "comparison.h"

#include <cstdio>

// Writes the lines of one chunk, each followed by one line feed.
// Returns 0 or the error number of the failed write.
int write_chunk(std::FILE* out, const Chunk& chunk);

// Writes the merged file for the Block list starting at `first`. The text goes
// to a new file in the target's folder (unnamed while it is written, where
// the file system allows), which replaces the target only once every byte is
// written; a failure leaves an existing target untouched and no stray file.
// A replaced file keeps its permission bits, owner and group, and a symbolic
// link is written through. Where the folder takes no new file, or the owner
// could not be kept, a writable target is written in place instead.
// Returns 0 or the error number of the failed call.
int write_merged(const char* name, const Block* first);
