// Writing into a stream target from the event loop.
//
// The target's descriptor is watched for room to write; a slow timer also
// tries it, since a pipe whose reader went away while it was full reports
// an error condition, not room, and a reader that takes nothing is noticed
// by the time since the last byte went out.
#include "background_save.h"

#include "app_shell.h"
#include "fatal.h"
#include "xheaders.h"

#include <memory>
#include <utility>

namespace {

using clock = std::chrono::steady_clock;

// How often a waiting save is looked at besides when the target has room.
constexpr unsigned long tick_ms = 200;

struct RunningSave {
    StreamSave stream;
    std::function<void(int)> done;
    std::chrono::milliseconds patience;
    clock::time_point last_progress;
    XtInputId input = 0;
    XtIntervalId tick = 0;
};

// The save under way, if any.
std::unique_ptr<RunningSave> running;

void on_writable(XtPointer, int*, XtInputId*);
void on_tick(XtPointer, XtIntervalId*);

// Stops watching and takes the save out of `running`.
std::unique_ptr<RunningSave> stop() {
    std::unique_ptr<RunningSave> save = std::move(running);
    if (save) {
        if (save->input) XtRemoveInput(save->input);
        if (save->tick) XtRemoveTimeOut(save->tick);
        save->input = 0;
        save->tick = 0;
    }
    return save;
}

void finish(int error) {
    std::unique_ptr<RunningSave> save = stop();
    std::function<void(int)> done = std::move(save->done);
    save.reset();           // the target is closed before the caller hears of it
    done(error);
}

// Writes what the target takes now; ends the save when it is over or has
// waited too long.
void step() {
    if (!running) return;
    const size_t before = running->stream.written;
    int error = 0;
    if (write_some(running->stream, error)) {
        finish(error);
        return;
    }
    const auto now = clock::now();
    if (running->stream.written != before) running->last_progress = now;
    else if (now - running->last_progress >= running->patience) finish(save_error_stalled);
}

void on_writable(XtPointer, int*, XtInputId*) { step(); }

void on_tick(XtPointer, XtIntervalId*) {
    if (running) running->tick = 0;
    step();
    if (running) running->tick = XtAppAddTimeOut(app_context, tick_ms, on_tick, nullptr);
}

}  // namespace

void save_in_background(StreamSave stream, std::function<void(int error)> done,
                        std::chrono::milliseconds patience) {
    PARLOX_ASSERT(!running && stream.is_open());
    running = std::make_unique<RunningSave>();
    running->stream = std::move(stream);
    running->done = std::move(done);
    running->patience = patience;
    running->last_progress = clock::now();
    running->input = XtAppAddInput(app_context, running->stream.fd, reinterpret_cast<XtPointer>(XtInputWriteMask),
                                   on_writable, nullptr);
    running->tick = XtAppAddTimeOut(app_context, tick_ms, on_tick, nullptr);
}

bool background_save_running() { return running != nullptr; }

void abandon_background_save() { stop(); }
