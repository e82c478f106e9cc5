/*
 * Keeps finished actions on two stacks, one to undo and one to redo: new choices go on the first,
 * and undo and redo shift an action across while writing its stored sides back into the Blocks.
 */
#include "choice_history.h"

#include <utility>

bool ChoiceHistory::choose(Block* block, Side side) {
    if (!block || block->selected == side) return false;
    // Must come before the assignment, while `selected` still holds the old side: NEITHER to LEFT
    // is kept as before NEITHER, after LEFT.
    record({{block, block->selected, side}});
    block->selected = side;
    return true;
}

bool ChoiceHistory::choose_every(Block* first, Side side) {
    std::vector<ChoiceChange> action;
    for (Block* b = first; b; b = b->next)
        if (is_difference(*b) && b->selected != side) {
            // Blocks already on `side` get no entry, so undo leaves them alone.
            action.push_back({b, b->selected, side});
            b->selected = side;
        }
    if (action.empty()) return false;
    record(std::move(action));
    return true;
}

void ChoiceHistory::record(std::vector<ChoiceChange> action) {
    done_.push_back(std::move(action));
    undone_.clear();
}

std::vector<ChoiceChange> ChoiceHistory::undo() {
    return move_latest(done_, undone_, &ChoiceChange::before);
}

std::vector<ChoiceChange> ChoiceHistory::redo() {
    return move_latest(undone_, done_, &ChoiceChange::after);
}

std::vector<ChoiceChange> ChoiceHistory::move_latest(std::vector<std::vector<ChoiceChange>>& from,
                                                     std::vector<std::vector<ChoiceChange>>& to,
                                                     Side ChoiceChange::*restored) {
    if (from.empty()) return {};
    std::vector<ChoiceChange> action = std::move(from.back());
    from.pop_back();
    for (const ChoiceChange& change : action) change.block->selected = change.*restored;
    // Copied rather than moved, because the same list is returned below.
    to.push_back(action);
    return action;
}

void ChoiceHistory::clear() {
    done_.clear();
    undone_.clear();
}
