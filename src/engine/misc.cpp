// Small helpers shared by every module that touch no window.
#include "misc.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

std::string progname = "parlox";

int imax(int a, int b) { return b >= a ? b : a; }
int imin(int a, int b) { return b <= a ? b : a; }

bool copy_stream_to_file(std::FILE* in, int fd) {
    char block[5120];
    for (;;) {
        size_t got = std::fread(block, 1, sizeof block, in);
        for (size_t done = 0; done < got;) {
            ssize_t n = write(fd, block + done, got - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        if (got < sizeof block) break;      // end of input or a read error
    }
    return !std::ferror(in);
}

std::string program_basename(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::optional<std::string> directory_of(const char* path) {
    if (!path) return std::nullopt;
    std::string_view p(path);
    size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    if (slash == 0) return std::string("/");
    return std::string(p.substr(0, slash));
}

int digit_count(long long n) {
    int count = 1;
    while (n > 9) {
        n /= 10;
        ++count;
    }
    return count;
}

void out_of_memory() {
    // Nothing here may allocate: build the message from what already exists.
    static const char tail[] = ": out of memory\n";
    ssize_t ignored = write(STDERR_FILENO, progname.data(), progname.size());
    ignored = write(STDERR_FILENO, tail, sizeof tail - 1);
    (void)ignored;
    std::exit(2);
}

void install_out_of_memory_handler() { std::set_new_handler(out_of_memory); }

void internal_error(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s: %s:%d: internal error: %s\n", progname.c_str(), file, line, condition);
    std::abort();
}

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
    file->next.store(temp_files.load());
    temp_files.store(file);
}

void forget_temp_file(const std::string& path) {
    for (std::atomic<TempFile*>* link = &temp_files; TempFile* file = link->load();
         link = &file->next) {
        if (file->name == path) {
            link->store(file->next.load());
            delete file;
            return;
        }
    }
}

void remove_temp_files() {
    for (TempFile* file = temp_files.load(); file; file = file->next.load())
        unlink(file->name.c_str());
}
