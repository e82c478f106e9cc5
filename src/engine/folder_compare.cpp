// Comparing two folders in slices: a walk of both trees at once, then the
// contents of the files whose sizes agree, a block at a time.
#include "folder_compare.h"

#include "line_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int LEFT_SIDE = 0;
constexpr int RIGHT_SIDE = 1;
const char* const side_word[2] = {"left", "right"};

// What a name is on one side, links followed.
enum class Kind { absent, file, folder, special, loop, dangling, error };

struct SideStat {
    Kind kind = Kind::absent;
    struct stat st {};
    int error = 0;
};

// What tells that a file changed: its identity, size and times.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
};

FileStamp stamp_of(const struct stat& st) { return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

// True when the file is no longer what the stamp says, or no ordinary file.
bool changed(const FileStamp& before, const struct stat& after) {
    return !S_ISREG(after.st_mode) || before.dev != after.st_dev || before.ino != after.st_ino ||
           before.size != after.st_size || before.mtime.tv_sec != after.st_mtim.tv_sec ||
           before.mtime.tv_nsec != after.st_mtim.tv_nsec || before.ctime.tv_sec != after.st_ctim.tv_sec ||
           before.ctime.tv_nsec != after.st_ctim.tv_nsec;
}

struct FolderId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FolderId& other) const { return dev == other.dev && ino == other.ino; }
};

std::string join(const std::string& root, const std::string& relative) {
    if (relative.empty()) return root;
    if (!root.empty() && root.back() == '/') return root + relative;
    return root + "/" + relative;
}

// The names in a folder (without "." and ".."), sorted by their bytes, or
// the errno of the failure.
int read_names(const std::string& path, std::vector<std::string>& names) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return errno;
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.emplace_back(name);
        errno = 0;
    }
    const int error = errno;
    closedir(dir);
    if (error != 0) return error;
    std::sort(names.begin(), names.end());
    return 0;
}

// `ancestors`: the folders on the way down on this side, where a link back
// into one of them would lead round for ever.
SideStat stat_side(const std::string& path, const std::vector<FolderId>& ancestors) {
    SideStat side;
    if (stat(path.c_str(), &side.st) != 0) {
        side.error = errno;
        struct stat link;
        if (side.error == ENOENT) side.kind = lstat(path.c_str(), &link) == 0 ? Kind::dangling : Kind::absent;
        else if (side.error == ELOOP) side.kind = Kind::loop;
        else side.kind = Kind::error;
        return side;
    }
    if (S_ISREG(side.st.st_mode)) {
        side.kind = Kind::file;
    } else if (S_ISDIR(side.st.st_mode)) {
        const FolderId id{side.st.st_dev, side.st.st_ino};
        side.kind = std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end() ? Kind::loop : Kind::folder;
    } else {
        side.kind = Kind::special;
    }
    return side;
}

const char* special_word(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not an ordinary file";
}

// Why a side that is there cannot be compared, or empty. Sets `unreadable`
// for a failure to read.
std::string side_problem(const SideStat& side, int which, bool& unreadable) {
    const std::string prefix = std::string(side_word[which]) + ": ";
    switch (side.kind) {
    case Kind::special: return prefix + special_word(side.st.st_mode);
    case Kind::loop: return prefix + "symbolic link loop";
    case Kind::dangling: return prefix + "dangling symbolic link";
    case Kind::error: unreadable = true; return prefix + std::strerror(side.error);
    default: return {};
    }
}

}  // namespace

struct FolderComparison::Walk {
    // One folder being listed: the names of both sides merged.
    struct Frame {
        std::string relative;   // "" for the roots, else ending in '/'
        std::vector<std::string> names;
        size_t next = 0;
        bool present[2] = {false, false};
    };
    std::vector<Frame> frames;
    std::vector<FolderId> ancestors[2];
    bool started = false;
    bool done = false;
};

struct FolderComparison::Contents {
    // Pairs of the same size to read, with what the listing saw of them.
    struct Pending {
        size_t index;
        FileStamp stamp[2];
    };
    std::deque<Pending> queue;
    // The pair being compared.
    bool open = false;
    size_t index = 0;
    int fd[2] = {-1, -1};
    FileStamp before[2];
    off_t offset = 0;     // bytes of both compared so far
    int attempt = 0;
    std::vector<char> buffer[2];

    void close_files() {
        for (int& f : fd) {
            if (f >= 0) ::close(f);
            f = -1;
        }
        open = false;
    }
    ~Contents() { close_files(); }
};

FolderComparison::FolderComparison(std::string left, std::string right)
    : walk_(std::make_unique<Walk>()), contents_(std::make_unique<Contents>()) {
    root_[LEFT_SIDE] = std::move(left);
    root_[RIGHT_SIDE] = std::move(right);
}

FolderComparison::~FolderComparison() = default;

std::string FolderComparison::left_path(size_t index) const { return join(root_[LEFT_SIDE], entries_[index].path); }
std::string FolderComparison::right_path(size_t index) const { return join(root_[RIGHT_SIDE], entries_[index].path); }

void FolderComparison::settle(size_t index, EntryState state) {
    entries_[index].state = state;
    settled_.push_back(index);
}

std::vector<size_t> FolderComparison::settled_since(size_t& cursor) const {
    std::vector<size_t> settled(settled_.begin() + static_cast<std::ptrdiff_t>(std::min(cursor, settled_.size())),
                                settled_.end());
    cursor = settled_.size();
    return settled;
}

FolderProgress FolderComparison::progress() const {
    FolderProgress progress;
    progress.entries_known = entries_.size();
    progress.files_left = contents_->queue.size() + (contents_->open ? 1 : 0);
    progress.listing_done = walk_->done;
    return progress;
}

bool FolderComparison::advance(const WorkBudget& budget) {
    const auto start = std::chrono::steady_clock::now();
    const bool timed = budget.time.count() > 0;
    for (size_t step = 0; step < budget.steps; ++step) {
        if (!walk_->done) {
            if (!list_step()) walk_->done = true;
        } else if (!compare_step()) {
            return false;
        }
        if (timed && std::chrono::steady_clock::now() - start >= budget.time) break;
    }
    return !progress().done();
}

void FolderComparison::recompare(size_t index) {
    if (index >= entries_.size()) return;
    Contents& c = *contents_;
    if (c.open && c.index == index) c.close_files();
    entries_[index].state = EntryState::pending;
    entries_[index].reason.clear();
    entries_[index].unreadable = false;
    // Looked at again from scratch: it may have become a file on one side
    // only, or on both.
    const SideStat left = stat_side(left_path(index), {});
    const SideStat right = stat_side(right_path(index), {});
    bool unreadable = false;
    std::string problem = side_problem(left, LEFT_SIDE, unreadable);
    const std::string right_problem = side_problem(right, RIGHT_SIDE, unreadable);
    if (!right_problem.empty()) problem += (problem.empty() ? "" : "; ") + right_problem;
    FolderEntry& entry = entries_[index];
    if (!problem.empty() || (left.kind != Kind::file && left.kind != Kind::absent) ||
        (right.kind != Kind::file && right.kind != Kind::absent)) {
        entry.reason = problem.empty() ? "not a file on both sides" : problem;
        entry.unreadable = unreadable;
        settle(index, EntryState::not_comparable);
    } else if (left.kind == Kind::absent && right.kind == Kind::absent) {
        entry.reason = "gone from both sides";
        settle(index, EntryState::not_comparable);
    } else if (left.kind == Kind::absent) {
        settle(index, EntryState::only_right);
    } else if (right.kind == Kind::absent) {
        settle(index, EntryState::only_left);
    } else if (left.st.st_size != right.st.st_size) {
        settle(index, EntryState::different);
    } else {
        c.queue.push_front({index, {stamp_of(left.st), stamp_of(right.st)}});
    }
}

// One entry of the walk: the next name of the innermost folder, or leaving
// that folder. False once the whole walk is done.
bool FolderComparison::list_step() {
    Walk& w = *walk_;
    if (!w.started) {
        w.started = true;
        Walk::Frame root;
        std::string problem;
        bool unreadable = false;
        for (int side : {LEFT_SIDE, RIGHT_SIDE}) {
            const SideStat st = stat_side(root_[side], {});
            std::string why = side_problem(st, side, unreadable);
            if (why.empty() && st.kind != Kind::folder)
                why = std::string(side_word[side]) + ": " + (st.kind == Kind::file ? "not a folder" : std::strerror(ENOENT));
            if (why.empty()) {
                if (const int error = read_names(root_[side], root.names)) {
                    why = std::string(side_word[side]) + ": " + std::strerror(error);
                    unreadable = true;
                }
            }
            if (!why.empty()) {
                problem += (problem.empty() ? "" : "; ") + why;
                continue;
            }
            root.present[side] = true;
            w.ancestors[side].push_back({st.st.st_dev, st.st.st_ino});
        }
        if (!problem.empty()) {
            // A root that cannot be read is one entry, and nothing is listed.
            entries_.push_back(FolderEntry{".", EntryState::pending, true, problem, unreadable});
            settle(entries_.size() - 1, EntryState::not_comparable);
            return false;
        }
        std::sort(root.names.begin(), root.names.end());
        root.names.erase(std::unique(root.names.begin(), root.names.end()), root.names.end());
        w.frames.push_back(std::move(root));
        return true;
    }
    if (w.frames.empty()) return false;
    Walk::Frame& frame = w.frames.back();
    if (frame.next == frame.names.size()) {
        for (int side : {LEFT_SIDE, RIGHT_SIDE})
            if (frame.present[side]) w.ancestors[side].pop_back();
        w.frames.pop_back();
        return !w.frames.empty();
    }
    const std::string relative = frame.relative + frame.names[frame.next++];
    SideStat sides[2];
    for (int side : {LEFT_SIDE, RIGHT_SIDE})
        if (frame.present[side]) sides[side] = stat_side(join(root_[side], relative), w.ancestors[side]);

    entries_.push_back(FolderEntry{relative, EntryState::pending, false, {}, false});
    const size_t index = entries_.size() - 1;
    FolderEntry& entry = entries_.back();
    const Kind left = sides[LEFT_SIDE].kind;
    const Kind right = sides[RIGHT_SIDE].kind;
    entry.is_folder = left == Kind::folder || right == Kind::folder;

    bool unreadable = false;
    std::string problem = side_problem(sides[LEFT_SIDE], LEFT_SIDE, unreadable);
    const std::string right_problem = side_problem(sides[RIGHT_SIDE], RIGHT_SIDE, unreadable);
    if (!right_problem.empty()) problem += (problem.empty() ? "" : "; ") + right_problem;
    if (problem.empty() && left != Kind::absent && right != Kind::absent && left != right) {
        problem = left == Kind::folder ? "a folder on the left, a file on the right"
                                       : "a file on the left, a folder on the right";
    }
    // A file on one side only that cannot be read could never be shown.
    for (int side : {LEFT_SIDE, RIGHT_SIDE}) {
        if (problem.empty() && sides[side].kind == Kind::file && sides[1 - side].kind == Kind::absent &&
            access(join(root_[side], relative).c_str(), R_OK) != 0) {
            problem = std::string(side_word[side]) + ": " + std::strerror(errno);
            unreadable = true;
        }
    }
    if (!problem.empty()) {
        entry.reason = std::move(problem);
        entry.unreadable = unreadable;
        settle(index, EntryState::not_comparable);
        return true;
    }

    if (entry.is_folder) {
        // Both folders' names, merged; the folder is listed only once every
        // side that has it could be read.
        Walk::Frame inner;
        inner.relative = relative + "/";
        std::string why;
        for (int side : {LEFT_SIDE, RIGHT_SIDE}) {
            if (sides[side].kind != Kind::folder) continue;
            if (const int error = read_names(join(root_[side], relative), inner.names)) {
                why += (why.empty() ? "" : "; ") + std::string(side_word[side]) + ": " + std::strerror(error);
                continue;
            }
            inner.present[side] = true;
        }
        if (!why.empty()) {
            entry.reason = std::move(why);
            entry.unreadable = true;
            settle(index, EntryState::not_comparable);
            return true;
        }
        settle(index, left == Kind::absent   ? EntryState::only_right
                      : right == Kind::absent ? EntryState::only_left
                                              : EntryState::same);
        std::sort(inner.names.begin(), inner.names.end());
        inner.names.erase(std::unique(inner.names.begin(), inner.names.end()), inner.names.end());
        for (int side : {LEFT_SIDE, RIGHT_SIDE})
            if (inner.present[side]) w.ancestors[side].push_back({sides[side].st.st_dev, sides[side].st.st_ino});
        w.frames.push_back(std::move(inner));
        return true;
    }

    if (left == Kind::absent) settle(index, EntryState::only_right);
    else if (right == Kind::absent) settle(index, EntryState::only_left);
    else if (sides[LEFT_SIDE].st.st_size != sides[RIGHT_SIDE].st.st_size) settle(index, EntryState::different);
    else contents_->queue.push_back({index, {stamp_of(sides[LEFT_SIDE].st), stamp_of(sides[RIGHT_SIDE].st)}});
    return true;
}

namespace {

// A pair that changes while it is read is read once more; if it changes
// again it is marked.
constexpr int attempts = 2;

}  // namespace

// One block of the pair being compared, or the opening of the next pair.
// False when no pair is left.
bool FolderComparison::compare_step() {
    Contents& c = *contents_;
    if (!c.open) {
        if (c.queue.empty()) return false;
        c.index = c.queue.front().index;
        c.before[0] = c.queue.front().stamp[0];
        c.before[1] = c.queue.front().stamp[1];
        c.queue.pop_front();
        c.attempt = 0;
        c.open = true;
        c.fd[0] = c.fd[1] = -1;
    }
    FolderEntry& entry = entries_[c.index];
    const auto fail = [&](int side, int error, const std::string& what) {
        c.close_files();
        entry.reason = std::string(side_word[side]) + ": " + what;
        entry.unreadable = error != 0;
        settle(c.index, EntryState::not_comparable);
        return true;
    };
    if (c.fd[0] < 0) {
        for (int side : {LEFT_SIDE, RIGHT_SIDE}) {
            const std::string path = join(root_[side], entry.path);
            // Never waits on a FIFO swapped in since the listing.
            c.fd[side] = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (c.fd[side] < 0) return fail(side, errno, std::strerror(errno));
            // The first reading trusts the listing's status, which the
            // status after the reading is held against; a second reading
            // takes the files as they are now.
            if (c.attempt == 0) continue;
            struct stat now;
            if (fstat(c.fd[side], &now) != 0) return fail(side, errno, std::strerror(errno));
            if (!S_ISREG(now.st_mode)) return fail(side, 0, special_word(now.st_mode));
            c.before[side] = stamp_of(now);
        }
        c.offset = 0;
        if (c.before[0].size != c.before[1].size) {
            c.close_files();
            settle(c.index, EntryState::different);
        }
        return true;
    }
    for (std::vector<char>& b : c.buffer)
        if (b.size() != file_buffer) b.resize(file_buffer);
    // No more than the size the files had when opened: a file that grew
    // since shows in its status below, and the read of the end is saved.
    const size_t want = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(file_buffer), c.before[0].size - c.offset));
    size_t got[2];
    for (int side : {LEFT_SIDE, RIGHT_SIDE}) {
        int error = 0;
        got[side] = read_fully(c.fd[side], c.buffer[side].data(), want, error);
        if (error != 0) return fail(side, error, std::strerror(error));
    }
    c.offset += static_cast<off_t>(got[0]);
    const bool moved_early = got[0] != want || got[1] != want;
    if (!moved_early && std::memcmp(c.buffer[0].data(), c.buffer[1].data(), want) != 0) {
        c.close_files();
        settle(c.index, EntryState::different);
        return true;
    }
    if (!moved_early && c.offset < c.before[0].size) return true;
    // Both read to the size they had: the same, unless either changed meanwhile.
    bool moved = moved_early;
    for (int side : {LEFT_SIDE, RIGHT_SIDE}) {
        struct stat after;
        if (fstat(c.fd[side], &after) != 0 || changed(c.before[side], after)) moved = true;
    }
    if (!moved) {
        c.close_files();
        settle(c.index, EntryState::same);
        return true;
    }
    const int attempt = c.attempt + 1;
    c.close_files();
    if (attempt >= attempts) {
        entry.reason = "changed while being compared";
        settle(c.index, EntryState::not_comparable);
        return true;
    }
    // Compared again from the start, before anything else.
    c.open = true;
    c.attempt = attempt;
    return true;
}

const char* entry_state_name(EntryState state) {
    switch (state) {
    case EntryState::pending: return "comparing";
    case EntryState::only_left: return "only left";
    case EntryState::only_right: return "only right";
    case EntryState::different: return "different";
    case EntryState::same: return "same";
    case EntryState::not_comparable: return "not comparable";
    }
    return "";
}

std::string printable_path(const std::string& path) {
    std::string shown;
    shown.reserve(path.size());
    for (const char c : path) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            shown += '^';
            shown += static_cast<char>(byte == 127 ? '?' : byte + '@');
        } else if (byte >= 128) {
            const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                                  static_cast<char>('0' + (byte & 7)), 0};
            shown += octal;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string file_in_folder(const std::string& folder, const std::string& file) {
    std::string name = file;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return join(folder, name);
}
