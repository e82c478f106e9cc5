// What File → Save does: whether the merged text may be saved yet, and
// whether it goes into the file the caller named (-out) or through the
// save dialog.
#pragma once

#include "xheaders.h"

// Saves the merged text of the comparison on display once every difference
// has a side chosen (else says that some have none): straight into the
// named output file, or through the save dialog, which starts in the left
// file's folder. Dialogs and errors come up over `parent`.
void save_chosen_text(Widget parent);
