// The state the view's modules share: the scroll position, what the server
// said of each pane's visibility, and the panes' size.
#include "view.h"

#include "main_window.h"
#include "fatal.h"
#include "view_parts.h"

View view;
View prev_view;

// The latest visibility the server reported per pane; copying a picture is
// safe only while the whole pane is visible.
int pane_visibility[2] = {VisibilityFullyObscured, VisibilityFullyObscured};

// True while the view follows a new pane size. The picture on the screen is
// then no base for a copy: the server may have uncovered and cleared parts
// of it whose exposures are still to come, and a copy would carry those
// blank parts into places that no exposure repaints.
bool following_resize = false;

int pane_index(Widget pane) {
    PARLOX_ASSERT(pane == main_widgets().left_text || pane == main_widgets().right_text);
    return pane == main_widgets().left_text ? LEFT : RIGHT;
}

void pane_size(Widget pane, int& width, int& height) {
    Dimension pane_width = 0, pane_height = 0;
    XtVaGetValues(pane, XmNwidth, &pane_width, XmNheight, &pane_height, nullptr);
    width = pane_width;
    height = pane_height;
}
