// Moving through the comparison: to the previous or next difference, and to
// where a side bar of the strip is put.
#pragma once

#include "comparison.h"
#include "xheaders.h"

void side_bar_moved(Widget bar, XtPointer, XtPointer call_data);
void next_difference(Widget bar, XtPointer = nullptr, XtPointer = nullptr);
void previous_difference(Widget bar = nullptr, XtPointer = nullptr, XtPointer = nullptr);
void next_unchosen_difference();
// Moves the panes to `difference` as Next Difference does: linesOfContext
// rows above it, no further down than the last page.
void bring_into_view(const Block* difference);
