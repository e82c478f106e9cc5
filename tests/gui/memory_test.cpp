// Nothing grows with use: reloading comparisons and scrolling through them
// keep the heap flat once the toolkit's own caches are warm.
#include "harness.h"

#include "session.h"
#include "choosing.h"
#include "navigation.h"
#include "overview.h"
#include "view.h"

#include <malloc.h>

namespace {

// Counts bytes held by live malloc allocations, not the size of the process, so memory that was
// freed but kept by the allocator is not mistaken for growth.
size_t heap_in_use() { return mallinfo2().uordblks; }

// Lines count from 1, and changed_every must not be zero because it is a divisor. With 3000 lines,
// 1000000 marks none and 17 marks 176 of them; 2500 lines with 5 give 500.
std::string numbered(int count, int changed_every) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i % changed_every == 0 ? "changed\tline " : "line ") + std::to_string(i) + "\n";
    return text;
}

class Memory : public ::testing::Test {
protected:
    // The files have to exist before the program is started with their paths, and the paths are
    // static so that both tests can load them again.
    static void SetUpTestSuite() {
        left = harness::write_file("mem-left", numbered(3000, 1000000));
        right = harness::write_file("mem-right", numbered(3000, 17));
        other = harness::write_file("mem-other", numbered(2500, 5));
        harness::start_parlox({left, right});
    }
    static std::string left, right, other;
};
std::string Memory::left, Memory::right, Memory::other;

TEST_F(Memory, RepeatedReloadsKeepTheHeapFlat) {
    // Two comparisons are built per round, the second by replacing only the right file, so both
    // ways of dropping an old comparison are exercised.
    auto reload_round = [] {
        load_both_files(left.c_str(), left.c_str(), right.c_str(), right.c_str());
        harness::settle();
        load_right_file(other.c_str(), other.c_str());
        harness::settle();
        choose_all(RIGHT);
        harness::settle();
    };
    for (int i = 0; i < 5; ++i) reload_round();
    const size_t warm = heap_in_use();
    // The limit below is 65536 bytes over 40 rounds, so even a steady loss of about 1.6 KB a round
    // fails.
    for (int i = 0; i < 40; ++i) reload_round();
    const size_t after = heap_in_use();
    // Forty rounds each build and release two comparisons of about 100 KB;
    // any leak of a comparison would show as megabytes.
    EXPECT_LT(after, warm + 64 * 1024) << "warm " << warm << " after " << after;
}

TEST_F(Memory, ScrollingKeepsTheHeapFlat) {
    load_both_files(left.c_str(), left.c_str(), right.c_str(), right.c_str());
    harness::settle();
    auto scroll_round = [] {
        for (const char* step : {"PageDown", "Down", "Right", "PageDown", "EndData", "PageUp",
                                 "Up", "BeginLine", "BeginData"}) {
            // Xt takes action parameters as non-const strings, hence the cast on the literal.
            String params[] = {const_cast<String>(step)};
            XEvent event{};
            event.type = KeyPress;
            event.xkey.display = XtDisplay(main_widgets().left_text);
            event.xkey.window = XtWindow(main_widgets().left_text);
            // TopOrBottom takes its direction from the key of the event.
            const bool to_end = std::string(step).find("End") != std::string::npos;
            // Only EndData contains "End"; the other steps all carry the Home key.
            event.xkey.keycode = XKeysymToKeycode(XtDisplay(main_widgets().left_text), to_end ? XK_End : XK_Home);
            XtCallActionProc(main_widgets().left_text, xt_text("Scroll"), &event, params, 1);
        }
        next_difference(nullptr);
        harness::settle();
    };
    for (int i = 0; i < 5; ++i) scroll_round();
    const size_t warm = heap_in_use();
    // The margin of 32768 bytes over 100 rounds leaves about 327 bytes a round.
    for (int i = 0; i < 100; ++i) scroll_round();
    EXPECT_LT(heap_in_use(), warm + 32 * 1024);
}

}  // namespace
