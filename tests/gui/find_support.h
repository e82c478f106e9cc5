// Helpers of the find dialog tests: the dialog's parts, keys typed into it,
// and the frame of a match read back from the pane's pixels.
#pragma once

#include "view_support.h"

#include "find_in_view.h"
#include "view.h"
#include "startup.h"
#include "view.h"

#include <algorithm>
#include <string>
#include <vector>

namespace find_test {

inline Widget find_shell() { return harness::find_dialog("Parlox Find"); }
inline Widget dialog_part(const char* name) {
    Widget shell = find_shell();
    return shell ? harness::find(shell, name) : nullptr;
}
inline std::string status() {
    Widget label = dialog_part("find_status");
    return label ? harness::label_of(label) : "(no dialog)";
}

// Keys typed through the server into the dialog, which has the keyboard as a
// window manager would give it.
inline void type_into_dialog(Widget widget, KeySym key, const std::vector<KeySym>& modifiers = {}) {
    XSetInputFocus(XtDisplay(widget), XtWindow(find_shell()), RevertToParent, CurrentTime);
    harness::type_key(widget, key, modifiers);
}

inline void click_part(const char* name) {
    Widget widget = dialog_part(name);
    ASSERT_NE(widget, nullptr) << name;
    harness::click(widget, harness::width_of(widget) / 2, harness::height_of(widget) / 2);
}

inline Widget pane_of(Side side) {
    return side == LEFT ? main_widgets().left_text : main_widgets().right_text;
}

// The row's text as the pane draws it.
inline const char* row_text(int row, Side side, int& length) {
    for (Block* b = session().diff->first; b; b = b->next) {
        if (row >= b->firstrow + b->nrows) continue;
        const Chunk& mine = side == LEFT ? b->left : b->right;
        const Chunk& text = text_chunk(mine, side == LEFT ? b->right : b->left);
        length = text.tlen[row - b->firstrow];
        return text.dtext[row - b->firstrow];
    }
    return nullptr;
}

// Whether a pixel line at the top of the match's row (or just above it) is
// the row's text colour (black) all along the match's ink, and the row's
// background a little further out: the frame's top edge, and only there.
struct MarkSeen {
    bool frame_over_match = false;
    bool background_beyond = false;
};
inline MarkSeen mark_at(const FindMatch& match) {
    MarkSeen seen;
    int length = 0;
    const char* text = row_text(match.row, match.side, length);
    if (!text) return seen;
    const int y = (match.row - main_view().position().top_row) * main_view().line_height();
    // The frame goes round the ink of the match, which leaves out blanks at
    // its ends and the side bearings of its first and last glyphs.
    const InkBox ink = main_view().text_ink(text, length, match.begin, match.end);
    const int left = static_cast<int>(ink.left);
    const int right = static_cast<int>(ink.right);
    const harness::Picture picture = harness::grab(pane_of(match.side));
    if (y < 0 || y >= picture.height || left < 4 || right + 4 >= picture.width) {
        ADD_FAILURE() << "the match lies outside the pane: x " << left << " to " << right
                      << ", y " << y << ", pane " << picture.width << "x" << picture.height;
        return seen;
    }
    const unsigned long black = harness::colour("black");
    for (int edge = std::max(0, y - 2); edge < y + main_view().line_height() / 2 && !seen.frame_over_match; ++edge) {
        seen.frame_over_match = true;
        for (int x = left - 1; x < right; ++x)
            if (picture.at(x, edge) != black) seen.frame_over_match = false;
        seen.background_beyond =
            picture.at(left - 4, edge) != black && picture.at(right + 4, edge) != black;
    }
    return seen;
}

}  // namespace find_test
