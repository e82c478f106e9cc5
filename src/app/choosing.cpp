#include "choosing.h"

#include "app_shell.h"
#include "blocks.h"
#include "current_difference.h"
#include "main_window.h"
#include "navigation.h"
#include "fatal.h"
#include "overview.h"
#include "session.h"
#include "view.h"

#include <optional>

namespace {

// Clicking a side chooses it, clicking the chosen side again clears the
// choice, clicking the other side moves the choice there.
Side choice_after_click(Side present, Side clicked) {
    switch (present) {
    case NEITHER: return clicked;
    case LEFT: return clicked == LEFT ? NEITHER : RIGHT;
    case RIGHT: return clicked == RIGHT ? NEITHER : LEFT;
    }
    internal_error(__FILE__, __LINE__, "a Block's choice is LEFT, RIGHT or NEITHER");
}

void set_every_choice(Side side) {
    for (Block* b = session().diff ? session().diff->first : nullptr; b; b = b->next)
        if (is_difference(b)) b->selected = side;
    redraw_pane(main_widgets().left_text);
    redraw_pane(main_widgets().right_text);
    redraw_overview();
}

}  // namespace

void Select(Widget pane, XEvent* event, String*, Cardinal*) {
    if (!event || event->type != ButtonPress) return;
    if (pane != main_widgets().left_text && pane != main_widgets().right_text) {
        XtAppWarning(XtWidgetToApplicationContext(pane),
                     xt_text("Select used on a widget that is not a text pane"));
        return;
    }
    const Side clicked = pane == main_widgets().left_text ? LEFT : RIGHT;
    Dimension pane_height = 0;
    XtVaGetValues(pane, XmNheight, &pane_height, nullptr);
    const long long height = pane_height;
    const long long pointer_y = event->xbutton.y;

    const std::optional<RowBand> band = band_at(height, pointer_y);
    if (!band || !is_difference(band->block)) return;
    set_current_difference(band->block);
    set_choice(band->block, choice_after_click(band->block->selected, clicked));
}

void set_choice(Block* difference, Side side) {
    difference->selected = side;
    redraw_block_rows(difference);
    redraw_overview();
}

void choose_here(Side side) {
    Block* difference = current_difference();
    if (!difference) return;
    // A difference reached earlier may have left the panes since. Nothing
    // is chosen where the user cannot see it: it comes back into view, and
    // the next press chooses.
    if (!on_screen(difference)) {
        bring_into_view(difference);
        return;
    }
    set_current_difference(difference);
    set_choice(difference, side);
}

void choose_all(Side side) {
    set_every_choice(side);
}

void clear_choices() {
    set_every_choice(NEITHER);
}

bool all_chosen() {
    for (const Block* b = session().diff ? session().diff->first : nullptr; b; b = b->next)
        if (is_difference(b) && b->selected == NEITHER) return false;
    return true;
}
