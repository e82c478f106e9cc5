// Small questions about a Block that the strip, the navigation and choosing ask.
#pragma once

#include "comparison.h"

inline const Chunk& chunk_of(const Block* b, Side side) {
    return side == LEFT ? b->left : b->right;
}

// A Block that differs between the sides: one the user chooses a side of.
inline bool is_difference(const Block* b) { return b->left.kind != SAME; }
