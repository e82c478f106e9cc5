// The comparison window as a user drives it: keys typed into the panes scroll
// both of them, and leaving the program reports the comparison's status.
#include "support.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using e2e::Program;

// Numbered lines, every `changed_every`th one changed; each line is wider
// than a pane so that there is something to scroll sideways.
std::string lines(const std::string& prefix, int count, int changed_every = 0) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (changed_every && i % changed_every == 0 ? "changed " : prefix) +
                std::to_string(i) + " " + std::string(150 + i % 50, 'a' + i % 26) + "\n";
    return text;
}

std::vector<unsigned long> picture(const e2e::Child& pane) {
    return e2e::grab(pane.window, 0, 0, pane.width, pane.height);
}

// Types a key with the pointer over the pane, as a user at the keyboard does.
void type(const e2e::Child& pane, const std::string& key) {
    e2e::xdotool({"mousemove", "--window", std::to_string(pane.window), "20", "20"});
    e2e::xdotool({"key", "--delay", "20", key});
}

// Waits until the pane shows `expected` (with `same`) or anything else (without).
bool shows(const e2e::Child& pane, const std::vector<unsigned long>& expected, bool same) {
    return e2e::wait_until([&] { return (picture(pane) == expected) == same; },
                           same ? "the pane shows the expected picture"
                                : "the pane shows another picture",
                           std::chrono::seconds(5));
}

TEST(View, KeysTypedIntoAPaneScrollBothPanes) {
    std::string left = e2e::write_file("keys-left", lines("line ", 400));
    std::string right = e2e::write_file("keys-right", lines("line ", 400, 7));
    Program program({"-geometry", "800x500", left, right});
    Window main = e2e::wait_for_window("Parlox");
    ASSERT_NE(main, 0u);
    std::vector<e2e::Child> two = e2e::drawn_panes(main);
    ASSERT_EQ(two.size(), 2u) << "the two panes are drawn";
    e2e::focus(main);
    const auto top_left = picture(two[0]), top_right = picture(two[1]);

    struct Step {
        const char* key;
        bool back_at_top;
    } steps[] = {
        {"Next", false}, {"Prior", true},            // a page down and back up
        {"Down", false}, {"Up", true},               // a row down and back up
        {"ctrl+End", false}, {"ctrl+Home", true},    // the last page and the first row
        {"Right", false}, {"Home", true},            // a column right, back to the left end
        {"ctrl+Next", false}, {"ctrl+Prior", true},  // a page right and back
    };
    for (const Step& step : steps) {
        type(two[0], step.key);
        EXPECT_TRUE(shows(two[0], top_left, step.back_at_top)) << step.key;
        EXPECT_TRUE(shows(two[1], top_right, step.back_at_top)) << step.key;
    }
    // The keys work in the right pane too.
    type(two[1], "Next");
    EXPECT_TRUE(shows(two[0], top_left, false));
    type(two[1], "Prior");
    EXPECT_TRUE(shows(two[0], top_left, true));

    e2e::close_window(main);
    EXPECT_EQ(program.wait(), 1);
}

// The panes' keys work wherever the pointer is inside the main window:
// over the strip and its bars, a header, the scroll bars and the menu bar,
// each key doing there what it does over a pane.
TEST(View, ThePanesKeysWorkWhereverThePointerIsInTheMainWindow) {
    std::string left = e2e::write_file("anywhere-left", lines("line ", 400));
    std::string right = e2e::write_file("anywhere-right", lines("line ", 400, 7));
    Program program({"-geometry", "800x500+0+0", left, right});
    Window main = e2e::wait_for_window("Parlox");
    ASSERT_NE(main, 0u);
    std::vector<e2e::Child> two = e2e::drawn_panes(main);
    ASSERT_EQ(two.size(), 2u) << "the two panes are drawn";
    e2e::focus(main);
    const e2e::Child& l = two[0];
    const e2e::Child& r = two[1];
    const auto top = picture(l);

    // What each key shows over the pane, from the top.
    const char* const keys[] = {"Next", "Down", "End", "ctrl+End"};
    std::vector<std::vector<unsigned long>> expected;
    // Back to the first row and the left end of the lines.
    const auto back_to_top = [&] {
        type(l, "ctrl+Home");
        type(l, "Home");
        return shows(l, top, true);
    };
    for (const char* key : keys) {
        ASSERT_TRUE(back_to_top());
        type(l, key);
        ASSERT_TRUE(shows(l, top, false)) << key;
        expected.push_back(picture(l));
    }

    // The strip: the leaves right of the right pane, its side bars at either
    // end and the map between them.
    std::vector<e2e::Child> strip;
    for (const e2e::Child& c : e2e::leaves(main))
        if (c.x >= r.x + r.width + 4 && c.height > r.height / 2) strip.push_back(c);
    std::sort(strip.begin(), strip.end(), [](const e2e::Child& a, const e2e::Child& b) { return a.x < b.x; });
    ASSERT_EQ(strip.size(), 3u) << "side bar, map, side bar";
    XWindowAttributes main_size{};
    XGetWindowAttributes(e2e::display(), main, &main_size);
    const struct {
        const char* what;
        int x, y;
    } places[] = {
        {"the strip's map", strip[1].x + strip[1].width / 2, strip[1].y + 100},
        {"a side bar of the strip", strip[0].x + strip[0].width / 2, strip[0].y + 100},
        {"the left header", l.x + 30, l.y - 8},
        {"the vertical scroll bar", (l.x + l.width + r.x) / 2, l.y + l.height / 2},
        {"the horizontal scroll bar", l.x + 50, l.y + l.height + 8},
        {"the menu bar", main_size.width / 2, 8},
    };
    for (const auto& place : places) {
        for (size_t k = 0; k < std::size(keys); ++k) {
            SCOPED_TRACE(std::string(keys[k]) + " over " + place.what);
            ASSERT_TRUE(back_to_top());
            e2e::xdotool({"mousemove", "--window", std::to_string(main), std::to_string(place.x),
                          std::to_string(place.y)});
            e2e::xdotool({"key", "--delay", "20", keys[k]});
            EXPECT_TRUE(shows(l, expected[k], true));
            if (HasFailure()) break;
        }
    }

    e2e::close_window(main);
    EXPECT_EQ(program.wait(), 1);
}

TEST(View, ExitItemEndsWithTheComparisonStatus) {
    std::string same = e2e::write_file("exit-same", lines("x", 5));
    std::string other = e2e::write_file("exit-other", lines("x", 5, 2));
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {{{same, same}, 0}, {{same, other}, 1}, {{}, 2}};
    for (const Case& c : cases) {
        Program program(c.args);
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u);
        // Ctrl+Q is the Exit item's accelerator.
        e2e::focus(main);
        e2e::xdotool({"mousemove", "--window", std::to_string(main), "100", "100"});
        e2e::xdotool({"key", "ctrl+q"});
        EXPECT_EQ(program.wait(), c.status);
    }
}

}  // namespace
