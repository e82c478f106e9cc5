// The overview strip beside the panes.
#pragma once

#include "comparison.h"
#include "xheaders.h"

#include <vector>

class ComparisonView;
// The strip's widgets, made by the frame: a form holding a line bar for
// each pane's file, left to right, with a map between each two neighbours.
struct StripWidgets {
    Widget form;
    std::vector<Widget> bars;
    std::vector<Widget> maps;
};
// Draws `view`'s comparison in the strip from now on: the strip lays itself
// out when its form is configured or mapped, and its bars take no input of
// their own but the navigation's.
void install_overview(ComparisonView& view, const StripWidgets& strip);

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
