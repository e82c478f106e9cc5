// Undoing and redoing choices, one user action at a time.
#include "choice_history.h"
#include "blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The choices of every Block, as a string: L, R, or - for none (and . for
// a Block of equal lines, which has no choice).
std::string choices(const DiffInfo& info) {
    std::string text;
    // The test for a difference comes first, so a Block of equal lines gives a dot whatever its
    // selected field holds.
    for (const Block* b = info.first; b; b = b->next)
        text += !is_difference(*b) ? '.' : b->selected == LEFT ? 'L' : b->selected == RIGHT ? 'R' : '-';
    return text;
}

// One user action with the state expected after it. Undo and redo read neither block nor side, so
// their rows fill these with 0 and NEITHER.
struct Step {
    char what;      // c: choose a Block, e: choose every difference, u: undo, r: redo
    int block;      // for c
    Side side;      // for c and e
    std::string after;
    bool changed;   // what choose returned, or whether undo/redo found an action
};

TEST(ChoiceHistory, UndoAndRedoTakeBackAndRepeatWholeActions) {
    // Steps within a case build on each other, and the strings cover five Blocks, of which 1, 2
    // and 4 are differences. In the Everywhere case, Block 2 is RIGHT before LEFT is chosen for
    // every difference, giving ".LL.L"; a single undo must then return to ".-R.-", with the
    // earlier RIGHT restored and not merely cleared.
    const struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"one click undone and redone",
         {{'c', 1, LEFT, ".L-.-", true},
          {'u', 0, NEITHER, ".--.-", true},
          {'u', 0, NEITHER, ".--.-", false},
          {'r', 0, NEITHER, ".L-.-", true},
          {'r', 0, NEITHER, ".L-.-", false}}},
        {"an Everywhere item is one action over every difference",
         {{'c', 2, RIGHT, ".-R.-", true},
          {'e', 0, LEFT, ".LL.L", true},
          {'u', 0, NEITHER, ".-R.-", true},
          {'u', 0, NEITHER, ".--.-", true},
          {'r', 0, NEITHER, ".-R.-", true},
          {'r', 0, NEITHER, ".LL.L", true}}},
        {"clearing is an action too",
         {{'e', 0, RIGHT, ".RR.R", true},
          {'e', 0, NEITHER, ".--.-", true},
          {'u', 0, NEITHER, ".RR.R", true}}},
        {"a choice that changes nothing is no action",
         {{'c', 1, LEFT, ".L-.-", true},
          {'c', 1, LEFT, ".L-.-", false},
          {'e', 0, NEITHER, ".--.-", true},
          {'e', 0, NEITHER, ".--.-", false},
          {'u', 0, NEITHER, ".L-.-", true},
          {'u', 0, NEITHER, ".--.-", true},
          {'u', 0, NEITHER, ".--.-", false}}},
        {"a new action forgets what was undone",
         {{'c', 1, LEFT, ".L-.-", true},
          {'c', 4, RIGHT, ".L-.R", true},
          {'u', 0, NEITHER, ".L-.-", true},
          {'c', 2, LEFT, ".LL.-", true},
          {'r', 0, NEITHER, ".LL.-", false},
          {'u', 0, NEITHER, ".L-.-", true}}},
        {"a click on the other side moves the choice; undo puts it back",
         {{'c', 1, LEFT, ".L-.-", true},
          {'c', 1, RIGHT, ".R-.-", true},
          {'u', 0, NEITHER, ".L-.-", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own comparison and history, so no choice or undoable action carries
        // over from the case before.
        blocks::Comparison comparison;
        comparison.same({"a"});
        comparison.change({"b"}, {"B"});
        comparison.left_only({"c"});
        comparison.same({"d"});
        comparison.right_only({"e"});
        const DiffInfo& info = comparison.info();
        // Step::block indexes this list from 0, with the equal Blocks counted too.
        std::vector<Block*> list;
        for (Block* b = info.first; b; b = b->next) list.push_back(b);
        ChoiceHistory history;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            bool changed = false;
            switch (step.what) {
            case 'c': changed = history.choose(list[static_cast<size_t>(step.block)], step.side); break;
            case 'e': changed = history.choose_every(info.first, step.side); break;
            // Undo and redo return the changes they made, so an empty list means there was no
            // action to take back or repeat.
            case 'u': changed = !history.undo().empty(); break;
            case 'r': changed = !history.redo().empty(); break;
            }
            EXPECT_EQ(changed, step.changed);
            EXPECT_EQ(choices(info), step.after);
        }
    }
}

TEST(ChoiceHistory, UndoReportsTheBlocksItChangedAndClearForgetsAll) {
    blocks::Comparison comparison;
    // The equal Block between the two changes must not appear among the reported changes, hence
    // two entries for three Blocks.
    comparison.change({"b"}, {"B"});
    comparison.same({"x"});
    comparison.change({"c"}, {"C"});
    const DiffInfo& info = comparison.info();
    ChoiceHistory history;
    ASSERT_TRUE(history.choose_every(info.first, LEFT));
    const std::vector<ChoiceChange> undone = history.undo();
    // Fatal on failure, because the lines below index both entries.
    ASSERT_EQ(undone.size(), 2u);
    EXPECT_EQ(undone[0].block, info.first);
    EXPECT_EQ(undone[1].block, info.last);
    // The entries keep the direction of the original action: before is NEITHER and after is LEFT,
    // although the undo has just moved the Blocks from LEFT back to NEITHER.
    EXPECT_EQ(undone[0].before, NEITHER);
    EXPECT_EQ(undone[0].after, LEFT);
    // Shows that there is something to redo, so the refusal further down is the work of clear.
    EXPECT_TRUE(history.can_redo());
    history.clear();
    EXPECT_FALSE(history.can_undo());
    EXPECT_FALSE(history.can_redo());
    EXPECT_TRUE(history.redo().empty());
    // The undo had already removed both choices, and the redo after clear must not bring them
    // back.
    EXPECT_EQ(choices(info), "-.-");
}

}  // namespace
