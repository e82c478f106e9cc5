// Changes within lines in the panes: whether they are shown, which bytes of
// a drawn row to mark, and the answers kept for the comparison on display.
#pragma once

#include "inline_changes.h"

class ComparisonView;
// Marks the changes within lines in `view`'s panes from now on, while shown.
void install_inline_marks(ComparisonView& view);

// Whether the panes mark the characters that differ within paired lines
// (Options → Highlight Changes Within Lines).
bool inline_marks_shown();
// Switches the marks on or off, repainting both panes and the legend.
void show_inline_marks(bool shown);

// The byte ranges of row text to draw in the change colours: line `line`
// (0-based within the chunk) of `side` of `b`, or null when nothing on that
// row is marked. While a difference has no chosen side both sides are marked;
// once one is chosen, only that side keeps its marks, since the other side's
// text will not reach the merged file. The ranges are complete as far as a
// pane `pane_width` pixels wide shows the row; a long line is compared
// further only as it comes into view.
const LineRanges* inline_marks_of(const Block& b, Side side, int line, int pane_width);

// Forgets every answer kept: the comparison they were computed for is gone.
void inline_marks_follow_comparison();
