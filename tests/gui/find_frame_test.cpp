// The found match's frame in the core font: drawn round the match a pixel
// clear of its glyphs, so that no letter of the match reads as another.
#include "view_support.h"

#include "find_in_view.h"
#include "view.h"
#include "startup.h"
#include "view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct FrameCase {
    const char* text;
    const char* needle;
};

// Where the frame lies against the match's ink (the glyph pixels of the
// match's characters, those between `left` and `right` in its row): the
// frame's pixels are those that differ from the same pane drawn without it.
struct FrameSeen {
    int frame_pixels = 0;
    int touching = 0;       // frame pixels on or beside a glyph pixel of the match
    bool left = false, right = false, above = false, below = false;
};

FrameSeen frame_against_ink(const harness::Picture& framed, const harness::Picture& plain,
                            int row_top, int left, int right) {
    FrameSeen seen;
    const unsigned long background = plain.at(plain.width - 1, row_top + 1);
    const auto ink = [&](int x, int y) {
        return x >= left && x < right && y >= row_top && y < row_top + main_view().line_height() &&
               y < plain.height && plain.at(x, y) != background;
    };
    int ink_top = row_top + main_view().line_height(), ink_bottom = row_top, ink_left = right, ink_right = left;
    for (int y = row_top; y < std::min(plain.height, row_top + main_view().line_height()); ++y)
        for (int x = left; x < right; ++x)
            if (ink(x, y)) {
                ink_top = std::min(ink_top, y);
                ink_bottom = std::max(ink_bottom, y);
                ink_left = std::min(ink_left, x);
                ink_right = std::max(ink_right, x);
            }
    for (int y = std::max(0, row_top - 4); y < std::min(plain.height, row_top + main_view().line_height() + 4); ++y)
        for (int x = 0; x < plain.width; ++x) {
            if (framed.at(x, y) == plain.at(x, y)) continue;
            ++seen.frame_pixels;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) near = near || ink(x + dx, y + dy);
            if (near) ++seen.touching;
            seen.left = seen.left || x < ink_left;
            seen.right = seen.right || x > ink_right;
            seen.above = seen.above || y < ink_top;
            seen.below = seen.below || y > ink_bottom;
        }
    return seen;
}

TEST(FindFrame, TheFrameStaysClearOfTheMatchedGlyphs) {
    view_test::ensure_started();
    const FrameCase cases[] = {
        {"greek letters omega mu in a row", "omega mu"},
        {"a descender: jumping", "jumping"},
        {"the Tall Letters", "Tall"},
        {"one letter g here", "g"},
        {"[brackets] and |bars|", "|bars|"},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.needle);
        std::string text = "first line\n" + std::string(c.text) + "\nlast line\n";
        harness::load_pair(text, text);
        const FindOutcome found = find_in_view(FindRequest{c.needle}, FindDirection::next);
        ASSERT_TRUE(found.match);
        harness::settle();
        Widget pane = main_widgets().left_text;
        const harness::Picture framed = harness::grab(pane);
        forget_found_match();
        const harness::Picture plain = view_test::full_redraw(pane);
        const int row_top = (found.match->row - main_view().position().top_row) * main_view().line_height();
        const char* shown = c.text;
        const int length = static_cast<int>(std::string(c.text).size());
        const int left = static_cast<int>(main_view().text_x(shown, length, found.match->begin));
        const int right = static_cast<int>(main_view().text_x(shown, length, found.match->end));
        const FrameSeen seen = frame_against_ink(framed, plain, row_top, left, right);
        EXPECT_GT(seen.frame_pixels, 0) << "a frame is drawn";
        EXPECT_TRUE(seen.left && seen.right && seen.above && seen.below)
            << "it goes round the match";
        EXPECT_EQ(seen.touching, 0) << "frame pixels on or beside the match's glyphs";
    }
}

}  // namespace
