// Saving the merged text from the windows.
#include "merged_save.h"

#include "background_save.h"
#include "merge.h"
#include "session.h"
#include "three_way.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

SaveTarget check_save_target(const char* name) {
    if (access(name, W_OK) == 0) return {true, 0};
    // A name with no file gives {false, 0}, while a file without write permission gives {false,
    // EACCES}.
    const int error = errno;
    return {false, error == ENOENT ? 0 : error};
}

bool save_merged(const char* name, const DiffInfo* diff, std::function<void(int error)> done) {
    // Both ways of finishing below go through this wrapper, so a successful save is noted before
    // the caller hears of it, and a failed one is not noted.
    done = [then = std::move(done)](int error) {
        if (error == 0) note_merge_saved();
        then(error);
    };
    StreamSave stream;
    // A three-way merge ends its last line as the chosen file does.
    const int error = diff && diff->three_way ? begin_save(name, three_way_source(*diff), stream)
                                              : begin_save(name, diff ? diff->first : nullptr, stream);
    // This branch moves `done` away and returns, so the direct call below still holds it.
    if (error == 0 && stream.is_open()) {
        save_in_background(std::move(stream), std::move(done));
        return true;
    }
    done(error);
    return false;
}
