// Saving into a pipe, FIFO, socket, terminal, device or held descriptor.
//
// The target is opened with O_NONBLOCK on an open file description of our
// own: a FIFO with no reader then fails the open (ENXIO) instead of waiting
// for one, and a write takes only what fits. A descriptor the program holds
// is reopened through /proc for that, since its own description is shared
// with whoever passed it on (a shell's pipe, a terminal); a socket, which
// cannot be reopened, is written with sends that are each told not to wait.
#include "stream_save.h"

#include "paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A write into a pipe or socket whose reader went away raises SIGPIPE,
// whose default action ends the program. Held back during the write, the
// signal never arrives: the write fails with EPIPE, and a signal that the
// write itself made pending is taken away again before it is let through.
ssize_t write_holding_sigpipe(int fd, const char* data, size_t size) {
    sigset_t sigpipe_only, previous, pending;
    sigemptyset(&sigpipe_only);
    sigaddset(&sigpipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe_only, &previous);
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    ssize_t n = write(fd, data, size);
    int err = errno;
    if (n < 0 && err == EPIPE && !was_pending) {
        const timespec no_wait{0, 0};
        while (sigtimedwait(&sigpipe_only, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = err;
    return n;
}

// Opens `path` for writing without waiting; a FIFO that nothing reads is
// named as such. 0 or an error number.
int open_without_waiting(const std::string& path, mode_t type, StreamSave& out) {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENXIO && S_ISFIFO(type) ? save_error_no_reader : errno;
    out.fd = fd;
    out.socket = false;
    return 0;
}

// Closes the stream's descriptor. 0 or the close's error number.
int close_stream(StreamSave& stream) {
    if (stream.fd < 0) return 0;
    int err = close(stream.fd) == 0 ? 0 : errno;
    stream.fd = -1;
    return err == EINTR ? 0 : err;
}

}  // namespace

std::string save_error_text(int error) {
    switch (error) {
    case save_error_no_reader: return "nothing reads from it";
    case save_error_stalled:
        return "it does not take the data (it took none for " +
               std::to_string(stream_patience.count()) + " seconds)";
    default: return std::strerror(error);
    }
}

int named_descriptor(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    if (const int fd = descriptor_named(path.c_str()); fd >= 0) return fd;
    for (const std::string& self : {std::string("self"), std::string("thread-self"), std::to_string(getpid())}) {
        const std::string prefix = "/proc/" + self + "/fd/";
        if (starts_with(path, prefix)) return descriptor_number(path.substr(prefix.size()));
    }
    return -1;
}

StreamSave::StreamSave(StreamSave&& other) noexcept
    : fd(other.fd), socket(other.socket), text(std::move(other.text)), written(other.written) {
    other.fd = -1;
}

StreamSave& StreamSave::operator=(StreamSave&& other) noexcept {
    if (this != &other) {
        close_stream(*this);
        fd = other.fd;
        socket = other.socket;
        text = std::move(other.text);
        written = other.written;
        other.fd = -1;
    }
    return *this;
}

StreamSave::~StreamSave() { close_stream(*this); }

int open_stream_path(const std::string& path, mode_t type, StreamSave& out) {
    return open_without_waiting(path, type, out);
}

int open_stream_descriptor(int fd, mode_t type, StreamSave& out) {
    if (S_ISSOCK(type)) {
        int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return errno;
        out.fd = copy;
        out.socket = true;
        return 0;
    }
    return open_without_waiting("/proc/self/fd/" + std::to_string(fd), type, out);
}

bool write_some(StreamSave& stream, int& error) {
    while (stream.written < stream.text.size()) {
        const char* data = stream.text.data() + stream.written;
        const size_t left = stream.text.size() - stream.written;
        ssize_t n = stream.socket ? send(stream.fd, data, left, MSG_DONTWAIT | MSG_NOSIGNAL)
                                  : write_holding_sigpipe(stream.fd, data, left);
        if (n > 0) {
            stream.written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return false;
        error = errno;
        close_stream(stream);
        return true;
    }
    error = close_stream(stream);
    return true;
}

int finish_stream(StreamSave& stream, std::chrono::milliseconds patience) {
    using clock = std::chrono::steady_clock;
    auto last_progress = clock::now();
    for (;;) {
        const size_t before = stream.written;
        int error = 0;
        if (write_some(stream, error)) return error;
        const auto now = clock::now();
        if (stream.written != before) last_progress = now;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_progress);
        if (waited >= patience) {
            close_stream(stream);
            return save_error_stalled;
        }
        pollfd ready{stream.fd, POLLOUT, 0};
        const long long rest = (patience - waited).count();
        poll(&ready, 1, static_cast<int>(std::min<long long>(rest, INT_MAX)));
    }
}
