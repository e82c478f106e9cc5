// Keeping the main window answering while a reload's comparison runs.
#pragma once

#include "xheaders.h"

#include <vector>

// For the length of a build: its answer() is the engine's waiting callback.
// The user may still leave the program, through File → Exit or the window
// manager's close, and do nothing else: no other load may start and nothing
// may touch the comparison being replaced. From the first answer() on, the
// other menus and File items are insensitive and input anywhere but in the
// menu bar and its menus is dropped; window-manager messages to other
// windows wait until the build is over. Builds that end before the first
// call change nothing on screen.
class AnsweringDuringBuild {
public:
    AnsweringDuringBuild() = default;
    ~AnsweringDuringBuild();
    AnsweringDuringBuild(const AnsweringDuringBuild&) = delete;
    AnsweringDuringBuild& operator=(const AnsweringDuringBuild&) = delete;

    // Processes what is pending and returns.
    void answer();

private:
    struct Held {
        Widget widget;
        Boolean sensitive;
    };
    void hold_back_menus();

    bool holding_ = false;
    std::vector<Held> held_;
    std::vector<XEvent> deferred_;
};
