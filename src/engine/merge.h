// Writing the merged file: the chosen side of every Block, raw bytes as read.
#pragma once

#include "comparison.h"
#include "stream_save.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

// A merged text as the saving machinery takes it, whatever model it comes
// from: `write` puts it on a stream (0 or the error number of the failed
// write), `text` returns it whole for a target that takes it piecewise.
struct MergedSource {
    std::function<int(std::FILE*)> write;
    std::function<std::string()> text;
};

// Writes the lines of one chunk, each followed by one line feed.
// Returns 0 or the error number of the failed write.
int write_chunk(std::FILE* out, const Chunk& chunk);

// The merged text of the Block list starting at `first`, as the file holds it.
std::string merged_text(const Block* first);

// Starts a save of the merged text of the Block list starting at `first`
// into `name`. An ordinary file is written completely before this returns:
// the text goes to a new file in the target's folder (unnamed while it is
// written, where the file system allows), synced, which replaces the target
// only once every byte is written; a failure leaves an existing target
// untouched and no stray file. A replaced file keeps its permission bits,
// owner and group, and a symbolic link is written through. Where the folder
// takes no new file, or the owner could not be kept, a writable target is
// written in place instead. A name that stands for a descriptor of this
// process (/dev/stdout, /dev/fd/N, /proc/self/fd/N) means that descriptor:
// an ordinary file behind it gets the text at the descriptor's offset.
// Anything else (a pipe, FIFO, socket or device, named or held) is opened
// without waiting into `stream`, which then holds the text for write_some.
// Returns 0 or the error number of the failed call.
int begin_save(const char* name, const Block* first, StreamSave& stream);

// The whole save of begin_save, waiting for a stream target up to
// `patience` at a time while it takes nothing. 0 or an error number.
int write_merged(const char* name, const Block* first,
                 std::chrono::milliseconds patience = stream_patience);

// begin_save and write_merged for any merged text; the Block list forms
// above check every Block's choice first and then call these.
int begin_save(const char* name, const MergedSource& merged, StreamSave& stream);
int write_merged(const char* name, const MergedSource& merged,
                 std::chrono::milliseconds patience = stream_patience);
