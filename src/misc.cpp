// Small helpers shared by every module that touch no window.
#include "misc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

std::string progname = "parlox";

int imax(int a, int b) { return b >= a ? b : a; }
int imin(int a, int b) { return b <= a ? b : a; }

bool copy_stream_to_file(std::FILE* in, const char* name) {
    std::FILE* out = std::fopen(name, "a");
    if (!out) return false;
    char block[5120];
    bool ok = true;
    for (;;) {
        size_t got = std::fread(block, 1, sizeof block, in);
        if (got > 0 && std::fwrite(block, 1, got, out) != got) {
            ok = false;
            break;
        }
        if (got < sizeof block) break;      // end of input or a read error
    }
    if (std::ferror(in) || std::ferror(out)) ok = false;
    if (std::fclose(out) != 0) ok = false;
    return ok;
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

// Plain C strings in fixed slots, so that a signal handler can walk them
// without allocating or taking a lock.
constexpr int temp_file_slots = 8;
char* volatile temp_files[temp_file_slots];

}  // namespace

void register_temp_file(const std::string& path) {
    char* copy = strdup(path.c_str());
    if (!copy) out_of_memory();
    for (char* volatile& slot : temp_files) {
        if (!slot) {
            slot = copy;
            return;
        }
    }
    std::free(copy);    // more than the program ever makes at once
}

void forget_temp_file(const std::string& path) {
    for (char* volatile& slot : temp_files) {
        char* name = slot;
        if (name && path == name) {
            slot = nullptr;
            std::free(name);
            return;
        }
    }
}

void remove_temp_files() {
    for (char* name : temp_files)
        if (name) unlink(name);
}
