// The copy of standard input. A copy without a name is reached by diff and
// by the reader through "/dev/fd/N": diff inherits descriptor N (see
// spawn_diff), and each reload opens the file anew through it.
#include "stdin_copy.h"

#include "paths.h"
#include "temp_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Whether `path` opens the file that `fd` holds anew: the same file, at an
// offset of its own. (Where it would only duplicate the descriptor, diff and
// the reader would share one offset, and the reader's own moves.)
bool opens_anew(const std::string& path, int fd) {
    const int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (other < 0) return false;
    struct stat held, opened;
    const bool same = fstat(fd, &held) == 0 && fstat(other, &opened) == 0 &&
                      held.st_dev == opened.st_dev && held.st_ino == opened.st_ino &&
                      (held.st_size == 0 || lseek(other, 0, SEEK_CUR) == 0);
    close(other);
    return same;
}

// Writes all of the file `from` holds, from its start, to `to`.
bool copy_file(int from, int to) {
    const int reader = fcntl(from, F_DUPFD_CLOEXEC, 0);
    if (reader < 0) return false;
    std::FILE* in = fdopen(reader, "rb");
    if (!in) {
        close(reader);
        return false;
    }
    const bool copied = std::fseek(in, 0, SEEK_SET) == 0 && copy_stream_to_file(in, to);
    std::fclose(in);
    return copied;
}

// A named copy: of the stream, or of the unnamed copy `unnamed` already made
// of it where that cannot be opened by a name.
bool named_copy(std::FILE* in, int unnamed, const std::string& folder, StdinCopy& copy,
                std::string& name) {
    std::string pattern = folder + "/parloXXXXXX";
    std::vector<char> made(pattern.begin(), pattern.end());
    made.push_back('\0');
    name = pattern;
    const int fd = mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0) return false;
    name = made.data();
    register_temp_file(name);
    bool copied = unnamed >= 0 ? copy_file(unnamed, fd) : copy_stream_to_file(in, fd);
    if (close(fd) != 0) copied = false;
    if (!copied) return false;
    copy = StdinCopy{name, -1};
    return true;
}

}  // namespace

bool copy_stdin(std::FILE* in, const std::string& folder, StdinCopy& copy, std::string& name) {
#ifdef O_TMPFILE
    // O_EXCL: the file can never be given a name later either.
    const int fd = open(folder.c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
#else
    const int fd = -1;
#endif
    if (fd < 0) return named_copy(in, -1, folder, copy, name);
    name = folder + "/parloXXXXXX";
    if (!copy_stream_to_file(in, fd)) {
        close(fd);
        return false;
    }
    const std::string path = descriptor_path(fd);
    if (opens_anew(path, fd)) {
        copy = StdinCopy{path, fd};
        return true;
    }
    const bool copied = named_copy(in, fd, folder, copy, name);
    close(fd);
    return copied;
}
