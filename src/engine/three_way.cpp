// Building the three-way comparison from two two-way ones, and its merge.
//
// Both two-way comparisons share the base as their left file, so their
// changes are hunks in base line numbers. Walking both hunk lists in base
// order, hunks of the two sides that share a base line, or that insert at
// the same place, form one changed group; every other hunk is a group of
// its own side. The base lines between groups are unchanged in all three
// files, byte for byte: the two-way comparisons are built with exact_lines,
// so a SAME Block pairs only identical lines, and a last line that differs
// from its partner only by its line feed (which diff may overlook under -b,
// -w or -Z) is made a change here. The cost is linear: every Block and
// every line is visited once.
#include "three_way.h"

#include "fatal.h"
#include "line_input.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A change of one side, in 0-based line numbers: base lines
// [base_first, base_first + base_n) became the side's lines
// [other_first, other_first + other_n).
struct Hunk {
    int32_t base_first, base_n, other_first, other_n;
    int32_t base_end() const { return base_first + base_n; }
};

void add_hunk(std::vector<Hunk>& hunks, int32_t base_first, int32_t base_n, int32_t other_first, int32_t other_n) {
    if (!hunks.empty()) {
        Hunk& last = hunks.back();
        if (last.base_end() == base_first && last.other_first + last.other_n == other_first) {
            last.base_n += base_n;
            last.other_n += other_n;
            return;
        }
    }
    hunks.push_back({base_first, base_n, other_first, other_n});
}

// Whether a Block pairs identical lines: both sides SAME, the right holding
// no text of its own.
bool is_twin_block(const Block& b) {
    return b.left.kind == SAME && b.right.kind == SAME && !b.right.has_text() && b.left.nlines == b.right.nlines;
}

// The changes of a two-way comparison whose left file is the base;
// neighbouring Blocks that differ make one hunk. `newline`: whether the
// base and the other file end with a line feed. Under options that
// overlook white space at the ends of lines diff may pair last lines that
// differ only in that; such a pair is a change too.
std::vector<Hunk> hunks_of(const DiffInfo& pair, std::array<bool, 2> newline) {
    std::vector<Hunk> hunks;
    int32_t base = 0, other = 0;
    for (const Block* b = pair.first; b; b = b->next) {
        const int32_t n = b->left.nlines;
        if (!is_twin_block(*b)) {
            add_hunk(hunks, base, n, other, b->right.nlines);
        } else if (n > 0 && newline[0] != newline[1] && base + n == pair.llines && other + n == pair.rlines) {
            add_hunk(hunks, base + n - 1, 1, other + n - 1, 1);
        }
        base += n;
        other += b->right.nlines;
    }
    return hunks;
}

// Hands out the lines of one side of a two-way comparison in file order,
// with their display forms and raw bytes.
class LineCursor {
public:
    LineCursor(const DiffInfo& pair, Side side) : block_(pair.first), side_(side) {}

    // Appends the next `n` lines to `into`.
    void take(Chunk& into, int32_t n) {
        while (n > 0) {
            while (block_ && index_ >= chunk_of(*block_, side_).nlines) {
                block_ = block_->next;
                index_ = 0;
            }
            PARLOX_ASSERT(block_ != nullptr);
            const Chunk& c = shown_chunk(*block_, side_);
            const int32_t count = std::min(n, chunk_of(*block_, side_).nlines - index_);
            const size_t from = static_cast<size_t>(index_), to = from + static_cast<size_t>(count);
            into.dtext.insert(into.dtext.end(), c.dtext.begin() + static_cast<std::ptrdiff_t>(from),
                              c.dtext.begin() + static_cast<std::ptrdiff_t>(to));
            into.tlen.insert(into.tlen.end(), c.tlen.begin() + static_cast<std::ptrdiff_t>(from),
                             c.tlen.begin() + static_cast<std::ptrdiff_t>(to));
            auto raw = std::lower_bound(c.raw.begin(), c.raw.end(), index_,
                                        [](const RawLine& r, int32_t line) { return r.line < line; });
            for (; raw != c.raw.end() && raw->line < index_ + count; ++raw)
                into.raw.push_back({into.nlines + raw->line - index_, raw->bytes});
            into.nlines += count;
            index_ += count;
            n -= count;
        }
    }

private:
    const Block* block_;
    Side side_;
    int32_t index_ = 0;
};

// Whether a file's last byte is a line feed (true for an empty file). The
// reason, "<name>: <why>", when it cannot be read.
std::optional<std::string> ends_with_newline(const char* name, bool& newline) {
    FileHandle file;
    if (std::optional<std::string> problem = open_input(name, file)) return problem;
    struct stat st;
    if (fstat(file.fd, &st) != 0) return std::string(name) + ": " + std::strerror(errno);
    newline = true;
    if (st.st_size == 0) return std::nullopt;
    char last = '\n';
    if (pread(file.fd, &last, 1, st.st_size - 1) != 1) return std::string(name) + ": " + std::strerror(errno ? errno : EIO);
    newline = last == '\n';
    return std::nullopt;
}

std::unique_ptr<DiffInfo> failed_three_way(std::vector<std::string> errors) {
    auto info = std::make_unique<DiffInfo>();
    info->three_way = true;
    info->status = 2;
    info->errors = std::move(errors);
    return info;
}

// Whether line `index` (within its file) of file `f` ends without a line feed.
bool lacks_newline(const DiffInfo& info, MergeFile f, int32_t index) {
    return !info.final_newline[static_cast<size_t>(f)] && index == merge_file_lines(info, f) - 1;
}

// Whether two chunks hold the same lines, byte for byte.
bool same_lines(const DiffInfo& info, const Chunk& a, MergeFile fa, const Chunk& b, MergeFile fb) {
    if (a.nlines != b.nlines) return false;
    for (int32_t i = 0; i < a.nlines; ++i) {
        if (chunk_raw_line(a, i) != chunk_raw_line(b, i) ||
            lacks_newline(info, fa, a.firstline + i) != lacks_newline(info, fb, b.firstline + i))
            return false;
    }
    return true;
}

// Appends stretches to `info` while walking the three files' lines.
class StretchWriter {
public:
    StretchWriter(DiffInfo& info, const DiffInfo& with_local, const DiffInfo& with_remote)
        : info_(info), cursors_{LineCursor(with_local, RIGHT), LineCursor(with_local, LEFT),
                                LineCursor(with_remote, RIGHT)} {}

    int32_t base_line() const { return next_[BASE_FILE]; }
    int32_t next_line(MergeFile f) const { return next_[f]; }

    void unchanged(int32_t base_n) {
        if (base_n <= 0) return;
        Block& s = add(StretchKind::same, {base_n, base_n, base_n});
        for (MergeFile f : files) chunk(s, f).kind = SAME;
    }

    // A changed group; `local_changed` / `remote_changed`: whether that
    // side has a hunk in it.
    void changed(const std::array<int32_t, NUM_MERGE_FILES>& counts, bool local_changed, bool remote_changed) {
        StretchKind kind = local_changed ? StretchKind::local_only : StretchKind::remote_only;
        Block& s = add(kind, counts);
        if (local_changed && remote_changed) {
            kind = same_lines(info_, s.left, LOCAL_FILE, s.right, REMOTE_FILE) ? StretchKind::both_same
                                                                              : StretchKind::conflict;
            s.stretch = kind;
            s.selected = automatic_choice(kind);
        }
        s.base.kind = s.base.nlines ? DIFF : BLANK;
        s.left.kind = s.left.nlines == 0 ? BLANK : local_changed ? DIFF : SAME;
        s.right.kind = s.right.nlines == 0 ? BLANK : remote_changed ? DIFF : SAME;
    }

private:
    static constexpr MergeFile files[] = {LOCAL_FILE, BASE_FILE, REMOTE_FILE};
    static Chunk& chunk(Block& b, MergeFile f) { return chunk_of(b, side_of_file(f)); }

    Block& add(StretchKind kind, const std::array<int32_t, NUM_MERGE_FILES>& counts) {
        Block& s = info_.blocks.emplace_back();
        s.stretch = kind;
        s.selected = automatic_choice(kind);
        s.firstrow = info_.nrows;
        s.nrows = std::max({counts[0], counts[1], counts[2]});
        for (MergeFile f : files) {
            Chunk& c = chunk(s, f);
            c.firstline = next_[f];
            c.dtext.reserve(static_cast<size_t>(counts[f]));
            c.tlen.reserve(static_cast<size_t>(counts[f]));
            cursors_[f].take(c, counts[f]);
            next_[f] += counts[f];
        }
        s.prev = info_.last;
        if (info_.last) info_.last->next = &s;
        else info_.first = &s;
        info_.last = &s;
        info_.nrows += s.nrows;
        return s;
    }

    DiffInfo& info_;
    std::array<LineCursor, NUM_MERGE_FILES> cursors_;
    std::array<int32_t, NUM_MERGE_FILES> next_{};
};

// Aligns the hunks of both sides through the base lines into stretches.
void align_hunks(StretchWriter& out, const std::vector<Hunk>& local, const std::vector<Hunk>& remote,
                 int32_t base_lines) {
    size_t i = 0, j = 0;
    // Of two hunks at the same base line, an insertion comes first: it goes
    // before that line, whatever the other side does to the line.
    auto before = [](const Hunk& a, const Hunk& b) {
        return a.base_first < b.base_first || (a.base_first == b.base_first && a.base_n <= b.base_n);
    };
    while (i < local.size() || j < remote.size()) {
        const bool local_first = j >= remote.size() || (i < local.size() && before(local[i], remote[j]));
        const int32_t lo = local_first ? local[i].base_first : remote[j].base_first;
        out.unchanged(lo - out.base_line());
        int32_t hi = lo;
        int32_t local_extra = 0, remote_extra = 0;
        bool local_changed = false, remote_changed = false;
        auto take = [&](const Hunk& h, int32_t& extra, bool& changed) {
            hi = std::max(hi, h.base_end());
            extra += h.other_n - h.base_n;
            changed = true;
        };
        if (local_first) take(local[i++], local_extra, local_changed);
        else take(remote[j++], remote_extra, remote_changed);
        // A hunk joins the group when it changes a base line of the group,
        // or inserts within it; two insertions join when they are at the
        // same place. An insertion at either edge of a change is no
        // conflict: its place is plain.
        auto joins = [&](const Hunk& h) {
            if (lo == hi) return h.base_n == 0 && h.base_first == lo;
            return h.base_first < hi && (h.base_n > 0 || h.base_first > lo);
        };
        for (bool grew = true; grew;) {
            grew = false;
            if (i < local.size() && joins(local[i])) {
                take(local[i++], local_extra, local_changed);
                grew = true;
            }
            if (j < remote.size() && joins(remote[j])) {
                take(remote[j++], remote_extra, remote_changed);
                grew = true;
            }
        }
        const int32_t base_n = hi - lo;
        out.changed({base_n + local_extra, base_n, base_n + remote_extra}, local_changed, remote_changed);
    }
    out.unchanged(base_lines - out.base_line());
}

} // namespace

Side automatic_choice(StretchKind kind) {
    switch (kind) {
    case StretchKind::same: return BASE;
    case StretchKind::local_only: return LEFT;
    case StretchKind::remote_only: return RIGHT;
    case StretchKind::both_same: return LEFT;
    case StretchKind::conflict: return NEITHER;
    }
    return NEITHER;
}

std::unique_ptr<DiffInfo> build_three_way(const char* command, const char* args, const char* local,
                                          const char* base, const char* remote,
                                          const RefreshFn& refresh, const RefreshFn& waiting,
                                          const BuildOptions& options) {
    auto info = std::make_unique<DiffInfo>();
    info->three_way = true;
    const std::array<const char*, NUM_MERGE_FILES> names{local ? local : "", base ? base : "", remote ? remote : ""};
    for (size_t f = 0; f < NUM_MERGE_FILES; ++f) {
        bool newline = true;
        if (std::optional<std::string> problem = ends_with_newline(names[f], newline)) return failed_three_way({*problem});
        info->final_newline[f] = newline;
    }

    // Lines that diff calls equal but that differ still count as changed,
    // so that each file keeps its own bytes.
    BuildOptions exact = options;
    exact.exact_lines = true;
    // The two comparisons are built at once, the remote one in a thread of
    // its own that calls back nothing (the callbacks belong to the caller's
    // thread), so that the two diffs share the machine's processors.
    BuildOptions quiet = exact;
    quiet.wake_fd = -1;
    std::unique_ptr<DiffInfo> with_remote;
    std::exception_ptr remote_failure;
    std::atomic<bool> remote_done{false};
    std::thread remote_build([&] {
        try {
            with_remote = build_diff_info(command, args, names[BASE_FILE], names[REMOTE_FILE], {}, {}, quiet);
        } catch (...) {
            remote_failure = std::current_exception();
        }
        remote_done = true;
    });
    std::unique_ptr<DiffInfo> with_local;
    try {
        with_local = build_diff_info(command, args, names[BASE_FILE], names[LOCAL_FILE], refresh, waiting, exact);
    } catch (...) {
        remote_build.join();
        throw;
    }
    // The caller's waiting callback goes on while the remote build ends.
    auto last_call = std::chrono::steady_clock::now();
    while (!remote_done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (waiting && std::chrono::steady_clock::now() - last_call >= std::chrono::milliseconds(100)) {
            waiting();
            last_call = std::chrono::steady_clock::now();
        }
    }
    remote_build.join();
    if (remote_failure) std::rethrow_exception(remote_failure);
    if (with_local->status == 2) return failed_three_way(std::move(with_local->errors));
    if (with_remote->status == 2) return failed_three_way(std::move(with_remote->errors));
    if (with_remote->llines != with_local->llines)
        return failed_three_way({std::string(names[BASE_FILE]) + ": the file changed while it was compared"});
    if (static_cast<long long>(with_local->llines) + with_local->rlines + with_remote->rlines > INT32_MAX)
        return failed_three_way({"the files have too many lines to be compared"});

    info->llines = with_local->rlines;
    info->blines = with_local->llines;
    info->rlines = with_remote->rlines;
    StretchWriter writer(*info, *with_local, *with_remote);
    const bool base_newline = info->final_newline[BASE_FILE];
    align_hunks(writer, hunks_of(*with_local, {base_newline, info->final_newline[LOCAL_FILE]}),
                hunks_of(*with_remote, {base_newline, info->final_newline[REMOTE_FILE]}), with_local->llines);
    PARLOX_ASSERT(writer.next_line(LOCAL_FILE) == info->llines && writer.next_line(REMOTE_FILE) == info->rlines);

    const DiffInfo& wider = with_remote->maxcols > with_local->maxcols ? *with_remote : *with_local;
    info->maxcols = wider.maxcols;
    info->longline = wider.longline;
    // Diff's own status may say "same" for lines that differ only where its
    // options look away; the stretches tell.
    info->status = std::all_of(info->blocks.begin(), info->blocks.end(),
                               [](const Block& s) { return s.stretch == StretchKind::same; }) ? 0 : 1;
    // The chunks point into both comparisons' texts, which the result keeps.
    info->more_text.push_back(std::move(with_local->text));
    info->more_text.push_back(std::move(with_remote->text));
    return info;
}

int32_t unchosen_stretches(const DiffInfo& info) {
    return static_cast<int32_t>(std::count_if(info.blocks.begin(), info.blocks.end(), [](const Block& s) {
        return is_difference(s) && s.selected == NEITHER;
    }));
}

bool all_chosen(const DiffInfo& info) {
    return std::none_of(info.blocks.begin(), info.blocks.end(),
                        [](const Block& s) { return s.selected == NEITHER; });
}

void choose_everywhere(DiffInfo& info, MergeFile file) {
    for (Block& s : info.blocks) s.selected = side_of_file(file);
}

namespace {

// Calls `put` with each piece of the merged text, in order, until it
// returns false. False then.
template <class Put>
bool emit_merge(const DiffInfo& info, Put put) {
    bool pending_newline = false;   // a line was written; its line feed is not yet
    bool last_lacks = false;
    auto emit_chunk = [&](const Block& s, MergeFile f) {
        const Chunk& c = file_chunk(s, f);
        int32_t line = c.firstline;
        bool ok = true;
        for_each_raw_line(c, [&](std::string_view bytes) {
            ok = (!pending_newline || put(std::string_view("\n", 1))) && (bytes.empty() || put(bytes));
            pending_newline = true;
            last_lacks = lacks_newline(info, f, line++);
            return ok;
        });
        return ok;
    };
    for (const Block* s = info.first; s; s = s->next) {
        bool ok = true;
        switch (s->selected) {
        case NEITHER: break;
        case LEFT: ok = emit_chunk(*s, LOCAL_FILE); break;
        case BASE: ok = emit_chunk(*s, BASE_FILE); break;
        case RIGHT: ok = emit_chunk(*s, REMOTE_FILE); break;
        case LEFT_THEN_RIGHT: ok = emit_chunk(*s, LOCAL_FILE) && emit_chunk(*s, REMOTE_FILE); break;
        case RIGHT_THEN_LEFT: ok = emit_chunk(*s, REMOTE_FILE) && emit_chunk(*s, LOCAL_FILE); break;
        }
        if (!ok) return false;
    }
    if (pending_newline && !last_lacks) return put(std::string_view("\n", 1));
    return true;
}

int write_three_way(std::FILE* out, const DiffInfo& info) {
    errno = 0;
    if (emit_merge(info, [&](std::string_view bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size(); }))
        return 0;
    return errno != 0 ? errno : EIO;
}

} // namespace

std::string three_way_merged_text(const DiffInfo& info) {
    std::string text;
    emit_merge(info, [&](std::string_view bytes) {
        text.append(bytes);
        return true;
    });
    return text;
}

MergedSource three_way_source(const DiffInfo& info) {
    return MergedSource{[&info](std::FILE* out) { return write_three_way(out, info); },
                        [&info] { return three_way_merged_text(info); }};
}
