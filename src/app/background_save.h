// Writing the merged text into a pipe, FIFO, socket or device while the
// window goes on: the bytes go out whenever the target takes them, so the
// window repaints and answers (Exit too) however slowly the reader reads,
// and a target that takes nothing for a while fails the save.
#pragma once

#include "stream_save.h"

#include <chrono>
#include <functional>

// Takes over the open `stream` and writes its text from the event loop as
// the target takes it. `done` is called from the event loop, never before
// this returns, with 0 once every byte is written and the target closed, or
// with the error number of the failure (save_error_stalled when it took
// nothing for `patience`). One save at a time.
void save_in_background(StreamSave stream, std::function<void(int error)> done,
                        std::chrono::milliseconds patience = stream_patience);

// True while such a save runs.
bool background_save_running();

// Drops the running save, if any, and closes its target; its `done` is not
// called.
void abandon_background_save();
