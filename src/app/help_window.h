// The frame that the manual and legend windows share.
#pragma once

#include "xheaders.h"

// Makes the form dialog of a help window (`name` under `parent`), with the
// given window-manager close behaviour and the busy cursor over `parent`
// taken away when it shows, and the paned window `pane` filling it (managed
// or not). Returns the pane; its form is its parent.
Widget make_help_window(Widget parent, const char* name, unsigned char delete_response,
                        bool pane_managed);

// Adds the button row under the content of a help window's paned window: a
// form `form2a` divided into `cells`, with the push button `OK` in its middle
// cell calling `activate`. The row keeps exactly the button's height, and the
// pane's sashes are kept out of keyboard traversal.
Widget add_ok_row(Widget pane, int cells, XtCallbackProc activate);
