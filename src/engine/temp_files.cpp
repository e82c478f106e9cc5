// The registry of files that must not outlive the run.
#include "temp_files.h"

#include <atomic>
#include <unistd.h>

namespace {

// A list that a signal handler can walk at any moment: a node is linked in
// only once its name is complete, and unlinked before it is freed, each
// with one store of a pointer. Nothing here is shared between threads.
struct TempFile {
    std::string name;
    std::atomic<TempFile*> next{nullptr};
};
std::atomic<TempFile*> temp_files{nullptr};
static_assert(std::atomic<TempFile*>::is_always_lock_free, "a signal handler reads the list");

}  // namespace

void register_temp_file(const std::string& path) {
    auto* file = new TempFile{path};
    file->next = static_cast<TempFile*>(temp_files);
    temp_files = file;
}

void forget_temp_file(const std::string& path) {
    for (std::atomic<TempFile*>* link = &temp_files; TempFile* file = *link;
         link = &file->next) {
        if (file->name == path) {
            *link = static_cast<TempFile*>(file->next);
            delete file;
            return;
        }
    }
}

void remove_temp_files() {
    for (TempFile* file = temp_files; file; file = file->next)
        unlink(file->name.c_str());
}
