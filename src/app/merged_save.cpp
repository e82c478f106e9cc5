// Saving the merged text from the windows.
#include "merged_save.h"

#include "background_save.h"
#include "merge.h"
#include "session.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

SaveTarget check_save_target(const char* name) {
    if (access(name, W_OK) == 0) return {true, 0};
    const int error = errno;
    return {false, error == ENOENT ? 0 : error};
}

bool save_merged(const char* name, const Block* first, std::function<void(int error)> done) {
    done = [then = std::move(done)](int error) {
        if (error == 0) note_merge_saved();
        then(error);
    };
    StreamSave stream;
    const int error = begin_save(name, first, stream);
    if (error == 0 && stream.is_open()) {
        save_in_background(std::move(stream), std::move(done));
        return true;
    }
    done(error);
    return false;
}
