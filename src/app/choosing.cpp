#include "choosing.h"

#include "app_shell.h"
#include "current_difference.h"
#include "merge_title.h"
#include "navigation.h"
#include "overview.h"
#include "session.h"
#include "view.h"
#include "choice_history.h"

#include <optional>

namespace {

// The view chosen in, handed at installation.
ComparisonView* installed = nullptr;
// Every choice made on the comparison on display, for Undo and Redo.
ChoiceHistory history;

const char* const click_table = "<Btn1Down>: Select()";

// Clicking a side chooses it, clicking the chosen side again clears the
// choice, clicking another side moves the choice there (from both
// versions' lines too).
Side choice_after_click(Side present, Side clicked) {
    return present == clicked ? NEITHER : clicked;
}

Block* first_block() {
    const DiffInfo* diff = installed ? installed->comparison() : nullptr;
    return diff ? diff->first : nullptr;
}

void set_every_choice(Side side) {
    if (history.choose_every(first_block(), side)) note_choices_changed();
    installed->redraw_panes();
    redraw_overview();
    title_follow_choices();
}

// Shows what an undo or redo changed: the rows of one difference, or every
// pane when it changed more.
void show_changes(const std::vector<ChoiceChange>& changes) {
    if (changes.empty()) return;
    note_choices_changed();
    if (changes.size() == 1) {
        set_current_difference(changes.front().block);
        installed->redraw_block_rows(changes.front().block);
    } else {
        installed->redraw_panes();
    }
    redraw_overview();
    title_follow_choices();
}

}  // namespace

void Select(Widget pane, XEvent* event, String*, Cardinal*) {
    if (!event || event->type != ButtonPress) return;
    ComparisonView* view = ComparisonView::of_pane(pane);
    if (!view) {
        XtAppWarning(XtWidgetToApplicationContext(pane),
                     xt_text("Select used on a widget that is not a text pane"));
        return;
    }
    const Side clicked = view->side_of_pane(view->pane_index(pane));
    const long long height = ComparisonView::pane_size(pane).height;
    const long long pointer_y = event->xbutton.y;

    const std::optional<RowBand> band = view->band_at(height, pointer_y);
    if (!band || !is_difference(*band->block)) return;
    set_current_difference(band->block);
    set_choice(band->block, choice_after_click(band->block->selected, clicked));
}

void set_choice(Block* difference, Side side) {
    if (history.choose(difference, side)) note_choices_changed();
    installed->redraw_block_rows(difference);
    redraw_overview();
    title_follow_choices();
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
    for (const Block* b = first_block(); b; b = b->next)
        if (is_difference(*b) && b->selected == NEITHER) return false;
    return true;
}

void undo_choice() {
    show_changes(history.undo());
}

void redo_choice() {
    show_changes(history.redo());
}

void forget_choices() {
    history.clear();
}

void install_choosing(ComparisonView& view) {
    installed = &view;
    static XtActionsRec actions[] = {{xt_text("Select"), Select}};
    XtAppAddActions(XtWidgetToApplicationContext(view.pane(0)), actions, XtNumber(actions));
    XtTranslations clicks = XtParseTranslationTable(click_table);
    for (Widget pane : view.widgets().panes) XtOverrideTranslations(pane, clicks);
}
