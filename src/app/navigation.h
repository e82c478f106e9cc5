// Moving through the comparison: to the previous or next difference, and to
// where a side bar of the strip is put.
#pragma once

#include "xheaders.h"

void side_bar_moved(Widget bar, XtPointer, XtPointer call_data);
void next_difference(Widget bar, XtPointer = nullptr, XtPointer = nullptr);
void previous_difference(Widget bar = nullptr, XtPointer = nullptr, XtPointer = nullptr);
void next_unchosen_difference();
