// Keeping the program answering while a comparison runs: the main window
// during a reload, the X connection during the first comparison.
#pragma once

#include "xheaders.h"

#include <vector>

// For the length of a build: its answer() is the engine's waiting callback.
// The user may still leave the program, through File → Exit, its
// accelerator or the window manager's close, and do nothing else: no other
// load may start and nothing may touch the comparison being replaced. From
// the first answer() on, the other menus and File items are insensitive and
// input anywhere but in the menu bar and its menus is dropped, except that
// the main window's keys go to the menus' accelerators; window-manager
// messages to other windows wait until the build is over. Builds that end before the first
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
    void hold_back_menus(Widget file_menu);

    // Found on the first answer() once the main window exists: the window,
    // whose keys go to the menus' accelerators, and its menu bar.
    bool holding_ = false;
    Widget main_window_ = nullptr;
    Widget menu_bar_ = nullptr;
    std::vector<Held> held_;
    std::vector<XEvent> deferred_;
};

// For the length of the first comparison, before any window shows: its
// answer() reads what the X server sent, so that a server gone away ends the
// program at once (through the I/O error handler), and keeps the events for
// the main loop, which they reach in order when the object goes.
class WatchingConnection {
public:
    explicit WatchingConnection(Display* display) : display_(display) {}
    ~WatchingConnection();
    WatchingConnection(const WatchingConnection&) = delete;
    WatchingConnection& operator=(const WatchingConnection&) = delete;

    void answer();

private:
    Display* display_;
    std::vector<XEvent> held_;
};
