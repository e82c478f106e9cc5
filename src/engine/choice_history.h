// The choices made on a comparison, one user action at a time, so that each
// can be undone and redone: a click, a Here item, an Everywhere item or
// clearing them all is one action, however many differences it changed.
#pragma once

#include "comparison.h"

#include <vector>

// One difference's choice as an action changed it.
struct ChoiceChange {
    Block* block;
    Side before;
    Side after;
};

class ChoiceHistory {
public:
    // Gives `block` the choice `side` as one action; false when it had it
    // already (nothing is recorded then).
    bool choose(Block* block, Side side);
    // Gives every difference from `first` on the choice `side` as one
    // action; false when none changed.
    bool choose_every(Block* first, Side side);
    // Takes back the latest action not taken back yet, or does again the
    // latest one taken back; the changes it undid or redid (empty when there
    // was none). A new action forgets what was taken back.
    std::vector<ChoiceChange> undo();
    std::vector<ChoiceChange> redo();
    bool can_undo() const { return !done_.empty(); }
    bool can_redo() const { return !undone_.empty(); }
    // Forgets everything: the Blocks it names are about to go.
    void clear();

private:
    void record(std::vector<ChoiceChange> action);
    // Moves the latest action of `from` to `to`, giving each Block the choice
    // `restored` names (before, to undo; after, to redo).
    static std::vector<ChoiceChange> move_latest(std::vector<std::vector<ChoiceChange>>& from,
                                                 std::vector<std::vector<ChoiceChange>>& to,
                                                 Side ChoiceChange::*restored);

    std::vector<std::vector<ChoiceChange>> done_;
    std::vector<std::vector<ChoiceChange>> undone_;
};
