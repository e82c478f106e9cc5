// Deciding whether a file can serve as one side of a comparison.
#include "input_check.h"

#include "utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool is_text_file(const char* name, bool utf8) {
    // O_NONBLOCK: a FIFO handed in directly must not hang the program. A file
    // that cannot be opened yields no bytes, and no bytes count as text.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;
    // One byte beyond the limit tells whether the file goes on after it: only
    // then may a UTF-8 character be cut off at the limit.
    constexpr ssize_t limit = 1024;
    unsigned char buffer[limit + 1];
    ssize_t got;
    do {
        got = read(fd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    close(fd);
    if (got <= 0) return true;
    bool more = got > limit;
    got = std::min(got, limit);
    if (utf8) return utf8_text_prefix_ok(reinterpret_cast<const char*>(buffer), static_cast<size_t>(got), more);
    for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] >= 128) return false;
    }
    return true;
}

bool is_null_device(const struct stat& st) {
    struct stat null_device;
    return S_ISCHR(st.st_mode) && stat("/dev/null", &null_device) == 0 &&
           S_ISCHR(null_device.st_mode) && st.st_rdev == null_device.st_rdev;
}

std::optional<std::string> input_file_problem(const char* name, const InputFileOptions& options) {
    if (access(name, R_OK) != 0) return std::string(std::strerror(errno));
    struct stat st;
    if (stat(name, &st) != 0) return std::string(std::strerror(errno));
    if (options.allow_empty && is_null_device(st)) return std::nullopt;
    if (!S_ISREG(st.st_mode)) return std::string("not an ordinary file");
    if (st.st_size == 0) {
        if (options.allow_empty) return std::nullopt;
        return std::string("file is empty");
    }
    if (!is_text_file(name, options.utf8)) return std::string(not_a_text_file);
    return std::nullopt;
}
