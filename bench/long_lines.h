// A difference of very long lines over a small alphabet, for the benchmarks of
// changes within lines: the same lines in every benchmark that uses it.
#pragma once

#include "comparison.h"

#include <cstdint>
#include <string>
#include <utility>

// Appends to `info` one difference of `rows` lines of 100,000 bytes against
// as many, over a small alphabet: every fourth right line is its own random
// text, the others are their left line with a change every 1,000 bytes, with
// 300 changes within 3,000 bytes in the middle, or with one change near each
// end. Sets the Block's rows and both sides' line counts; the comparison's
// own fields are the caller's.
inline Block& add_long_lines(DiffInfo& info, int32_t rows) {
    uint64_t state = 4711;
    auto next = [&] { return state = state * 6364136223846793005ULL + 1442695040888963407ULL, state >> 33; };
    auto random_text = [&](size_t length) {
        std::string s(length, ' ');
        for (char& c : s) c = "abcd "[next() % 5];
        return s;
    };
    Block& b = info.blocks.emplace_back();
    b.left.kind = b.right.kind = DIFF;
    const size_t length = 100000;
    for (int32_t i = 0; i < rows; ++i) {
        std::string line = random_text(length), edited = line;
        switch (i % 4) {
        case 0: edited = random_text(length); break;
        case 1: for (size_t at = 500; at < length; at += 1000) edited[at] = 'x'; break;
        case 2: for (int k = 0; k < 300; ++k) edited[length / 2 + next() % 3000] = "abcd "[next() % 5]; break;
        default: edited[10] = 'x', edited[length - 10] = 'x'; break;
        }
        for (auto [c, text] : {std::pair<Chunk*, const std::string*>{&b.left, &line}, {&b.right, &edited}}) {
            c->dtext.push_back(info.text.store(text->data(), text->size()));
            c->tlen.push_back(static_cast<int32_t>(text->size()));
        }
    }
    b.left.nlines = b.right.nlines = b.nrows = rows;
    return b;
}
