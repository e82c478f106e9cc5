// Helpers shared by the view and main-window test files.
#pragma once

#include "harness.h"
#include "session.h"
#include "view.h"
#include "startup.h"

#include <X11/keysym.h>

#include <cstdint>
#include <string>
#include <vector>

namespace view_test {

// Starts the program once per process with no files, then shows this pair.
inline void ensure_started(const std::vector<std::string>& args = {}) {
    static bool started = false;
    if (!started) {
        harness::start_parlox(args);
        started = true;
    }
}

// A key press as the server would deliver it to the pane.
inline XEvent key_event(Widget pane, KeySym key, unsigned state = 0) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = XtDisplay(pane);
    event.xkey.window = XtWindow(pane);
    event.xkey.root = DefaultRootWindow(XtDisplay(pane));
    event.xkey.keycode = XKeysymToKeycode(XtDisplay(pane), key);
    event.xkey.state = state;
    event.xkey.same_screen = True;
    return event;
}

// Runs the Scroll action on a pane as its translation would.
inline void scroll(Widget pane, const char* parameter, KeySym key, unsigned state = 0) {
    XEvent event = key_event(pane, key, state);
    String params[1] = {const_cast<String>(parameter)};
    XtCallActionProc(pane, "Scroll", &event, params, 1);
}

// Sets a scroll bar as if its slider had been moved there and released.
inline void move_bar(Widget bar, int value) {
    int slider = harness::int_resource(bar, XmNsliderSize);
    int increment = harness::int_resource(bar, XmNincrement);
    int page = harness::int_resource(bar, XmNpageIncrement);
    XmScrollBarSetValues(bar, value, slider, increment, page, True);
}

// The pane's picture after it is painted again from scratch.
inline harness::Picture full_redraw(Widget pane) {
    main_view().redraw_pane(pane);
    harness::settle();
    return harness::grab(pane);
}

// Where two pictures differ, as "x,y" of the first difference, or empty.
inline std::string first_difference(const harness::Picture& a, const harness::Picture& b,
                                    const XRectangle* ignore = nullptr) {
    if (a.width != b.width || a.height != b.height) return "size differs";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (ignore && x >= ignore->x && x < ignore->x + ignore->width && y >= ignore->y &&
                y < ignore->y + ignore->height)
                continue;
            if (a.at(x, y) != b.at(x, y))
                return std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

// A small deterministic generator, so a failing sequence can be replayed.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed) {}
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// Left and right texts with every kind of Block, repeated: changes of unequal
// sizes, insertions on both sides, and a long line now and then.
inline void mixed_pair(int groups, std::string& left, std::string& right) {
    for (int g = 0; g < groups; ++g) {
        std::string n = std::to_string(g);
        for (int i = 0; i < 6; ++i) {
            std::string line = "same " + n + "." + std::to_string(i);
            if (g % 4 == 1 && i == 2) line += " " + std::string(150 + g % 7 * 20, 'a' + g % 26);
            left += line + "\n";
            right += line + "\n";
        }
        switch (g % 4) {
        case 0:
            left += "changed left " + n + "\n";
            right += "changed right " + n + "\nand a second " + n + "\nthird " + n + "\n";
            break;
        case 1:
            left += "left only " + n + "\nleft only again " + n + "\n";
            break;
        case 2:
            right += "right only " + n + "\n";
            break;
        default:
            left += "one\ttab " + n + "\ntwo " + n + "\nthree " + n + "\n";
            right += "uno " + n + "\n";
            break;
        }
    }
}

}  // namespace view_test
