// Reading the input files and diff's output: the left file whole, the right
// file and diff's pipe as streams of lines.
#pragma once

#include "byte_scan.h"
#include "comparison.h"
#include "diff_process.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// Buffer sizes: a pipe delivers at most 64 KiB at a time; a file is read in
// blocks large enough to make the calls few.
constexpr size_t pipe_buffer = 64 * 1024;
constexpr size_t file_buffer = 128 * 1024;

// An open descriptor, closed with its owner.
struct FileHandle {
    int fd = -1;
    FileHandle() = default;
    explicit FileHandle(int f) : fd(f) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();
};

// Opens an input file. Without waiting: a FIFO put in the file's place after
// the checks would block open. What was opened must still be an ordinary
// file. The reason, "<name>: <why>", when it cannot be used.
std::optional<std::string> open_input(const char* name, FileHandle& file);

// read(2) until `len` bytes or the end of the file. A read error is no end:
// reading stops and `error` gets its number (it is left alone otherwise).
size_t read_fully(int fd, char* buffer, size_t len, int& error);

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
WholeFile read_whole_file(int fd, TextArena& arena, int& error);

// Counts the lines of a file from its start and rewinds it. `error`: the
// number of a read error, which leaves the count short.
long long count_file_lines(int fd, int& error);

// Diff's end of the pipe, read so that the build never waits long without
// calling the application: `waiting` runs about every 100 ms, whether diff is
// silent or floods the pipe. Once diff itself has ended, only what it left
// in the pipe is read: a background child of diff that holds the pipe open
// cannot keep the build waiting.
class DiffOutput {
public:
    // Input on `wake_fd` (-1: none) calls `waiting` at once (see wake_gap).
    DiffOutput(const DiffProcess& proc, const WaitingFn& waiting, int wake_fd = -1)
        : proc_(proc), waiting_(waiting), wake_fd_(waiting ? wake_fd : -1),
          next_call_(Clock::now() + period), last_call_(Clock::now()) {}

    // Up to `room` bytes into `buffer`; 0 at the end of diff's output.
    size_t read_some(char* buffer, size_t room);

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds period{100};

    void call_waiting();

    const DiffProcess& proc_;
    const WaitingFn& waiting_;
    int wake_fd_;
    Clock::time_point next_call_;
    Clock::time_point last_call_;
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
            if (at_end_) return last_line(line, len, had_newline);
            refill();
        }
    }

    bool next(const char*& line, size_t& len) {
        bool had_newline;
        return next(line, len, had_newline);
    }

private:
    // What is left at the end of the stream: a last line without a newline.
    bool last_line(const char*& line, size_t& len, bool& had_newline);
    void refill();
    void make_room();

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
