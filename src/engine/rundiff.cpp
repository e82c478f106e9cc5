// Building a comparison from diff's normal output while reading both files.
//
// Memory: the left file is read whole into one block of the comparison's
// arena, and every left line whose display form equals its raw bytes is used
// in place (its newline overwritten by the terminating NUL). Only lines that
// need expanding, and the right file's lines of changes, get copies. The
// right file is streamed; its lines of unchanged stretches are compared with
// the left ones and kept only where the two sides are not the same lines.
//
// Time: diff reads both files and computes the whole edit script before it
// prints anything, so the left file is read and both files' lines counted
// while diff still runs; the counts let every change command be checked
// before it is trusted.
#include "rundiff.h"

#include "inputcheck.h"
#include "misc.h"
#include "spawn.h"
#include "utf8.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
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

// Opens an input file. Without waiting: a FIFO put in the file's place after
// the checks would block open. What was opened must still be an ordinary
// file. The reason, "<name>: <why>", when it cannot be used.
std::optional<std::string> open_input(const char* name, FileHandle& file) {
    file.fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) return std::string(name) + ": " + std::strerror(errno);
    struct stat st;
    if (fstat(file.fd, &st) != 0) return std::string(name) + ": " + std::strerror(errno);
    // The null device stands for the missing side of an added or deleted
    // file (-empty) and reads as an empty file; the file checks keep it away
    // otherwise.
    if (!S_ISREG(st.st_mode) && !is_null_device(st)) return std::string(name) + ": not an ordinary file";
    int flags = fcntl(file.fd, F_GETFL);
    if (flags < 0 || fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return std::string(name) + ": " + std::strerror(errno);
    return std::nullopt;
}

// read(2) until `len` bytes or the end of the file. A read error is no end:
// reading stops and `error` gets its number (it is left alone otherwise).
size_t read_fully(int fd, char* buffer, size_t len, int& error) {
    size_t got = 0;
    while (got < len) {
        ssize_t n = read(fd, buffer + got, len - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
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

// `error`: the number of a read error, which leaves the text incomplete.
WholeFile read_whole_file(int fd, TextArena& arena, int& error) {
    struct stat st;
    size_t expected = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    WholeFile file;
    file.data = arena.allocate(expected);
    file.size = read_fully(fd, file.data, expected, error);
    if (file.size == expected && error == 0) {
        // The file may have grown since it was measured.
        std::string more;
        char block[65536];
        size_t got;
        while ((got = read_fully(fd, block, sizeof block, error)) > 0) more.append(block, got);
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

// Counts the lines of a file from its start and rewinds it. `error`: the
// number of a read error, which leaves the count short.
long long count_file_lines(int fd, int& error) {
    std::unique_ptr<char[]> block(new char[file_buffer]);
    long long lines = 0;
    char last = '\n';
    size_t got;
    while ((got = read_fully(fd, block.get(), file_buffer, error)) > 0) {
        lines += count_newlines(block.get(), block.get() + got);
        last = block[got - 1];
    }
    if (last != '\n') ++lines;
    lseek(fd, 0, SEEK_SET);
    return lines;
}

// Diff's end of the pipe, read so that the build never waits long without
// calling the application: `waiting` runs about every 100 ms, whether diff is
// silent or floods the pipe. Once diff itself has ended, only what it left
// in the pipe is read: a background child of diff that holds the pipe open
// cannot keep the build waiting.
class DiffOutput {
public:
    DiffOutput(const DiffProcess& proc, const RefreshFn& waiting)
        : proc_(proc), waiting_(waiting), next_call_(Clock::now() + period) {}

    // Up to `room` bytes into `buffer`; 0 at the end of diff's output.
    size_t read(char* buffer, size_t room) {
        for (;;) {
            if (ended_ && left_in_pipe_ == 0) return 0;
            Clock::time_point now = Clock::now();
            if (now >= next_call_) {
                call_waiting();
                continue;
            }
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_call_ - now);
            pollfd readable{proc_.fd, POLLIN, 0};
            int ready = poll(&readable, 1, static_cast<int>(wait.count()));
            if (ready < 0 && errno != EINTR) return 0;
            if (ready <= 0) continue;
            size_t want = ended_ ? std::min(room, left_in_pipe_) : room;
            ssize_t n = ::read(proc_.fd, buffer, want);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return 0;
            if (ended_) left_in_pipe_ -= static_cast<size_t>(n);
            return static_cast<size_t>(n);
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds period{100};

    void call_waiting() {
        if (waiting_) waiting_();
        next_call_ = Clock::now() + period;
        if (!ended_ && diff_has_ended(proc_.pid)) {
            // Everything diff wrote is in the pipe by now: it could not have
            // ended while blocked writing.
            ended_ = true;
            int queued = 0;
            if (ioctl(proc_.fd, FIONREAD, &queued) == 0 && queued > 0) left_in_pipe_ = static_cast<size_t>(queued);
        }
    }

    const DiffProcess& proc_;
    const RefreshFn& waiting_;
    Clock::time_point next_call_;
    bool ended_ = false;
    size_t left_in_pipe_ = 0;
};

// Lines of a stream read with read(2): of any length, NUL bytes included.
class LineStream {
public:
    // `capacity`: the initial buffer; it doubles for a line that does not fit.
    LineStream(int fd, size_t capacity) : fd_(fd), capacity_(capacity), buffer_(new char[capacity_]) {}
    LineStream(DiffOutput& diff, size_t capacity) : LineStream(-1, capacity) { diff_ = &diff; }

    // The number of a read error that ended the stream early, or 0.
    int error() const { return error_; }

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
        if (diff_) {
            size_t n = diff_->read(buffer_.get() + end_, capacity_ - end_);
            if (n == 0) at_end_ = true;
            end_ += n;
            return;
        }
        ssize_t n;
        do {
            n = read(fd_, buffer_.get() + end_, capacity_ - end_);
        } while (n < 0 && errno == EINTR);
        if (n < 0) error_ = errno;
        if (n <= 0) at_end_ = true;
        else end_ += static_cast<size_t>(n);
    }

    int fd_;
    DiffOutput* diff_ = nullptr;
    int error_ = 0;
    size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    size_t scanned_ = 0;    // bytes after begin_ known to hold no newline
    bool at_end_ = false;
};

// ---------------------------------------------------------------------------
// Aligning the two sides of an unchanged stretch
//
// Diff reports no change for a stretch it was told to pass over (blank lines
// with -B, lines matching -I), although its two sides need not be the same
// lines. Such a stretch is aligned here, line by line, so that every line of
// both files is shown once and keeps its place in the merge.

// The right file's lines of a stretch from its first line that is not its
// left partner's twin: copied, since the stream's buffer moves on. Pages
// that never move keep the copies in place however many there are.
class LinePool {
public:
    void add(const char* bytes, size_t len) {
        if (len > room_) {
            size_t size = std::max(len, page_size);
            pages_.emplace_back(new char[size]);
            cursor_ = pages_.back().get();
            room_ = size;
        }
        if (len > 0) std::memcpy(cursor_, bytes, len);
        lines_.emplace_back(cursor_, len);
        cursor_ += len;
        room_ -= len;
    }
    size_t size() const { return lines_.size(); }
    std::string_view operator[](size_t i) const { return lines_[i]; }

private:
    static constexpr size_t page_size = 1 << 20;
    std::vector<std::unique_ptr<char[]>> pages_;
    std::vector<std::string_view> lines_;
    char* cursor_ = nullptr;
    size_t room_ = 0;
};

inline char fold_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal once white space is dropped and ASCII case folded: what diff may call
// equal under any mix of its white-space and case options.
bool loosely_equal(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && is_c_space(a[i])) ++i;
        while (j < b.size() && is_c_space(b[j])) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (fold_case(a[i]) != fold_case(b[j])) return false;
        ++i;
        ++j;
    }
}

// A run of lines that both sides share: `count` lines from `left` and `right`.
struct CommonRun {
    int32_t left;
    int32_t right;
    int32_t count;
};

// Past these bounds an alignment costs more than it is worth; the stretch is
// then shown as one difference between its common ends, which still keeps
// every line. The first bounds the memory of the search (about 4 bytes times
// its square), the second its time.
constexpr int32_t max_alignment_edits = 2000;
constexpr long long max_alignment_steps = 50'000'000;

// The runs of a longest common subsequence of equal lines of `a` and `b`, in
// order, by Myers' greedy search for the fewest insertions and deletions.
// False when the sides differ by more than the bounds allow.
bool common_runs(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                 std::vector<CommonRun>& runs) {
    const int32_t n = static_cast<int32_t>(a.size());
    const int32_t m = static_cast<int32_t>(b.size());
    std::vector<size_t> hash_a(a.size()), hash_b(b.size());
    std::hash<std::string_view> hash;
    for (size_t i = 0; i < a.size(); ++i) hash_a[i] = hash(a[i]);
    for (size_t i = 0; i < b.size(); ++i) hash_b[i] = hash(b[i]);
    auto same = [&](int32_t x, int32_t y) {
        return hash_a[static_cast<size_t>(x)] == hash_b[static_cast<size_t>(y)] &&
               a[static_cast<size_t>(x)] == b[static_cast<size_t>(y)];
    };

    // furthest[k]: the furthest x reached on diagonal k = x - y. After each
    // number of edits d, its diagonals -d..d are kept in `trace` (they start
    // at d * d) for the walk back.
    const int32_t limit = static_cast<int32_t>(std::min<long long>(static_cast<long long>(n) + m, max_alignment_edits));
    const int32_t offset = limit + 1;
    std::vector<int32_t> furthest(static_cast<size_t>(2 * limit + 3), 0);
    std::vector<int32_t> trace;
    auto at = [&](int32_t k) -> int32_t& { return furthest[static_cast<size_t>(offset + k)]; };
    long long steps = 0;
    for (int32_t d = 0; d <= limit; ++d) {
        for (int32_t k = -d; k <= d; k += 2) {
            int32_t x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            int32_t y = x - k;
            const int32_t start = x;
            while (x < n && y < m && same(x, y)) ++x, ++y;
            steps += 1 + (x - start);
            at(k) = x;
            if (x < n || y < m) continue;

            // Walk back from the end, one edit at a time, collecting the
            // diagonal runs between the edits.
            runs.clear();
            for (int32_t e = d; e > 0; --e) {
                const int32_t* before = trace.data() + static_cast<size_t>(e - 1) * static_cast<size_t>(e - 1) + (e - 1);
                int32_t kk = x - y;
                bool down = kk == -e || (kk != e && before[kk - 1] < before[kk + 1]);
                int32_t prev_k = down ? kk + 1 : kk - 1;
                int32_t prev_x = before[prev_k];
                int32_t prev_y = prev_x - prev_k;
                int32_t mid_x = down ? prev_x : prev_x + 1;
                if (x > mid_x) runs.push_back(CommonRun{mid_x, mid_x - kk, x - mid_x});
                x = prev_x;
                y = prev_y;
            }
            if (x > 0) runs.push_back(CommonRun{0, 0, x});
            std::reverse(runs.begin(), runs.end());
            return true;
        }
        if (steps > max_alignment_steps) return false;
        trace.insert(trace.end(), furthest.begin() + (offset - d), furthest.begin() + (offset + d + 1));
    }
    return false;
}

} // namespace

bool diff_args_fold_lines(const char* args) {
    static const char* const folding_names[] = {
        "ignore-case", "ignore-space-change", "ignore-all-space",
        "ignore-tab-expansion", "ignore-trailing-space", "strip-trailing-cr",
    };
    static const char* const names_with_value[] = {
        "ignore-matching-lines", "show-function-line", "label", "width", "tabsize",
        "exclude", "exclude-from", "starting-file", "from-file", "to-file",
        "horizon-lines", "ifdef", "line-format", "old-line-format", "new-line-format",
        "unchanged-line-format", "old-group-format", "new-group-format",
        "changed-group-format", "unchanged-group-format", "palette",
    };
    // getopt takes any unambiguous abbreviation of a long name.
    auto abbreviates = [](std::string_view name, const char* full) {
        return !name.empty() && std::string_view(full).substr(0, name.size()) == name;
    };
    const std::vector<std::string> words = split_diff_args(args ? args : "");
    for (size_t w = 0; w < words.size(); ++w) {
        std::string_view word = words[w];
        if (word == "--") break;
        if (word.size() < 2 || word[0] != '-') continue;
        if (word[1] == '-') {
            std::string_view name = word.substr(2, word.find('=') == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : word.find('=') - 2);
            for (const char* full : folding_names)
                if (abbreviates(name, full)) return true;
            if (word.find('=') == std::string_view::npos) {
                for (const char* full : names_with_value) {
                    if (abbreviates(name, full)) {
                        ++w;
                        break;
                    }
                }
            }
            continue;
        }
        for (size_t i = 1; i < word.size(); ++i) {
            char c = word[i];
            if (std::strchr("biwEZ", c)) return true;
            if (std::strchr("CDFILSUWXx", c)) {
                if (i + 1 == word.size()) ++w;     // the value is the next word
                break;
            }
        }
    }
    return false;
}

namespace {

// ---------------------------------------------------------------------------
// Building the Blocks

class Builder {
public:
    // `folds`: diff was told to call lines equal that differ in white space
    // or case, so an unchanged stretch may pair such lines. `utf8`: lines get
    // UTF-8 display forms.
    Builder(DiffInfo& info, WholeFile& left, LineStream& right, long long right_lines, bool folds,
            bool utf8)
        : info_(info), left_(left), right_(right), left_lines_(left.lines), right_lines_(right_lines),
          folds_(folds), utf8_(utf8) {}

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

        unchanged_stretch(left_gap, right_gap, false);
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

    // The lines after the last change. The files may disagree on how many
    // are left (diff passed over some lines, a command was rejected, or diff
    // was stopped); either way they are aligned like the unchanged lines
    // between changes.
    void trailing_stretch() {
        unchanged_stretch(left_lines_ - (nl_ - 1), right_lines_ - (nr_ - 1), true);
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

    // The unchanged lines before a change (or after the last one). Usually
    // both sides are the same lines: one SAME Block, the left text in
    // place, the right copy compared and dropped. Where diff passed over
    // differences, the sides are aligned exactly (see align_stretch), except
    // for sides of equal length whose lines differ only in ways diff was told
    // to overlook (white space, case): they stay one SAME Block showing the
    // left text, or the right text after the last change.
    void unchanged_stretch(long long left_n, long long right_n, bool trailing) {
        if (left_n <= 0 && right_n <= 0) return;
        const int32_t maxcols_before = info_.maxcols;
        const char* longline_before = info_.longline;
        const size_t first_block = info_.blocks.size();

        // Optimistically a SAME Block; the right lines are kept only from the
        // first one that is not its left partner's twin.
        Block& b = new_block(SAME, SAME);
        Chunk& left = b.left;
        reserve(left, left_n);
        LinePool right;
        long long first_unequal = -1;
        bool loose = folds_;        // every unequal pair is loosely equal
        for (long long i = 0; i < left_n || i < right_n; ++i) {
            char* left_line = nullptr;
            size_t left_len = 0;
            if (i < left_n) {
                bool plain;
                if (left_.next(left_line, left_len, plain)) add_line(left, left_line, left_len, true, plain);
                else add_line(left, nullptr, 0, false, true);       // the file shrank
            }
            if (i >= right_n) continue;
            const char* right_line;
            size_t right_len;
            if (!right_.next(right_line, right_len)) {
                right_line = "";
                right_len = 0;
            }
            bool twins = i < left_n && left_line && left_len == right_len &&
                         std::memcmp(left_line, right_line, right_len) == 0;
            if (twins && first_unequal < 0) continue;
            if (first_unequal < 0) first_unequal = i;
            if (!twins && loose)
                loose = i < left_n && loosely_equal(std::string_view(left_line ? left_line : "", left_len),
                                                    std::string_view(right_line, right_len));
            right.add(right_line, right_len);
        }
        if (first_unequal < 0 && left_n != right_n) first_unequal = std::min(left_n, right_n);

        if (first_unequal < 0 || (left_n == right_n && loose)) {
            if (first_unequal >= 0 && trailing) show_right_text(b, right, first_unequal);
            b.right.nlines = static_cast<int32_t>(left_n);
            finish_block(b, left_n, left_n, left_n);
        } else {
            Chunk left_lines = std::move(left);
            info_.blocks.pop_back();
            align_stretch(left_lines, right, first_unequal);
        }
        if (first_unequal >= 0) remeasure(first_block, maxcols_before, longline_before);
    }

    // The last unchanged stretch shows the right file's text where the two
    // sides differ only in white space or case.
    void show_right_text(Block& b, const LinePool& right, long long first_unequal) {
        Chunk shown;
        shown.kind = SAME;
        shown.firstline = b.left.firstline;
        const int32_t n = b.left.nlines;
        reserve(shown, n);
        for (int32_t i = 0; i < n; ++i) {
            std::string_view right_line = i < first_unequal ? std::string_view() : right[static_cast<size_t>(i - first_unequal)];
            if (i < first_unequal || chunk_raw_line(b.left, i) == right_line) copy_lines(shown, b.left, i, 1);
            else add_line(shown, const_cast<char*>(right_line.data()), right_line.size(), false);
        }
        b.left = std::move(shown);
    }

    // Aligns the lines of a stretch (the left ones already stored in `left`,
    // the right ones equal to the left ones up to `first_unequal` and in
    // `pool` from there) by a longest common subsequence of byte-equal lines:
    // shared runs become SAME Blocks, the lines between them a DIFF Block or
    // one side's own lines.
    void align_stretch(const Chunk& left, const LinePool& pool, long long first_unequal) {
        const size_t n = static_cast<size_t>(left.nlines);
        const size_t m = static_cast<size_t>(first_unequal) + pool.size();
        std::vector<std::string_view> a(n), b(m);
        for (size_t i = 0; i < n; ++i) a[i] = chunk_raw_line(left, static_cast<int32_t>(i));
        for (size_t j = 0; j < m; ++j) b[j] = j < static_cast<size_t>(first_unequal) ? a[j] : pool[j - static_cast<size_t>(first_unequal)];

        // The common ends are cut off first: they are most of a long stretch.
        size_t head = static_cast<size_t>(first_unequal);
        while (head < n && head < m && a[head] == b[head]) ++head;
        size_t tail = 0;
        while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) ++tail;

        std::vector<CommonRun> runs;
        if (head > 0) runs.push_back(CommonRun{0, 0, static_cast<int32_t>(head)});
        std::vector<std::string_view> middle_a(a.begin() + static_cast<long>(head), a.end() - static_cast<long>(tail));
        std::vector<std::string_view> middle_b(b.begin() + static_cast<long>(head), b.end() - static_cast<long>(tail));
        std::vector<CommonRun> middle;
        if (!middle_a.empty() && !middle_b.empty() && common_runs(middle_a, middle_b, middle)) {
            for (const CommonRun& run : middle)
                runs.push_back(CommonRun{run.left + static_cast<int32_t>(head), run.right + static_cast<int32_t>(head), run.count});
        }
        if (tail > 0) runs.push_back(CommonRun{static_cast<int32_t>(n - tail), static_cast<int32_t>(m - tail), static_cast<int32_t>(tail)});
        // The end of both sides, as an empty run, closes the last gap.
        runs.push_back(CommonRun{static_cast<int32_t>(n), static_cast<int32_t>(m), 0});

        int32_t at_left = 0, at_right = 0;
        for (size_t r = 0; r < runs.size(); ++r) {
            const CommonRun& run = runs[r];
            gap_block(left, b, at_left, run.left - at_left, at_right, run.right - at_right);
            // Neighbouring runs (none come from the search, but the cut ends
            // may touch them) make one Block.
            int32_t count = run.count;
            while (r + 1 < runs.size() && runs[r + 1].count > 0 && runs[r + 1].left == run.left + count &&
                   runs[r + 1].right == run.right + count)
                count += runs[++r].count;
            if (count > 0) {
                Block& same = new_block(SAME, SAME);
                copy_lines(same.left, left, run.left, count);
                same.right.nlines = count;
                finish_block(same, count, count, count);
            }
            at_left = run.left + count;
            at_right = run.right + count;
        }
    }

    // The lines between two shared runs: a difference when both sides have
    // some, else one side's own lines.
    void gap_block(const Chunk& left, const std::vector<std::string_view>& right,
                   int32_t left_from, int32_t left_count, int32_t right_from, int32_t right_count) {
        if (left_count <= 0 && right_count <= 0) return;
        Block& b = new_block(left_count == 0 ? BLANK : right_count == 0 ? INSERT : DIFF,
                             right_count == 0 ? BLANK : left_count == 0 ? INSERT : DIFF);
        if (left_count > 0) copy_lines(b.left, left, left_from, left_count);
        if (right_count > 0) {
            reserve(b.right, right_count);
            for (int32_t j = right_from; j < right_from + right_count; ++j) {
                std::string_view line = right[static_cast<size_t>(j)];
                add_line(b.right, const_cast<char*>(line.data()), line.size(), false);
            }
        }
        finish_block(b, std::max(left_count, right_count), left_count, right_count);
    }

    // Appends lines [from, from + n) of `source` to `c`, sharing their texts.
    static void copy_lines(Chunk& c, const Chunk& source, int32_t from, int32_t n) {
        auto raw = std::lower_bound(source.raw.begin(), source.raw.end(), from,
                                    [](const RawLine& r, int32_t line) { return r.line < line; });
        for (int32_t i = from; i < from + n; ++i) {
            int32_t index = static_cast<int32_t>(c.dtext.size());
            c.dtext.push_back(source.dtext[static_cast<size_t>(i)]);
            c.tlen.push_back(source.tlen[static_cast<size_t>(i)]);
            if (raw != source.raw.end() && raw->line == i) {
                c.raw.push_back(RawLine{index, raw->bytes});
                ++raw;
            }
            c.nlines = index + 1;
        }
    }

    // The longest line is the first one of the greatest length in Block
    // order; an aligned stretch may have stored its lines in another order,
    // so its Blocks (from index `first` on) are measured again.
    void remeasure(size_t first, int32_t maxcols_before, const char* longline_before) {
        info_.maxcols = maxcols_before;
        info_.longline = longline_before;
        for (size_t k = first; k < info_.blocks.size(); ++k) {
            const Block& b = info_.blocks[k];
            for (const Chunk* c : {&b.left, &b.right}) {
                for (size_t i = 0; i < c->tlen.size(); ++i) {
                    // Display forms in UTF-8 are measured in columns, not bytes.
                    const size_t bytes = static_cast<size_t>(c->tlen[i]);
                    const int32_t width = utf8_ ? static_cast<int32_t>(std::min(
                                                      utf8_columns(c->dtext[i], bytes),
                                                      static_cast<size_t>(INT32_MAX)))
                                                : c->tlen[i];
                    if (width > info_.maxcols) {
                        info_.maxcols = width;
                        info_.longline = c->dtext[i];
                    }
                }
            }
        }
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
    bool folds_;
    bool utf8_;
    long long nl_ = 1;      // next left line number not yet in a Block
    long long nr_ = 1;
    long long row_ = 0;
};

// The first lines of every error report of a diff run.
void report_command_line(std::vector<std::string>& errors, const char* command, const char* args,
                         const char* left, const char* right) {
    errors.emplace_back("diff command line:");
    errors.emplace_back("");
    errors.push_back(std::string("    \"") + command + " " + args + " " + left + " " + right + "\"");
    errors.emplace_back("");
}

void report_line(DiffInfo& info, const char* command, const char* args,
                 const char* left, const char* right, std::string_view line) {
    std::vector<std::string>& errors = info.errors;
    if (errors.empty()) {
        report_command_line(errors, command, args, left, right);
        errors.emplace_back("produced this output:");
        errors.emplace_back("");
    }
    if (errors.size() <= 24) errors.emplace_back(line);
}

// Whether diff's end means trouble: any exit status but 0 (same) and 1
// (different), and any end by a signal.
bool is_trouble(const DiffEnd& end) {
    return end.signal != 0 || (end.exit_code != 0 && end.exit_code != 1);
}

// Adds how diff ended to the report. A plain status 2 after complaints is
// diff's usual way of reporting trouble and says nothing new.
void report_end(std::vector<std::string>& errors, const DiffEnd& end, const char* command,
                const char* args, const char* left, const char* right) {
    std::string how;
    if (end.signal != 0) {
        const char* name = strsignal(end.signal);
        how = "diff was ended by signal " + std::to_string(end.signal) + (name ? std::string(" (") + name + ")" : "");
    } else if (end.exit_code != 2 || errors.empty()) {
        how = "diff exited with status " + std::to_string(end.exit_code);
    } else {
        return;
    }
    if (errors.empty()) report_command_line(errors, command, args, left, right);
    else errors.emplace_back("");
    errors.push_back(how);
}

std::unique_ptr<DiffInfo> failed_build(std::vector<std::string> errors) {
    std::unique_ptr<DiffInfo> info = placeholder_diff_info();
    info->errors = std::move(errors);
    info->status = 2;
    return info;
}

// Ends a diff whose output is not wanted, and everything it started.
void abandon_diff(const DiffProcess& proc) {
    end_running_diff();
    finish_diff(proc);
}

} // namespace

std::unique_ptr<DiffInfo> build_diff_info(const char* command, const char* args,
                                          const char* left, const char* right,
                                          const RefreshFn& refresh, const RefreshFn& waiting,
                                          const BuildOptions& options) {
    command = command ? command : "";
    args = args ? args : "";
    left = left ? left : "";
    right = right ? right : "";

    FileHandle left_fd, right_fd;
    if (std::optional<std::string> problem = open_input(left, left_fd)) return failed_build({*problem});
    if (std::optional<std::string> problem = open_input(right, right_fd)) return failed_build({*problem});

    DiffProcess proc = spawn_diff(command, args, left, right);
    if (refresh) refresh();

    auto info = std::make_unique<DiffInfo>();
    // While diff compares, read the left file and count both files' lines.
    int left_error = 0, right_error = 0;
    WholeFile left_text = read_whole_file(left_fd.fd, info->text, left_error);
    long long right_lines = left_error ? 0 : count_file_lines(right_fd.fd, right_error);
    if (left_error || right_error) {
        abandon_diff(proc);
        return failed_build({std::string(left_error ? left : right) + ": " +
                             std::strerror(left_error ? left_error : right_error)});
    }
    if (left_text.lines + right_lines > INT32_MAX) {
        abandon_diff(proc);
        return failed_build({"the files have too many lines to be compared"});
    }

    LineStream right_lines_stream(right_fd.fd, file_buffer);
    Builder builder(*info, left_text, right_lines_stream, right_lines, diff_args_fold_lines(args),
                    options.utf8);
    DiffOutput pipe(proc, waiting);
    LineStream output(pipe, pipe_buffer);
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
    DiffEnd end = finish_diff(proc, waiting);

    if (is_trouble(end)) {
        // Whatever diff printed before it failed is no comparison to show
        // or to merge.
        report_end(info->errors, end, command, args, left, right);
        return failed_build(std::move(info->errors));
    }
    if (!any_command && !info->errors.empty()) {
        // Only complaints and no comparison (for example diff's "Binary files
        // ... differ", which exits with 1): there is nothing to show or to
        // merge, so the load counts as failed.
        return failed_build(std::move(info->errors));
    }
    builder.trailing_stretch();
    if (right_lines_stream.error())
        return failed_build({std::string(right) + ": " + std::strerror(right_lines_stream.error())});
    if (const Block* last = info->last) {
        info->nrows = last->firstrow + last->nrows;
        info->llines = last->left.firstline + last->left.nlines;
        info->rlines = last->right.firstline + last->right.nlines;
    }
    info->status = end.exit_code;
    return info;
}

std::unique_ptr<DiffInfo> placeholder_diff_info() {
    auto info = std::make_unique<DiffInfo>();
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

