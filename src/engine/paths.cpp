// File names and the copy of a stream into a file.
#include "paths.h"

#include <cerrno>
#include <unistd.h>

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


namespace {
const char descriptor_folder[] = "/dev/fd/";
}

std::string descriptor_path(int fd) {
    return descriptor_folder + std::to_string(fd);
}

int descriptor_number(std::string_view digits) {
    // Digits only, no sign or leading zero (the system's own rule for these
    // names), small enough for an int.
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return -1;
    int fd = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        fd = fd * 10 + (c - '0');
    }
    return fd;
}

int descriptor_named(const char* path) {
    if (!path) return -1;
    std::string_view p(path);
    const std::string_view folder(descriptor_folder);
    if (p.substr(0, folder.size()) != folder) return -1;
    return descriptor_number(p.substr(folder.size()));
}
