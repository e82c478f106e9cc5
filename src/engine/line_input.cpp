// Reading the input files and diff's output.
#include "line_input.h"

#include "input_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

FileHandle::~FileHandle() {
    if (fd >= 0) close(fd);
}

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

namespace {

// Reads what a file gained after it was measured and moves the whole text to
// a block large enough for it.
void read_growth(int fd, TextArena& arena, WholeFile& file, int& error) {
    std::string more;
    char block[65536];
    size_t got;
    while ((got = read_fully(fd, block, sizeof block, error)) > 0) more.append(block, got);
    if (more.empty()) return;
    char* bigger = arena.allocate(file.size + more.size());
    std::memcpy(bigger, file.data, file.size);
    std::memcpy(bigger + file.size, more.data(), more.size());
    file.data = bigger;
    file.size += more.size();
}

} // namespace

WholeFile read_whole_file(int fd, TextArena& arena, int& error) {
    struct stat st;
    size_t expected = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    WholeFile file;
    file.data = arena.allocate(expected);
    file.size = read_fully(fd, file.data, expected, error);
    if (file.size == expected && error == 0) read_growth(fd, arena, file, error);
    file.data[file.size] = '\0';
    file.lines = count_newlines(file.data, file.data + file.size);
    if (file.size > 0 && file.data[file.size - 1] != '\n') ++file.lines;
    return file;
}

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


size_t DiffOutput::read_some(char* buffer, size_t room) {
    for (;;) {
        if (ended_ && left_in_pipe_ == 0) return 0;
        Clock::time_point now = Clock::now();
        if (now >= next_call_) {
            call_waiting();
            continue;
        }
        // The wake descriptor rests for a moment after each call, so that
        // input the call left unread cannot keep the build from reading.
        const Clock::time_point wake_from = last_call_ + wake_gap;
        const bool watch_wake = wake_fd_ >= 0 && now >= wake_from;
        const Clock::time_point until = wake_fd_ >= 0 && !watch_wake ? std::min(next_call_, wake_from) : next_call_;
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        pollfd readable[2] = {{proc_.fd, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        int ready = poll(readable, watch_wake ? 2 : 1, static_cast<int>(wait.count()));
        if (ready < 0 && errno != EINTR) return 0;
        if (ready <= 0) continue;
        if (watch_wake && readable[1].revents) {
            call_waiting();
            continue;
        }
        size_t want = ended_ ? std::min(room, left_in_pipe_) : room;
        ssize_t n = ::read(proc_.fd, buffer, want);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return 0;
        if (ended_) left_in_pipe_ -= static_cast<size_t>(n);
        return static_cast<size_t>(n);
    }
}

void DiffOutput::call_waiting() {
    if (waiting_) waiting_();
    last_call_ = Clock::now();
    next_call_ = last_call_ + period;
    if (!ended_ && diff_has_ended(proc_.pid)) {
        // Everything diff wrote is in the pipe by now: it could not have
        // ended while blocked writing.
        ended_ = true;
        int queued = 0;
        if (ioctl(proc_.fd, FIONREAD, &queued) == 0 && queued > 0) left_in_pipe_ = static_cast<size_t>(queued);
    }
}

bool LineStream::last_line(const char*& line, size_t& len, bool& had_newline) {
    size_t avail = end_ - begin_;
    if (avail == 0) return false;
    line = buffer_.get() + begin_;
    len = avail;
    had_newline = false;
    begin_ = end_;
    scanned_ = 0;
    return true;
}

// Moves the unread bytes to the front of the buffer, and doubles a full
// buffer: a line longer than the buffer is kept whole.
void LineStream::make_room() {
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == capacity_) {
        std::unique_ptr<char[]> bigger(new char[capacity_ * 2]);
        std::memcpy(bigger.get(), buffer_.get(), end_);
        buffer_ = std::move(bigger);
        capacity_ *= 2;
    }
}

void LineStream::refill() {
    make_room();
    if (diff_) {
        size_t n = diff_->read_some(buffer_.get() + end_, capacity_ - end_);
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
