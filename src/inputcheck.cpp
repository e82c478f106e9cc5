// Deciding whether a file can serve as one side of a comparison.
#include "inputcheck.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool is_text_file(const char* name) {
    // O_NONBLOCK: a FIFO handed in directly must not hang the program. A file
    // that cannot be opened yields no bytes, and no bytes count as text.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;
    unsigned char buffer[1024];
    ssize_t got;
    do {
        got = read(fd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    close(fd);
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

std::optional<std::string> input_file_problem(const char* name, bool allow_empty) {
    if (access(name, R_OK) != 0) return std::string(std::strerror(errno));
    struct stat st;
    if (stat(name, &st) != 0) return std::string(std::strerror(errno));
    if (allow_empty && is_null_device(st)) return std::nullopt;
    if (!S_ISREG(st.st_mode)) return std::string("not an ordinary file");
    if (st.st_size == 0) {
        if (allow_empty) return std::nullopt;
        return std::string("file is empty");
    }
    if (!is_text_file(name)) return std::string("file is not a text file");
    return std::nullopt;
}
