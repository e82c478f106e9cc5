// Writing the merged file: the chosen side of every Block, raw bytes as read.
//
// The text goes to a new file beside the target and is renamed over it only
// after every byte was written, synced and closed, so a failed save leaves an
// existing file as it was.
#include "merge.h"

#include "misc.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int error_number() { return errno != 0 ? errno : EIO; }

// The chunk whose lines a Block contributes, or null for none.
const Chunk* chosen_chunk(const Block& b) {
    BlockKind l = b.left.kind, r = b.right.kind;
    if (l == SAME && r == SAME) return &b.left;
    PARLOX_ASSERT((l == DIFF && r == DIFF) || (l == INSERT && r == BLANK) || (l == BLANK && r == INSERT));
    PARLOX_ASSERT(b.selected == LEFT || b.selected == RIGHT);
    const Chunk& c = b.selected == LEFT ? b.left : b.right;
    return c.kind == BLANK ? nullptr : &c;
}

int write_blocks(std::FILE* out, const Block* first) {
    for (const Block* b = first; b; b = b->next) {
        if (const Chunk* c = chosen_chunk(*b)) {
            if (int err = write_chunk(out, *c)) return err;
        }
    }
    return 0;
}

// Follows symbolic links from `name` to the file that a write would reach,
// which may not exist yet. 0 or an error number.
int resolve_target(const char* name, std::string& target) {
    target = name;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        if (hops == 40) return ELOOP;
        std::string link(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 256, '\0');
        for (;;) {
            ssize_t n = readlink(target.c_str(), link.data(), link.size());
            if (n < 0) return errno;
            if (static_cast<size_t>(n) < link.size()) {
                link.resize(static_cast<size_t>(n));
                break;
            }
            link.resize(link.size() * 2);
        }
        if (link.empty()) return ENOENT;
        if (link[0] != '/') {
            if (std::optional<std::string> dir = directory_of(target.c_str()))
                link = (*dir == "/" ? "/" : *dir + "/") + link;
        }
        target = std::move(link);
    }
}

// A device or FIFO cannot be replaced by a file: write into it. O_NONBLOCK
// makes a FIFO without a reader fail at once instead of hanging the program.
int write_through(const std::string& target, const Block* first) {
    int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        int err = errno;
        close(fd);
        return err;
    }
    std::FILE* out = fdopen(fd, "w");
    if (!out) {
        int err = errno;
        close(fd);
        return err;
    }
    int err = write_blocks(out, first);
    if (std::fclose(out) != 0 && err == 0) err = error_number();
    return err;
}

mode_t current_umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

int write_chunk(std::FILE* out, const Chunk& chunk) {
    PARLOX_ASSERT(chunk.nlines >= 0 && static_cast<size_t>(chunk.nlines) <= chunk.dtext.size());
    errno = 0;
    size_t raw = 0;
    for (int32_t i = 0; i < chunk.nlines; ++i) {
        std::string_view bytes;
        if (raw < chunk.raw.size() && chunk.raw[raw].line == i) bytes = chunk.raw[raw++].bytes;
        else bytes = std::string_view(chunk.dtext[static_cast<size_t>(i)], static_cast<size_t>(chunk.tlen[static_cast<size_t>(i)]));
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
            return error_number();
        if (std::fputc('\n', out) == EOF) return error_number();
    }
    return 0;
}

int write_merged(const char* name, const Block* first) {
    // Every Block is checked before anything touches the file system.
    for (const Block* b = first; b; b = b->next) chosen_chunk(*b);

    if (!name || !*name) return ENOENT;
    std::string target;
    if (int err = resolve_target(name, target)) return err;

    struct stat old;
    bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return EISDIR;
        if (!S_ISREG(old.st_mode)) return write_through(target, first);
        // Renaming could replace a file that may not be written.
        if (access(target.c_str(), W_OK) != 0) return errno;
    }

    std::optional<std::string> dir = directory_of(target.c_str());
    std::string temp = !dir ? std::string(".") : *dir == "/" ? std::string() : *dir;
    temp += "/.parlox-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    // Should the program be ended while it writes, the half-written file goes too.
    register_temp_file(temp);
    auto discard = [&] {
        unlink(temp.c_str());
        forget_temp_file(temp);
    };

    auto fail = [&](int err, std::FILE* out) {
        if (out) std::fclose(out);
        else close(fd);
        discard();
        return err;
    };
    if (exists) {
        // Keep the owner where permitted; chown clears set-id bits, so the
        // mode is set after it.
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; the saver then owns it.
        }
    }
    mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~current_umask());
    if (fchmod(fd, mode) != 0) return fail(errno, nullptr);
    std::FILE* out = fdopen(fd, "w");
    if (!out) return fail(errno, nullptr);

    if (int err = write_blocks(out, first)) return fail(err, out);
    if (std::fflush(out) != 0) return fail(error_number(), out);
    if (fsync(fd) != 0) return fail(errno, out);
    if (std::fclose(out) != 0) {
        int err = error_number();
        discard();
        return err;
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        discard();
        return err;
    }
    forget_temp_file(temp);
    return 0;
}
