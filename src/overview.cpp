// Placeholder until this module is written.
#include "overview.h"
#include <cstdlib>


void configure_rowcol(Widget, XEvent*, String*, Cardinal*) {}
// Has the signature of an Xt action procedure, so a translation table can name it once registered.
void DoNothing(Widget, XEvent*, String*, Cardinal*) {}
void redraw_overview() {}
void side_bar_moved(Widget, XtPointer, XtPointer) {}
void next_difference(Widget, XtPointer, XtPointer) {}
void previous_difference(Widget, XtPointer, XtPointer) {}
void next_unchosen_difference() {}
void Select(Widget, XEvent*, String*, Cardinal*) {}
void choose_all(Side) {}
void clear_choices() {}
// Answers false in any state, even when there are no differences.
bool all_chosen() { return false; }
