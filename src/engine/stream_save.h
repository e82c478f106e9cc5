// Saving into something that is not an ordinary file: a pipe, a FIFO, a
// socket, a terminal or another device, or a descriptor that the program
// already holds, named /dev/stdout, /dev/fd/N or /proc/self/fd/N. There is
// nothing to rename there: the text goes into the target itself. Nothing
// waits on such a target: a FIFO that nothing reads is refused at once, and
// the bytes go out only as fast as the reader takes them, so that a caller
// with an event loop keeps it running meanwhile.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>

// Failures of a save without an error number of the system's; they lie
// above every error number.
constexpr int save_error_no_reader = 0x10000;  // a pipe or FIFO that nothing reads
constexpr int save_error_stalled = 0x10001;    // it took nothing for the allowed time

// How long a stream target may take no byte before the save fails.
constexpr std::chrono::seconds stream_patience{30};

// The reason shown for a failed save: the system's text for its error
// number, or ours for the two failures above.
std::string save_error_text(int error);

// The descriptor of this process that `path` names as it stands:
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N,
// /proc/thread-self/fd/N or /proc/<this process>/fd/N. -1 for any other name.
int named_descriptor(const std::string& path);

// A stream target, open for writing without waiting, and the text that is
// to go into it. Closed with its owner; moved, never copied.
struct StreamSave {
    int fd = -1;
    bool socket = false;        // its flags are the caller's too: each send is told not to wait
    std::string text;
    size_t written = 0;

    StreamSave() = default;
    StreamSave(StreamSave&& other) noexcept;
    StreamSave& operator=(StreamSave&& other) noexcept;
    StreamSave(const StreamSave&) = delete;
    StreamSave& operator=(const StreamSave&) = delete;
    ~StreamSave();
    bool is_open() const { return fd >= 0; }
};

// Opens the stream target at `path` (symbolic links followed), a file of
// the type `type` (st_mode) that is neither ordinary nor a folder. 0 or an
// error number.
int open_stream_path(const std::string& path, mode_t type, StreamSave& out);

// Opens the descriptor `fd` of this process as a stream target, when it is
// no ordinary file. 0 or an error number.
int open_stream_descriptor(int fd, mode_t type, StreamSave& out);

// Writes as much of the text as the target takes now, without waiting, and
// closes the stream once all of it is written. True when the save is over:
// `error` is then 0 or the number of the failure. A reader that went away
// is a failure (EPIPE), never a signal that ends the program.
bool write_some(StreamSave& stream, int& error);

// Writes all of the text, waiting for the target up to `patience` at a
// time without progress. 0 or an error number.
int finish_stream(StreamSave& stream, std::chrono::milliseconds patience);
