// Writing the merged file: the chosen side of every Block, raw bytes as read.
//
// The text goes to a new file in the target's folder, which takes the
// target's name only after every byte was written and synced, so a failed
// save leaves an existing file as it was. Where the system allows, the new
// file has no name at all while it is written (O_TMPFILE): a program killed
// at any moment leaves nothing behind. Where the folder takes no new file,
// or the new file could not keep the old one's owner, a writable target is
// written in place instead. What cannot be replaced by renaming (a pipe, a
// device, a descriptor that the caller handed over) takes the text itself.
#include "merge.h"

#include "fatal.h"
#include "paths.h"
#include "stream_save.h"
#include "temp_files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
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
    const Chunk& c = chunk_of(b, b.selected);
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

// The merged text of a Block list, as the saving machinery takes it.
MergedSource blocks_source(const Block* first) {
    return MergedSource{[first](std::FILE* out) { return write_blocks(out, first); },
                        [first] { return merged_text(first); }};
}

// Writes the merged text through a stream on `fd`, which it takes and
// closes. 0 or an error number.
int write_blocks_to(int fd, const MergedSource& merged) {
    std::FILE* out = fdopen(fd, "w");
    if (!out) {
        int err = errno;
        close(fd);
        return err;
    }
    int err = merged.write(out);
    if (std::fclose(out) != 0 && err == 0) err = error_number();
    return err;
}

// The contents of the symbolic link `path`, whose lstat is `st`. 0 or an
// error number.
int read_link(const std::string& path, const struct stat& st, std::string& link) {
    link.assign(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 256, '\0');
    for (;;) {
        ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) < link.size()) {
            link.resize(static_cast<size_t>(n));
            return 0;
        }
        link.resize(link.size() * 2);
    }
}

// Follows symbolic links from `name` to the file that a write would reach,
// which may not exist yet. A name on the way that stands for a descriptor of
// this process (/dev/stdout, /dev/fd/N, /proc/self/fd/N) ends the walk with
// `descriptor` set: what the caller opened is meant, not where its link
// points. 0 or an error number.
int resolve_target(const char* name, std::string& target, int& descriptor) {
    target = name;
    descriptor = -1;
    for (int hops = 0;; ++hops) {
        descriptor = named_descriptor(target);
        if (descriptor >= 0) return 0;
        struct stat st;
        if (lstat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        if (hops == 40) return ELOOP;
        std::string link;
        if (int err = read_link(target, st, link)) return err;
        if (link.empty()) return ENOENT;
        // Another process's descriptor links to "pipe:[1234]" or the like,
        // which is no path: only the system can open it by this name.
        if (link[0] != '/' && target.compare(0, 6, "/proc/") == 0) return 0;
        if (link[0] != '/') {
            if (std::optional<std::string> dir = directory_of(target.c_str()))
                link = (*dir == "/" ? "/" : *dir + "/") + link;
        }
        target = std::move(link);
    }
}

mode_t current_umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Writes the merged text to `fd`, which stays open, and forces it to the disk.
int write_synced(int fd, const MergedSource& merged) {
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return errno;
    int err = write_blocks_to(copy, merged);
    if (err == 0 && fsync(fd) != 0) err = errno;
    return err;
}

// The old way of such tools, for a file whose folder takes no new file:
// truncate the target and write it. It keeps its owner, mode and links.
int write_in_place(const std::string& target, const MergedSource& merged) {
    int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = write_synced(fd, merged);
    if (close(fd) != 0 && err == 0) err = errno;
    return err;
}

// The file that the merged text goes to before it takes the target's place.
// While it has a name, that name is registered, so that a program ended by
// a signal removes it; the destructor removes whatever was not put in place.
struct NewFile {
    int fd = -1;
    std::string name;       // empty while the file has none

    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() { discard(); }
    void discard() {
        if (fd >= 0) close(fd);
        fd = -1;
        if (!name.empty()) {
            unlink(name.c_str());
            forget_temp_file(name);
            name.clear();
        }
    }
    // The name now belongs to the target: nothing to remove any more.
    void placed() {
        forget_temp_file(name);
        name.clear();
    }
};

const char proc_fd_dir[] = "/proc/self/fd";

std::string proc_fd_path(int fd) { return std::string(proc_fd_dir) + "/" + std::to_string(fd); }

std::string random_suffix() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += letters[source() % (sizeof letters - 1)];
    return suffix;
}

// Makes the new file in `folder`: unnamed where the file system knows
// O_TMPFILE (and the unnamed file can be given a name later through
// /proc), else under a fresh registered name. 0 or an error number.
int make_new_file(const std::string& folder, const std::string& prefix, NewFile& file) {
    if (access(proc_fd_dir, X_OK) == 0) {
        file.fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (file.fd >= 0) return 0;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
    std::string pattern = prefix + "XXXXXX";
    file.fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (file.fd < 0) return errno;
    // Should the program be ended while it writes, the half-written file goes too.
    register_temp_file(pattern);
    file.name = pattern;
    return 0;
}

// Gives an unnamed file a fresh name beginning with `prefix`, registered
// before the name exists. 0 or an error number.
int name_new_file(NewFile& file, const std::string& prefix) {
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = prefix + random_suffix();
        register_temp_file(name);
        if (linkat(AT_FDCWD, proc_fd_path(file.fd).c_str(), AT_FDCWD, name.c_str(),
                   AT_SYMLINK_FOLLOW) == 0) {
            file.name = name;
            return 0;
        }
        int err = errno;
        forget_temp_file(name);
        if (err != EEXIST) return err;
    }
    return EEXIST;
}

// Gives the new file the owner and group of the file it replaces. False
// when the system refuses: only root may give a file away.
bool keep_owner(int fd, const struct stat& old) {
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
    return fchown(fd, old.st_uid, old.st_gid) == 0;
}

// The file a save writes: where symbolic links lead, or the descriptor of
// this process that its name stands for, and what is there now.
struct Target {
    std::string path;
    int descriptor = -1;
    bool exists = false;
    struct stat old {};
};

// 0 or an error number.
int examine_target(const char* name, Target& target) {
    if (int err = resolve_target(name, target.path, target.descriptor)) return err;
    if (target.descriptor >= 0) {
        if (fstat(target.descriptor, &target.old) != 0) return errno;
        target.exists = true;
        return 0;
    }
    target.exists = stat(target.path.c_str(), &target.old) == 0;
    if (!target.exists && errno != ENOENT) return errno;
    return 0;
}

// An ordinary file behind a descriptor that the caller handed over (a
// shell's "> file" or ">> file"): the text goes in at the descriptor's
// offset, as any program's output there would. 0 or an error number.
int write_to_descriptor(int descriptor, const MergedSource& merged) {
    int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0) return errno;
    if ((flags & O_ACCMODE) == O_RDONLY) return EBADF;
    int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return errno;
    return write_blocks_to(copy, merged);
}

// Gives the complete new file the target's name. 0 or an error number.
int put_in_place(NewFile& file, const Target& target, const std::string& prefix) {
    if (file.name.empty()) {
        // A new target gets the complete file's first name at once.
        if (!target.exists && linkat(AT_FDCWD, proc_fd_path(file.fd).c_str(), AT_FDCWD,
                                     target.path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (int err = name_new_file(file, prefix)) return err;
    }
    if (rename(file.name.c_str(), target.path.c_str()) != 0) return errno;
    file.placed();
    return 0;
}

// Writes the merged text to a new file in the target's folder, with the old
// file's owner and mode, and puts it in the target's place; writes in place
// where the folder or the owner forbid that. 0 or an error number.
int replace_target(const Target& target, const MergedSource& merged) {
    std::optional<std::string> dir = directory_of(target.path.c_str());
    const std::string folder = dir ? *dir : std::string(".");
    const std::string prefix = (folder == "/" ? std::string() : folder) + "/.parlox-";

    NewFile file;
    if (int err = make_new_file(folder, prefix, file)) {
        // A folder that takes no new file may still hold a file the user may write.
        if (target.exists && (err == EACCES || err == EPERM)) return write_in_place(target.path, merged);
        return err;
    }
    if (target.exists && !keep_owner(file.fd, target.old)) {
        // Replacing the file would take it from its owner: write it in place.
        file.discard();
        return write_in_place(target.path, merged);
    }
    // chown clears the set-id bits, so the mode is set after it.
    mode_t mode = target.exists ? (target.old.st_mode & 07777) : (0666 & ~current_umask());
    if (fchmod(file.fd, mode) != 0) return errno;
    if (int err = write_synced(file.fd, merged)) return err;
    return put_in_place(file, target, prefix);
}

} // namespace

int write_chunk(std::FILE* out, const Chunk& chunk) {
    errno = 0;
    int err = 0;
    for_each_raw_line(chunk, [&](std::string_view bytes) {
        if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) ||
            std::fputc('\n', out) == EOF) {
            err = error_number();
            return false;
        }
        return true;
    });
    return err;
}

std::string merged_text(const Block* first) {
    std::string text;
    for (const Block* b = first; b; b = b->next) {
        if (const Chunk* c = chosen_chunk(*b)) {
            for_each_raw_line(*c, [&](std::string_view bytes) {
                text.append(bytes);
                text.push_back('\n');
                return true;
            });
        }
    }
    return text;
}

int begin_save(const char* name, const Block* first, StreamSave& stream) {
    // Every Block is checked before anything touches the file system.
    for (const Block* b = first; b; b = b->next) chosen_chunk(*b);
    return begin_save(name, blocks_source(first), stream);
}

int begin_save(const char* name, const MergedSource& merged, StreamSave& stream) {
    if (!name || !*name) return ENOENT;
    Target target;
    if (int err = examine_target(name, target)) return err;
    if (target.exists && S_ISDIR(target.old.st_mode)) return EISDIR;
    if (target.descriptor >= 0) {
        if (S_ISREG(target.old.st_mode)) return write_to_descriptor(target.descriptor, merged);
        if (int err = open_stream_descriptor(target.descriptor, target.old.st_mode, stream)) return err;
        stream.text = merged.text();
        return 0;
    }
    if (target.exists) {
        if (!S_ISREG(target.old.st_mode)) {
            // A pipe or a device cannot be replaced by a file: it takes the text itself.
            if (int err = open_stream_path(target.path, target.old.st_mode, stream)) return err;
            stream.text = merged.text();
            return 0;
        }
        // Renaming could replace a file that may not be written.
        if (access(target.path.c_str(), W_OK) != 0) return errno;
    }
    return replace_target(target, merged);
}

int write_merged(const char* name, const Block* first, std::chrono::milliseconds patience) {
    StreamSave stream;
    if (int err = begin_save(name, first, stream)) return err;
    return stream.is_open() ? finish_stream(stream, patience) : 0;
}

int write_merged(const char* name, const MergedSource& merged, std::chrono::milliseconds patience) {
    StreamSave stream;
    if (int err = begin_save(name, merged, stream)) return err;
    return stream.is_open() ? finish_stream(stream, patience) : 0;
}
