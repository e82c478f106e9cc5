// Finding a string in the text of both files as the panes show it. No
// display is involved: the view says where to start and shows the match.
#pragma once

#include "comparison.h"

#include <cstdint>
#include <optional>
#include <string_view>

// A place in the comparison: a row, a pane, and a byte offset into the
// display text of that row in that pane.
//
// Places are ordered row by row, and within a row the left pane before the
// right pane. A row of an unchanged stretch (a SAME Block) shows the same
// text in both panes and is one place only, its left pane: a match there is
// reported once, on the left. Filler rows (a BLANK side, the short side of
// a change) hold no text.
struct TextPlace {
    int32_t row = 0;
    Side side = LEFT;
    int32_t column = 0;
};

struct FindOptions {
    bool backwards = false;
    // Letters A to Z match a to z; other bytes (UTF-8 sequences, octal
    // escapes of the display form) match only themselves.
    bool ignore_case = false;
};

struct FindMatch {
    int32_t row = 0;
    Side side = LEFT;
    int32_t begin = 0;      // bytes [begin, end) of that row's display text
    int32_t end = 0;
    bool wrapped = false;   // found only after going round past the end (or the start)
};

// Looks for `needle` from `from`, wrapping round at either end of the
// comparison, so the whole text is searched once.
// Forwards: the first match that begins at or after `from`. Backwards: the
// last match that begins before `from`. So from a current match [b, e) in
// some row, the next one is found from column e (or b + 1 to allow
// overlapping matches), the previous one from column b.
// A place before the first row is the start of the comparison, one in a row
// past the last its end.
// Nothing is found for an empty needle, or one holding a NUL or a line
// feed: display text holds neither, and a match never spans two lines.
std::optional<FindMatch> find_text(const DiffInfo& info, std::string_view needle, TextPlace from,
                                   FindOptions options = {});
