// Comparing two folders: every path under either of them, in one sorted
// list, each with what it is on the two sides. The work is done in slices
// (advance), so a caller with a window to keep answering does a little at a
// time; nothing is ever written.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class EntryState {
    pending,        // a file on both sides of the same size, not compared yet
    only_left,
    only_right,
    different,
    same,
    not_comparable  // a special file, a link loop, a dangling link, unreadable ...
};

struct FolderEntry {
    // Relative to both roots, folders separated by '/', the names' bytes as
    // the file system holds them (not necessarily UTF-8).
    std::string path;
    EntryState state = EntryState::pending;
    bool is_folder = false;     // a folder on at least one side
    // Why the entry is not comparable, naming the side ("left: ...").
    std::string reason;
    // True when the reason is a read or permission failure, which the
    // caller reports once for all entries.
    bool unreadable = false;
};

// How far the work is.
struct FolderProgress {
    size_t entries_known = 0;   // entries listed so far
    size_t files_left = 0;      // files of both sides still to compare
    bool listing_done = false;  // every folder has been read
    bool done() const { return listing_done && files_left == 0; }
};

// How much one slice may do: at most `steps` steps (one entry listed, one
// folder read, or one block of both files compared) and, when
// `time` is positive, stop after that much time.
struct WorkBudget {
    size_t steps = SIZE_MAX;
    std::chrono::steady_clock::duration time{0};
};

class FolderComparison {
public:
    // Compares the folders `left` and `right` (paths as given to the
    // system). Nothing is read before the first advance.
    FolderComparison(std::string left, std::string right);
    ~FolderComparison();
    FolderComparison(const FolderComparison&) = delete;
    FolderComparison& operator=(const FolderComparison&) = delete;

    // Does one slice of the work: first the listing, in order, then the
    // contents of same-sized files, in order. True while work is left.
    bool advance(const WorkBudget& budget);
    FolderProgress progress() const;

    // The entries in tree order: each folder's names sorted by their bytes,
    // a folder's contents just after it. Entries are only appended.
    const std::vector<FolderEntry>& entries() const { return entries_; }
    // Indexes of the entries whose state was settled (or settled again)
    // since `cursor`, which moves past them.
    std::vector<size_t> settled_since(size_t& cursor) const;

    // The entry's path on a side, as the system takes it.
    std::string left_path(size_t index) const;
    std::string right_path(size_t index) const;
    const std::string& left_root() const { return root_[0]; }
    const std::string& right_root() const { return root_[1]; }

    // Looks at the entry again (its files were written, say): it goes back
    // to pending and is settled by the coming slices.
    void recompare(size_t index);

private:
    struct Walk;        // the listing's folders on the way down
    struct Contents;    // the pairs left to read, and the one being read
    std::string root_[2];
    std::vector<FolderEntry> entries_;
    std::vector<size_t> settled_;
    std::unique_ptr<Walk> walk_;
    std::unique_ptr<Contents> contents_;

    void settle(size_t index, EntryState state);
    bool list_step();
    bool compare_step();
};

// The state's word as lists and messages show it.
const char* entry_state_name(EntryState state);

// A path as one line of a list: control characters as ^X (a line feed ^J,
// DEL ^?), bytes of 128 and above as octal escapes (\351), the rest as it is.
std::string printable_path(const std::string& path);

// The file that a file argument stands for when the other argument is the
// folder `folder`: the file of the same name (its last component) in that
// folder, as diff takes it.
std::string file_in_folder(const std::string& folder, const std::string& file);
