// Building a comparison from diff's normal output while reading both files.
//
// Memory: the left file is read whole into one block of the comparison's
// arena, and every left line whose display form equals its raw bytes is used
// in place (its newline overwritten by the terminating NUL). Only lines that
// need expanding, and the right file's lines of changes, get copies. The
// right file is streamed; its copies of equal stretches are skipped.
//
// Time: diff reads both files and computes the whole edit script before it
// prints anything, so the left file is read and both files' lines counted
// while diff still runs; the counts let every change command be checked
// before it is trusted.
#include "rundiff.h"

#include "misc.h"
#include "spawn.h"
#include "utf8.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------------------
// Text storage

namespace {

// Asks for huge pages under a large block (a whole left file): in some
// virtual machines every first touch of a small page costs more than reading
// the bytes into it. Only advice; nothing depends on it being taken.
void advise_huge_pages(char* block, size_t len) {
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    if (len < 2 * huge) return;
    uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + huge - 1) & ~(huge - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + len) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

char* TextArena::allocate(size_t len) {
    size_t need = len + 1;
    char* p;
    if (need > page_size / 4) {
        // A large text gets a block of its own, so the current page's room
        // is not wasted.
        pages_.emplace_back(new char[need]);
        held_ += need;
        p = pages_.back().get();
        advise_huge_pages(p, need);
    } else {
        if (need > room_) {
            pages_.emplace_back(new char[page_size]);
            held_ += page_size;
            cursor_ = pages_.back().get();
            room_ = page_size;
        }
        p = cursor_;
        cursor_ += need;
        room_ -= need;
    }
    p[len] = '\0';
    return p;
}

const char* TextArena::store(const char* bytes, size_t len) {
    char* p = allocate(len);
    if (len > 0) std::memcpy(p, bytes, len);
    return p;
}

std::string_view chunk_raw_line(const Chunk& c, int32_t i) {
    PARLOX_ASSERT(i >= 0 && static_cast<size_t>(i) < c.dtext.size());
    auto it = std::lower_bound(c.raw.begin(), c.raw.end(), i,
                               [](const RawLine& r, int32_t line) { return r.line < line; });
    if (it != c.raw.end() && it->line == i) return it->bytes;
    return std::string_view(c.dtext[static_cast<size_t>(i)], static_cast<size_t>(c.tlen[static_cast<size_t>(i)]));
}

// ---------------------------------------------------------------------------
// Scanning bytes
//
// These run over every byte of both files, and a call of memchr per short
// line costs more than the scan itself, so they are written out, sixteen bytes
// at a time where SSE2 is available.

namespace {

// A byte that keeps a line from being its own display form: a control
// character (0 to 31, 127) or a byte of 128 and above. The newline is one.
inline bool is_special(unsigned char c) { return c < 0x20 || c >= 0x7f; }

// The first newline in [p, end), or end.
inline const char* find_newline(const char* p, const char* end) {
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, newline))) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end && *p != '\n') ++p;
    return p;
}

// The first special byte in [p, end), or end.
inline const char* find_special(const char* p, const char* end) {
#ifdef __SSE2__
    // Signed compare: bytes of 128 and above count as negative, so one
    // "less than 0x20" catches them together with the control characters.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7f);
    for (; end - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del));
        if (int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end && !is_special(static_cast<unsigned char>(*p))) ++p;
    return p;
}

long long count_newlines(const char* p, const char* end) {
    long long count = 0;
#ifdef __SSE2__
    // Per-byte counters (a match is -1, so subtracting counts up), summed
    // before any of them can pass 255.
    const __m128i newline = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        __m128i counters = _mm_setzero_si128();
        for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(v, newline));
        }
        __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; p < end; ++p) count += *p == '\n';
    return count;
}

// True when the display form of the bytes is the bytes themselves.
inline bool is_plain(const char* text, size_t len) { return find_special(text, text + len) == text + len; }

} // namespace

// ---------------------------------------------------------------------------
// Classifying diff output

namespace {

bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the text the way sscanf's "%d" and literal characters do.
struct Scanner {
    const char* p;
    const char* end;

    bool number(int& out) {
        while (p < end && is_c_space(*p)) ++p;
        const char* q = p;
        bool negative = false;
        if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
        if (q == end || !is_digit(*q)) return false;
        long long value = 0;
        for (; q < end && is_digit(*q); ++q) {
            // Saturates: no file has that many lines, so the command is
            // rejected later as running past the end.
            if (value <= INT_MAX) value = value * 10 + (*q - '0');
        }
        if (negative) value = -value;
        out = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
        p = q;
        return true;
    }

    bool literal(char c) {
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
};

struct CommandPattern {
    const char* form;       // '#' stands for a number, other characters for themselves
    DiffLineKind kind;
    int take[4];            // which number fills left first, left last, right first, right last
};

const CommandPattern command_patterns[] = {
    {"#,#c#,#", CHANGE, {0, 1, 2, 3}},
    {"#,#c#", CHANGE, {0, 1, 2, 2}},
    {"#c#,#", CHANGE, {0, 0, 1, 2}},
    {"#c#", CHANGE, {0, 0, 1, 1}},
    {"#,#d#", DELETE, {0, 1, 2, 2}},
    {"#d#", DELETE, {0, 0, 1, 1}},
    {"#a#,#", ADD, {0, 0, 1, 2}},
    {"#a#", ADD, {0, 0, 1, 1}},
};

bool match_pattern(const CommandPattern& pattern, const char* begin, const char* end, int numbers[4]) {
    Scanner scan{begin, end};
    int count = 0;
    for (const char* f = pattern.form; *f; ++f) {
        if (*f == '#') {
            if (!scan.number(numbers[count])) return false;
            ++count;
        } else if (!scan.literal(*f)) {
            return false;
        }
    }
    return true;
}

} // namespace

DiffLineKind parse_diff_line(std::string_view line, int& left_first, int& left_last,
                             int& right_first, int& right_last) {
    // The line is read as a C string would be: it ends at a NUL byte.
    const char* begin = line.data();
    const char* end = begin + line.size();
    if (const void* nul = std::memchr(begin, '\0', line.size())) end = static_cast<const char*>(nul);
    if (begin == end) return OTHER;
    if (*begin == '<' || *begin == '>' || *begin == '-') return IGNORED;
    for (const CommandPattern& pattern : command_patterns) {
        int numbers[4] = {0, 0, 0, 0};
        if (match_pattern(pattern, begin, end, numbers)) {
            left_first = numbers[pattern.take[0]];
            left_last = numbers[pattern.take[1]];
            right_first = numbers[pattern.take[2]];
            right_last = numbers[pattern.take[3]];
            return pattern.kind;
        }
    }
    return OTHER;
}

// ---------------------------------------------------------------------------
// Display form

namespace {

size_t display_length(const char* text, size_t len) {
    size_t col = 0;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t') col = (col / 8 + 1) * 8;
        else if (c >= 128) col += 4;
        else if (c < 32 || c == 127) col += 2;
        else col += 1;
    }
    return col;
}

// Writes at most `limit` characters of the display form of `text` to `out`.
void fill_display(const char* text, size_t len, char* out, size_t limit) {
    size_t col = 0;
    auto put = [&](char ch) {
        if (col < limit) out[col] = ch;
        ++col;
    };
    for (size_t i = 0; i < len && col < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            do put(' '); while (col % 8 != 0);
        } else if (c >= 128) {
            put('\\');
            put(static_cast<char>('0' + (c >> 6)));
            put(static_cast<char>('0' + ((c >> 3) & 7)));
            put(static_cast<char>('0' + (c & 7)));
        } else if (c < 32 || c == 127) {
            put('^');
            put(static_cast<char>((c + 64) % 128));
        } else {
            put(static_cast<char>(c));
        }
    }
}

} // namespace

std::string expand_line(std::string_view raw, bool* differs) {
    bool plain = is_plain(raw.data(), raw.size());
    if (differs) *differs = !plain;
    if (plain) return std::string(raw);
    std::string display(display_length(raw.data(), raw.size()), '\0');
    fill_display(raw.data(), raw.size(), display.data(), display.size());
    return display;
}

// ---------------------------------------------------------------------------
// Reading files and diff's output

namespace {

// Buffer sizes: a pipe delivers at most 64 KiB at a time; a file is read in
// blocks large enough to make the calls few.
constexpr size_t pipe_buffer = 64 * 1024;
constexpr size_t file_buffer = 128 * 1024;

struct FileHandle {
    int fd = -1;
    FileHandle() = default;
    explicit FileHandle(int f) : fd(f) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd >= 0) close(fd);
    }
};

// read(2) until `len` bytes, end of file or an error; a read error ends the
// file like its end does.
size_t read_fully(int fd, char* buffer, size_t len) {
    size_t got = 0;
    while (got < len) {
        ssize_t n = read(fd, buffer + got, len - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

// The left file, whole, in the comparison's arena. Its lines are handed out
// as writable memory so their newlines can become the terminating NULs.
struct WholeFile {
    char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    long long lines = 0;

    // False after the last line. `plain`: the line holds no special byte.
    bool next(char*& line, size_t& len, bool& plain) {
        if (pos >= size) return false;
        line = data + pos;
        char* end = data + size;
        const char* stop = find_special(line, end);
        plain = stop == end || *stop == '\n';
        if (!plain) stop = find_newline(stop, end);
        len = static_cast<size_t>(stop - line);
        pos += stop == end ? len : len + 1;
        return true;
    }

    bool next(char*& line, size_t& len) {
        bool plain;
        return next(line, len, plain);
    }
};

WholeFile read_whole_file(int fd, TextArena& arena) {
    struct stat st;
    size_t expected = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    WholeFile file;
    file.data = arena.allocate(expected);
    file.size = read_fully(fd, file.data, expected);
    if (file.size == expected) {
        // The file may have grown since it was measured.
        std::string more;
        char block[65536];
        size_t got;
        while ((got = read_fully(fd, block, sizeof block)) > 0) more.append(block, got);
        if (!more.empty()) {
            char* bigger = arena.allocate(file.size + more.size());
            std::memcpy(bigger, file.data, file.size);
            std::memcpy(bigger + file.size, more.data(), more.size());
            file.data = bigger;
            file.size += more.size();
        }
    }
    file.data[file.size] = '\0';
    file.lines = count_newlines(file.data, file.data + file.size);
    if (file.size > 0 && file.data[file.size - 1] != '\n') ++file.lines;
    return file;
}

// Counts the lines of a file from its start and rewinds it.
long long count_file_lines(int fd) {
    std::unique_ptr<char[]> block(new char[file_buffer]);
    long long lines = 0;
    char last = '\n';
    size_t got;
    while ((got = read_fully(fd, block.get(), file_buffer)) > 0) {
        lines += count_newlines(block.get(), block.get() + got);
        last = block[got - 1];
    }
    if (last != '\n') ++lines;
    lseek(fd, 0, SEEK_SET);
    return lines;
}

// Lines of a stream read with read(2): of any length, NUL bytes included.
class LineStream {
public:
    // `capacity`: the initial buffer; it doubles for a line that does not fit.
    LineStream(int fd, size_t capacity) : fd_(fd), capacity_(capacity), buffer_(new char[capacity_]) {}

    // The next line without its newline, valid until the next call;
    // `had_newline` tells whether one ended it. False at the end.
    bool next(const char*& line, size_t& len, bool& had_newline) {
        for (;;) {
            char* start = buffer_.get() + begin_;
            size_t avail = end_ - begin_;
            const char* nl = find_newline(start + scanned_, start + avail);
            if (nl != start + avail) {
                line = start;
                len = static_cast<size_t>(nl - start);
                had_newline = true;
                begin_ += len + 1;
                scanned_ = 0;
                return true;
            }
            scanned_ = avail;
            if (at_end_) {
                if (avail == 0) return false;
                line = start;
                len = avail;
                had_newline = false;
                begin_ = end_;
                scanned_ = 0;
                return true;
            }
            refill();
        }
    }

    bool next(const char*& line, size_t& len) {
        bool had_newline;
        return next(line, len, had_newline);
    }

    // Passes over n lines, or to the end.
    void skip(long long n) {
        while (n > 0) {
            const char* p = buffer_.get() + begin_ + scanned_;
            const char* end = buffer_.get() + end_;
            while (n > 0) {
                const char* nl = find_newline(p, end);
                if (nl == end) break;
                p = nl + 1;
                --n;
            }
            begin_ = static_cast<size_t>(p - buffer_.get());
            scanned_ = static_cast<size_t>(end - p);
            if (n == 0) {
                scanned_ = 0;
                return;
            }
            if (at_end_) {
                // An unterminated last line counts as a line.
                begin_ = end_;
                scanned_ = 0;
                return;
            }
            refill();
        }
    }

private:
    void refill() {
        if (begin_ > 0) {
            std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        if (end_ == capacity_) {
            // A line longer than the buffer: keep it whole.
            std::unique_ptr<char[]> bigger(new char[capacity_ * 2]);
            std::memcpy(bigger.get(), buffer_.get(), end_);
            buffer_ = std::move(bigger);
            capacity_ *= 2;
        }
        ssize_t n;
        do {
            n = read(fd_, buffer_.get() + end_, capacity_ - end_);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) at_end_ = true;
        else end_ += static_cast<size_t>(n);
    }

    int fd_;
    size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    size_t scanned_ = 0;    // bytes after begin_ known to hold no newline
    bool at_end_ = false;
};

// ---------------------------------------------------------------------------
// Building the Blocks

class Builder {
public:
    Builder(DiffInfo& info, WholeFile& left, LineStream& right, long long right_lines, bool utf8 = false)
        : info_(info), left_(left), right_(right), left_lines_(left.lines), right_lines_(right_lines),
          utf8_(utf8) {}

    long long row() const { return row_; }

    // Turns one change command into Blocks, after checking that it fits the
    // lines consumed so far and the files' lengths. False, with nothing
    // done, for a command that no working diff prints: one that runs
    // backwards, past the end of a file, or contradicts itself.
    bool apply(DiffLineKind kind, long long lf, long long ll, long long rf, long long rl) {
        // The unchanged lines before the change, on each side. They differ in
        // number when diff was told to pass over some differences (blank
        // lines with -B, lines matching -I): diff then reports no change for
        // lines that are not byte for byte the same.
        long long left_gap, right_gap, left_count, right_count;
        switch (kind) {
        case CHANGE:
            left_gap = lf - nl_;
            right_gap = rf - nr_;
            left_count = ll - lf + 1;
            right_count = rl - rf + 1;
            if (left_count < 1 || right_count < 1) return false;
            break;
        case DELETE:
            // Left lines lf to ll go; rf is the right line before the gap.
            if (rl != rf) return false;
            left_gap = lf - nl_;
            right_gap = rf + 1 - nr_;
            left_count = ll - lf + 1;
            right_count = 0;
            if (left_count < 1) return false;
            break;
        case ADD:
            // Right lines rf to rl come after left line lf.
            if (ll != lf) return false;
            left_gap = lf + 1 - nl_;
            right_gap = rf - nr_;
            left_count = 0;
            right_count = rl - rf + 1;
            if (right_count < 1) return false;
            break;
        default:
            return false;
        }
        if (left_gap < 0 || right_gap < 0) return false;
        if (nl_ - 1 + left_gap + left_count > left_lines_) return false;
        if (nr_ - 1 + right_gap + right_count > right_lines_) return false;

        unchanged_stretch(left_gap, right_gap);
        if (kind == CHANGE) {
            Block& b = new_block(DIFF, DIFF);
            fill_left(b.left, left_count);
            fill_right(b.right, right_count);
            finish_block(b, std::max(left_count, right_count), left_count, right_count);
        } else if (kind == DELETE) {
            own_lines(LEFT, left_count);
        } else {
            own_lines(RIGHT, right_count);
        }
        return true;
    }

    // The lines after the last change. They are equal as far as diff is
    // concerned and keep the right file's text; where that is byte for byte
    // the left file's text, the left copy already in memory serves. Should
    // the files disagree on how many are left (diff passed over some lines, a
    // command was rejected, or diff was stopped), the lines cannot be paired
    // one for one: they are shown like the unchanged lines between changes.
    void trailing_stretch() {
        long long left_rest = left_lines_ - (nl_ - 1);
        long long right_rest = right_lines_ - (nr_ - 1);
        if (left_rest != right_rest) {
            unchanged_stretch(left_rest, right_rest);
            return;
        }
        long long common = left_rest;
        if (common > 0) {
            Block& b = new_block(SAME, SAME);
            reserve(b.left, common);
            for (long long i = 0; i < common; ++i) {
                char* left_line;
                size_t left_len;
                bool left_plain;
                if (!left_.next(left_line, left_len, left_plain)) {
                    left_line = nullptr;
                    left_len = 0;
                }
                const char* right_line;
                size_t right_len;
                if (!right_.next(right_line, right_len)) {
                    right_line = "";
                    right_len = 0;
                }
                if (left_line && left_len == right_len && std::memcmp(left_line, right_line, right_len) == 0)
                    add_line(b.left, left_line, left_len, true, left_plain);
                else
                    add_line(b.left, const_cast<char*>(right_line), right_len, false);
            }
            b.right.nlines = b.left.nlines;
            finish_block(b, common, common, common);
        }
    }

private:
    Block& new_block(BlockKind left_kind, BlockKind right_kind) {
        Block& b = info_.blocks.emplace_back();
        b.firstrow = static_cast<int32_t>(row_);
        b.left.kind = left_kind;
        b.right.kind = right_kind;
        b.left.firstline = static_cast<int32_t>(nl_ - 1);
        b.right.firstline = static_cast<int32_t>(nr_ - 1);
        return b;
    }

    void finish_block(Block& b, long long rows, long long left_count, long long right_count) {
        b.nrows = static_cast<int32_t>(rows);
        b.prev = info_.last;
        if (info_.last) info_.last->next = &b;
        else info_.first = &b;
        info_.last = &b;
        nl_ += left_count;
        nr_ += right_count;
        row_ += rows;
    }

    // Lines present on one side only, opposite filler.
    void own_lines(Side side, long long n) {
        if (n <= 0) return;
        if (side == LEFT) {
            Block& b = new_block(INSERT, BLANK);
            fill_left(b.left, n);
            finish_block(b, n, n, 0);
        } else {
            Block& b = new_block(BLANK, INSERT);
            fill_right(b.right, n);
            finish_block(b, n, 0, n);
        }
    }

    // Unchanged lines between changes: as many as both sides have are shown
    // once, with the left file's text; what one side has beyond that is shown
    // as that side's own lines, so every line of both files keeps its place
    // and nothing of either file is lost from the merge.
    void unchanged_stretch(long long left_n, long long right_n) {
        const long long common = std::min(left_n, right_n);
        if (common > 0) equal_stretch(common);
        own_lines(LEFT, left_n - common);
        own_lines(RIGHT, right_n - common);
    }

    void equal_stretch(long long n) {
        Block& b = new_block(SAME, SAME);
        fill_left(b.left, n);
        b.right.nlines = static_cast<int32_t>(n);
        right_.skip(n);
        finish_block(b, n, n, n);
    }

    static void reserve(Chunk& c, long long n) {
        c.dtext.reserve(static_cast<size_t>(n));
        c.tlen.reserve(static_cast<size_t>(n));
    }

    void fill_left(Chunk& c, long long n) {
        reserve(c, n);
        for (long long i = 0; i < n; ++i) {
            char* line;
            size_t len;
            bool plain;
            if (left_.next(line, len, plain)) add_line(c, line, len, true, plain);
            else add_line(c, nullptr, 0, false, true);
        }
    }

    void fill_right(Chunk& c, long long n) {
        reserve(c, n);
        for (long long i = 0; i < n; ++i) {
            const char* line;
            size_t len;
            if (!right_.next(line, len)) {
                line = nullptr;     // the file shrank since it was counted
                len = 0;
            }
            add_line(c, const_cast<char*>(line), len, false);
        }
    }

    // Appends one line to a chunk. `in_place`: the bytes live in the arena
    // and the byte after them may be overwritten with the terminating NUL.
    void add_line(Chunk& c, char* bytes, size_t len, bool in_place) {
        add_line(c, bytes, len, in_place, is_plain(bytes, len));
    }

    // `plain`: the caller has already found no special byte in the line.
    void add_line(Chunk& c, char* bytes, size_t len, bool in_place, bool plain) {
        if (utf8_ && !plain) {
            add_utf8_line(c, bytes, len, in_place);
            return;
        }
        int32_t index = static_cast<int32_t>(c.dtext.size());
        const char* text;
        size_t text_len;
        if (plain && len <= static_cast<size_t>(INT32_MAX)) {
            if (in_place) {
                bytes[len] = '\0';
                text = bytes;
            } else {
                text = info_.text.store(bytes, len);
            }
            text_len = len;
        } else {
            // The display length must fit the 32-bit length field; a longer
            // display form is cut there, and the raw bytes stay whole.
            text_len = std::min(display_length(bytes, len), static_cast<size_t>(INT32_MAX));
            char* display = info_.text.allocate(text_len);
            fill_display(bytes, len, display, text_len);
            text = display;
            const char* raw = in_place ? bytes : info_.text.store(bytes, len);
            c.raw.push_back(RawLine{index, std::string_view(raw, len)});
        }
        c.dtext.push_back(text);
        c.tlen.push_back(static_cast<int32_t>(text_len));
        c.nlines = index + 1;
        if (static_cast<int32_t>(text_len) > info_.maxcols) {
            info_.maxcols = static_cast<int32_t>(text_len);
            info_.longline = text;
        }
    }

    // UTF-8 display forms. Only lines with a special byte come here, so the
    // plain lines of both modes share the path above. A line of valid UTF-8
    // characters without tabs or control characters is its own display form
    // and is stored like a plain line, without a raw copy. The comparison's
    // widest line is measured in columns.
    void add_utf8_line(Chunk& c, char* bytes, size_t len, bool in_place) {
        int32_t index = static_cast<int32_t>(c.dtext.size());
        Utf8Measure m = utf8_measure_display(bytes, len);
        const char* text;
        size_t text_len;
        if (!m.differs && len <= static_cast<size_t>(INT32_MAX)) {
            if (in_place) {
                bytes[len] = '\0';
                text = bytes;
            } else {
                text = info_.text.store(bytes, len);
            }
            text_len = len;
        } else {
            // Cut, like the byte form, where the 32-bit length field ends;
            // the fill stops before a character that would not fit whole.
            size_t room = std::min(m.bytes, static_cast<size_t>(INT32_MAX));
            char* display = info_.text.allocate(room);
            text_len = utf8_fill_display(bytes, len, display, room);
            display[text_len] = '\0';
            text = display;
            const char* raw = in_place ? bytes : info_.text.store(bytes, len);
            c.raw.push_back(RawLine{index, std::string_view(raw, len)});
        }
        c.dtext.push_back(text);
        c.tlen.push_back(static_cast<int32_t>(text_len));
        c.nlines = index + 1;
        int32_t columns = static_cast<int32_t>(std::min(m.columns, static_cast<size_t>(INT32_MAX)));
        if (columns > info_.maxcols) {
            info_.maxcols = columns;
            info_.longline = text;
        }
    }

    DiffInfo& info_;
    WholeFile& left_;
    LineStream& right_;
    long long left_lines_;
    long long right_lines_;
    bool utf8_ = false;
    long long nl_ = 1;      // next left line number not yet in a Block
    long long nr_ = 1;
    long long row_ = 0;
};

void report_line(DiffInfo& info, const char* command, const char* args,
                 const char* left, const char* right, std::string_view line) {
    std::vector<std::string>& errors = info.errors;
    if (errors.empty()) {
        errors.emplace_back("diff command line:");
        errors.emplace_back("");
        errors.push_back(std::string("    \"") + command + " " + args + " " + left + " " + right + "\"");
        errors.emplace_back("");
        errors.emplace_back("produced this output:");
        errors.emplace_back("");
    }
    if (errors.size() <= 24) errors.emplace_back(line);
}

DiffInfo* failed_build(std::vector<std::string> errors) {
    DiffInfo* info = placeholder_diff_info();
    info->errors = std::move(errors);
    info->status = 2;
    return info;
}

// Reads what diff still has to say, so it does not block, and reaps it.
void discard_diff(const DiffProcess& proc) {
    LineStream output(proc.fd, pipe_buffer);
    const char* line;
    size_t len;
    while (output.next(line, len)) {
    }
    close(proc.fd);
    wait_diff(proc.pid);
}

} // namespace

DiffInfo* build_diff_info(const char* command, const char* args,
                          const char* left, const char* right,
                          const RefreshFn& refresh, const BuildOptions& options) {
    command = command ? command : "";
    args = args ? args : "";
    left = left ? left : "";
    right = right ? right : "";

    FileHandle left_fd(open(left, O_RDONLY | O_CLOEXEC));
    if (left_fd.fd < 0) return failed_build({std::string(left) + ": " + std::strerror(errno)});
    FileHandle right_fd(open(right, O_RDONLY | O_CLOEXEC));
    if (right_fd.fd < 0) return failed_build({std::string(right) + ": " + std::strerror(errno)});

    DiffProcess proc = spawn_diff(command, args, left, right);
    if (refresh) refresh();

    std::unique_ptr<DiffInfo> info(new DiffInfo);
    // While diff compares, read the left file and count both files' lines.
    WholeFile left_text = read_whole_file(left_fd.fd, info->text);
    long long right_lines = count_file_lines(right_fd.fd);
    if (left_text.lines + right_lines > INT32_MAX) {
        discard_diff(proc);
        return failed_build({"the files have too many lines to be compared"});
    }

    LineStream right_lines_stream(right_fd.fd, file_buffer);
    Builder builder(*info, left_text, right_lines_stream, right_lines, options.utf8);
    LineStream output(proc.fd, pipe_buffer);
    long long refreshed_at = 0;
    bool any_command = false;
    const char* text;
    size_t len;
    bool had_newline;
    while (output.next(text, len, had_newline)) {
        if (builder.row() - refreshed_at > 500) {
            refreshed_at = builder.row();
            if (refresh) refresh();
        }
        std::string_view line(text, had_newline ? len + 1 : len);
        int lf = 0, ll = 0, rf = 0, rl = 0;
        DiffLineKind kind = parse_diff_line(line, lf, ll, rf, rl);
        if (kind == IGNORED) continue;
        if (kind != OTHER && builder.apply(kind, lf, ll, rf, rl)) {
            any_command = true;
            continue;
        }
        report_line(*info, command, args, left, right, line);
    }
    close(proc.fd);
    int status = wait_diff(proc.pid);

    if (!any_command && !info->errors.empty()) {
        // Only complaints and no comparison (for example diff's "Binary files
        // ... differ", which exits with 1): there is nothing to show or to
        // merge, so the load counts as failed whatever diff's status was.
        DiffInfo* placeholder = failed_build(std::move(info->errors));
        placeholder->status = status == 0 || status == 1 ? 2 : status;
        return placeholder;
    }
    builder.trailing_stretch();
    if (const Block* last = info->last) {
        info->nrows = last->firstrow + last->nrows;
        info->llines = last->left.firstline + last->left.nlines;
        info->rlines = last->right.firstline + last->right.nlines;
    }
    info->status = status;
    return info.release();
}

DiffInfo* placeholder_diff_info() {
    DiffInfo* info = new DiffInfo;
    info->status = 2;
    Block& b = info->blocks.emplace_back();
    b.selected = NEITHER;
    b.firstrow = 0;
    b.nrows = 1;
    b.left.kind = SAME;
    b.left.nlines = 1;
    const char* blank_line = info->text.store("  ", 2);
    b.left.dtext.push_back(blank_line);
    b.left.tlen.push_back(2);
    b.right.kind = SAME;
    b.right.nlines = 1;
    info->first = info->last = &b;
    info->nrows = 1;
    info->llines = 1;
    info->rlines = 1;
    info->maxcols = 2;
    info->longline = blank_line;
    return info;
}

void free_diff_info(DiffInfo* info) { delete info; }
