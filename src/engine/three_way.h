// The three-way comparison: a local and a remote version of a file set
// against their common base, aligned row by row through the base lines.
//
// How it relates to the two-way model (comparison.h): a ThreeWayInfo is
// built from two two-way comparisons, base against local and base against
// remote, and holds their line texts. Where a DiffInfo has Blocks with a
// left and a right Chunk, it has Stretches with three Chunks, indexed by
// MergeFile (local 0, base 1, remote 2) so that pane i draws chunk i. Unlike
// the two-way SAME Block, every chunk with lines holds its own text, so the
// display forms and raw bytes of every file are there for drawing and for
// merging. A stretch spans max(nlines) rows; a chunk with fewer lines is
// padded with filler rows at its end. Every line of every file appears in
// exactly one stretch, in file order.
#pragma once

#include "build.h"
#include "comparison.h"
#include "merge.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum MergeFile : int32_t { LOCAL_FILE = 0, BASE_FILE = 1, REMOTE_FILE = 2 };
constexpr int NUM_MERGE_FILES = 3;

// What happened to a stretch of base lines.
enum class StretchKind : int32_t {
    same,           // the same bytes in all three files
    local_only,     // changed by local; remote has base's lines
    remote_only,    // changed by remote; local has base's lines
    both_same,      // changed by both in the same way
    conflict,       // changed by both differently, or both inserted different lines here
};

// Which lines of a stretch go into the merged file.
enum class MergeChoice : int32_t { none, local, base, remote, local_then_remote, remote_then_local };

// One aligned stretch. Chunk kinds, for drawing: BLANK for a chunk without
// lines, SAME for lines equal to base's in this stretch (and base's own in
// an unchanged stretch), DIFF otherwise.
struct Stretch {
    int32_t firstrow = 0;
    int32_t nrows = 0;
    StretchKind kind = StretchKind::same;
    MergeChoice choice = MergeChoice::none;
    std::array<Chunk, NUM_MERGE_FILES> files;
};

struct ThreeWayInfo {
    int32_t status = 2;                 // 0 all the same byte for byte, 1 something differs, 2 trouble
    std::vector<std::string> errors;    // the error report; empty when there was none
    int32_t nrows = 0;
    int32_t maxcols = 0;
    const char* longline = "";
    std::array<int32_t, NUM_MERGE_FILES> lines{};
    // Whether a file's last line ends with a line feed (true for an empty file).
    std::array<bool, NUM_MERGE_FILES> final_newline{true, true, true};
    std::vector<Stretch> stretches;
    std::vector<TextArena> text;        // owns every line text
};

// Compares local and remote with base: the diff command (with `args`) runs
// twice, base against local and base against remote, as build_diff_info
// runs it, with the same callbacks and options. Never returns null. On
// trouble (diff's, or a file that cannot be read) the result has status 2,
// no stretches and the error report of the failing run. Lines that diff
// calls equal under options that overlook white space or case (-b, -w, -i,
// -E, -Z, --strip-trailing-cr) but that differ byte for byte count as
// changed, so that each file keeps its own bytes. Every one-sided and every
// identical change is chosen for its side; conflicts start unchosen.
std::unique_ptr<ThreeWayInfo> build_three_way(const char* command, const char* args, const char* local,
                                              const char* base, const char* remote,
                                              const RefreshFn& refresh = {}, const RefreshFn& waiting = {},
                                              const BuildOptions& options = {});

// The choice a stretch starts with.
MergeChoice automatic_choice(StretchKind kind);

// Whether file f's lines of a stretch go into the merge.
bool is_chosen(const Stretch& s, MergeFile f);

// The colour index (comparison.h) file f's chunk of a stretch is drawn in:
// SELECT where its lines are chosen in a stretch that differs, whether the
// choice was automatic or the user's, else the chunk's kind.
inline int stretch_colour(const Stretch& s, MergeFile f) {
    return s.kind != StretchKind::same && is_chosen(s, f) ? SELECT : s.files[f].kind;
}

// Whether every stretch has a choice, so the merge can be saved.
bool all_chosen(const ThreeWayInfo& info);

// Chooses one file's lines in every stretch; the merge is then that file.
void choose_everywhere(ThreeWayInfo& info, MergeFile file);

// The merged text: each stretch's chosen lines, raw bytes as read. A line
// feed follows every line but a last one that ended its file without one.
// Stretches without a choice contribute nothing.
std::string three_way_merged_text(const ThreeWayInfo& info);

// The merge for begin_save / write_merged (merge.h). The info must outlive it.
MergedSource three_way_source(const ThreeWayInfo& info);
