// Choosing which side of each difference goes into the merged file.
#pragma once

#include "comparison.h"
#include "xheaders.h"

class ComparisonView;

// Works on `view` from now on: a click in a pane chooses (the Select action
// on the first button).
void install_choosing(ComparisonView& view);

// The action on a click in a pane: chooses, moves or clears the choice of
// the difference under the pointer.
void Select(Widget pane, XEvent* event, String*, Cardinal*);
// Gives one difference this side (NEITHER clears it): its rows in both
// panes and the strip show it at once.
void set_choice(Block* difference, Side side);
// The same for the current difference (Select's "Here" items).
void choose_here(Side side);
void choose_all(Side side);
void clear_choices();
bool all_chosen();
// Select's Undo Choice and Redo Choice: take back, or do again, the latest
// action that chose (a click, a Here item, an Everywhere item, clearing),
// as far back as the comparison was loaded.
void undo_choice();
void redo_choice();
// The comparison on display is being replaced: its choices go with it.
void forget_choices();
