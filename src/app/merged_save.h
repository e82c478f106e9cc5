// Saving the merged text from the windows: the check of the target before a
// save, and the save itself, which goes on from the event loop when the
// target is a pipe or a device. Both the named output file (-out) and the
// save dialog save through here.
#pragma once

#include "comparison.h"

#include <functional>

// What a save may do with the file of a name.
struct SaveTarget {
    bool exists = false;    // a file of that name exists and may be written
    int refusal = 0;        // why no save may go into it (an error number), else 0
};

// A file that exists but may not be written is refused rather than replaced
// behind its owner's back; a name no file has yet is free.
SaveTarget check_save_target(const char* name);

// Saves the merged text of the comparison `diff` (null: an empty text) into `name`. An
// ordinary file is written before this returns, and `done` is called at
// once; a pipe or a device takes the text as its reader reads it, while the
// window goes on, and `done` is called from the event loop once it is over,
// never before this returns. `done` gets 0 or the error number of the
// failure. True when the save goes on in the background (background_save.h).
bool save_merged(const char* name, const DiffInfo* diff, std::function<void(int error)> done);
