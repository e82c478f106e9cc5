// The overview strip beside the panes.
#pragma once

#include "comparison.h"
#include "xheaders.h"

void configure_rowcol(Widget, XEvent*, String*, Cardinal*);
// Lays the strip out anew for the comparison the session has just put on display.
void overview_follow_comparison();
void DoNothing(Widget, XEvent*, String*, Cardinal*);
void redraw_overview();
// The pixel rows, top and bottom, of a Block's stretch in one side bar of
// the strip, as the strip draws them (a side without lines has top == bottom).
struct StripRows {
    int top;
    int bottom;
};
StripRows strip_rows(const Block* block, Side side);
