// The current difference: the one that the Select menu's "Here" items act
// on, framed in both panes and marked in the overview strip.
#pragma once

#include "comparison.h"
#include "xheaders.h"

// The difference most recently reached (by Next, Previous or Next Unchosen
// Difference, a click that chooses, or find); before any of these, the first
// difference with a row on screen. Null when there is none.
Block* current_difference();
// The difference most recently reached, or null while the current one is
// still taken from the view.
const Block* reached_difference();
// Makes `block` the current difference when it is a difference of the
// comparison on display (anything else is ignored). Repaints only the rows
// of the old and the new frame, and moves the strip's mark.
void set_current_difference(Block* block);
// The same for the difference holding display row `row`; a row of equal
// lines, or one past the end, leaves the current difference as it is.
void set_current_difference_at_row(int row);
// Whether a row of `block` is on screen (a part of a row at the panes'
// bottom counts), as the first difference on screen is found.
bool on_screen(const Block* block);

// With currentFrame: auto, true until the first move or choice made from
// the keyboard or by Find: the frame and the mark are not drawn yet.
bool current_frame_awaits_keys();
// Such a move or choice was made: with currentFrame: auto the frame and
// the mark appear from now on, at the current difference.
void current_difference_comes_into_sight();

class ComparisonView;
// Works on `view` from now on: draws the frame over its panes and follows
// its moves and size, and the mark over the strip's map `strip_map`.
void install_current_difference(ComparisonView& view, Widget strip_map);

// Hooks for the session.
// The comparison is being replaced: nothing of the old one may be kept.
// Registered before any listener that draws.
void forget_current_difference();
// A comparison is on display (the first one once the window is up, then
// every new one): its first difference on screen is current.
void current_difference_follow_comparison();
