// The overview strip, difference navigation and choosing sides.
#pragma once

#include "comparison.h"
#include "xheaders.h"

void configure_rowcol(Widget, XEvent*, String*, Cardinal*);
// Lays the strip out anew for the comparison the session has just put on display.
void overview_follow_comparison();
void DoNothing(Widget, XEvent*, String*, Cardinal*);
void redraw_overview();
void side_bar_moved(Widget bar, XtPointer, XtPointer call_data);
void next_difference(Widget bar, XtPointer = nullptr, XtPointer = nullptr);
void previous_difference(Widget bar = nullptr, XtPointer = nullptr, XtPointer = nullptr);
void next_unchosen_difference();

void Select(Widget pane, XEvent* event, String*, Cardinal*);
void choose_all(Side side);
void clear_choices();
bool all_chosen();
