// The three-way comparison: a local and a remote version of a file set
// against their common base, aligned row by row through the base lines.
//
// It is a DiffInfo like a two-way comparison (comparison.h), marked
// three_way, so that everything that shows, walks and chooses Blocks works
// on it as it is: each Block (a stretch) has the local lines in `left`, the
// remote lines in `right` and the base lines in `base`, what the versions
// did to them in `stretch`, and its choice in `selected` (LEFT, BASE,
// RIGHT, LEFT_THEN_RIGHT, RIGHT_THEN_LEFT or NEITHER). It is built from two
// two-way comparisons, base against local and base against remote, and
// holds their line texts. Unlike the two-way SAME Block, every chunk with
// lines holds its own text, so the display forms and raw bytes of every
// file are there for drawing and for merging. A stretch spans max(nlines)
// rows; a chunk with fewer lines is padded with filler rows at its end.
// Every line of every file appears in exactly one stretch, in file order.
#pragma once

#include "build.h"
#include "comparison.h"
#include "merge.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The three files in the order their panes stand.
enum MergeFile : int32_t { LOCAL_FILE = 0, BASE_FILE = 1, REMOTE_FILE = 2 };
constexpr int NUM_MERGE_FILES = 3;

// The side of a Block that holds a file's lines.
constexpr Side side_of_file(MergeFile f) { return f == LOCAL_FILE ? LEFT : f == BASE_FILE ? BASE : RIGHT; }
inline const Chunk& file_chunk(const Block& b, MergeFile f) { return chunk_of(b, side_of_file(f)); }
inline int32_t merge_file_lines(const DiffInfo& d, MergeFile f) { return file_lines(d, side_of_file(f)); }

// Compares local and remote with base: the diff command (with `args`) runs
// twice, base against local and base against remote, as build_diff_info
// runs it, with the same options. Both run at once, the second from a
// thread of its own; the callbacks are called from the caller's thread
// only, `waiting` until both have ended. Never returns null. On
// trouble (diff's, or a file that cannot be read) the result has status 2,
// no stretches and the error report of the failing run. Lines that diff
// calls equal under options that overlook white space or case (-b, -w, -i,
// -E, -Z, --strip-trailing-cr) but that differ byte for byte count as
// changed, so that each file keeps its own bytes. Every one-sided and every
// identical change is chosen for its side; conflicts start unchosen.
std::unique_ptr<DiffInfo> build_three_way(const char* command, const char* args, const char* local,
                                          const char* base, const char* remote,
                                          const RefreshFn& refresh = {}, const RefreshFn& waiting = {},
                                          const BuildOptions& options = {});

// The choice a stretch starts with: the side that changed it, base where
// nothing did, NEITHER in a conflict. Drawn like the user's own choices
// (chunk_colour), and changed like them.
Side automatic_choice(StretchKind kind);

// The number of stretches that differ and have no choice: the conflicts
// still to be resolved (and any automatic choice the user cleared).
int32_t unchosen_stretches(const DiffInfo& info);

// Whether every stretch has a choice, so the merge can be saved.
bool all_chosen(const DiffInfo& info);

// Chooses one file's lines in every stretch; the merge is then that file.
void choose_everywhere(DiffInfo& info, MergeFile file);

// The merged text: each stretch's chosen lines, raw bytes as read. A line
// feed follows every line but a last one that ended its file without one.
// Stretches without a choice contribute nothing.
std::string three_way_merged_text(const DiffInfo& info);

// The merge for begin_save / write_merged (merge.h). The info must outlive it.
MergedSource three_way_source(const DiffInfo& info);
