// Moving through the comparison: to the previous or next difference, and to
// where a line bar of the strip is put.
#pragma once

#include "comparison.h"
#include "xheaders.h"

class ComparisonView;

// Works on `view` from now on: each line bar's page steps go to the next or
// previous difference, and putting it on a line brings that line to the top
// (while dragging too, when `drag_scroll` is on).
void install_navigation(ComparisonView& view, bool drag_scroll);
void navigation_drag_scrolling(bool on);

void side_bar_moved(Widget bar, XtPointer, XtPointer call_data);
void next_difference(Widget bar, XtPointer = nullptr, XtPointer = nullptr);
void previous_difference(Widget bar = nullptr, XtPointer = nullptr, XtPointer = nullptr);
void next_unchosen_difference();
// Next (or Next Unchosen) Difference counting from the top row of the
// panes: a difference that starts there, or within the rows Next keeps
// above a difference, is reached too instead of being passed over.
void next_difference_from_top(bool unchosen_only);
// Moves the panes to `difference` as Next Difference does: linesOfContext
// rows above it, no further down than the last page.
void bring_into_view(const Block* difference);
