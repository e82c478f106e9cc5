// Helpers shared by the engine tests: temporary directories, files, running a
// piece of code as an unprivileged user, and the checker of the comparison's
// invariants.
#pragma once

#include "merge.h"
#include "comparison.h"
#include "build.h"
#include "diff_args.h"
#include "display_form.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace support {

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/parlox-engine-XXXXXX";
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        path_ = pattern;
    }
    ~TempDir() { remove_tree(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Names of the entries, without "." and "..".
    std::set<std::string> entries() const { return list(path_); }

    static std::set<std::string> list(const std::string& dir) {
        std::set<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name != "." && name != "..") names.insert(name);
            }
            closedir(d);
        }
        return names;
    }

private:
    static void remove_tree(const std::string& path) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            chmod(path.c_str(), 0700);
            for (const std::string& name : list(path)) remove_tree(path + "/" + name);
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
    }
    std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

inline std::string read_file(const std::string& path) {
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return "<cannot open " + path + ">";
    char block[65536];
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(n));
    close(fd);
    return bytes;
}

// The lines of a file's bytes as a line reader sees them: split at line
// feeds, the last line counted even without one.
inline std::vector<std::string> split_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t nl = bytes.find('\n', start);
        if (nl == std::string::npos) nl = bytes.size();
        lines.push_back(bytes.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// Acting as another user needs root; the tests that do so skip otherwise,
// but never quietly under CI (the variable CI set), which runs as root: a
// CI run without root fails them, since nothing else covers what they check.
#define SKIP_UNLESS_ROOT()                                                             \
    do {                                                                               \
        if (geteuid() != 0) {                                                          \
            if (std::getenv("CI")) FAIL() << "CI runs this as root: it acts as another user"; \
            GTEST_SKIP() << "needs root to act as another user";                      \
        }                                                                              \
    } while (0)

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

// Runs `body` in a forked child that has given up root for the user nobody,
// so permission checks apply as they do to an ordinary user. The child's
// result code (what `body` returns) comes back; -1 when it did not exit.
inline int run_as_nobody(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(nogroup, nogroup, nogroup) != 0 ||
            setresuid(nobody, nobody, nobody) != 0)
            _exit(100);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `body` in a forked child; its exit code, or -1.
inline int run_in_child(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends the test program (SIGALRM) should the scope take longer than `seconds`:
// a test of something that must not hang fails instead of hanging.
class Deadline {
public:
    explicit Deadline(unsigned seconds) { alarm(seconds); }
    ~Deadline() { alarm(0); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
};

// True while the process runs: it exists and is not a zombie waiting to be
// reaped (by a parent that may never do so).
inline bool process_alive(pid_t pid) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    if (stat.rfind("<cannot open", 0) == 0 || paren == std::string::npos || paren + 2 >= stat.size())
        return false;
    char state = stat[paren + 2];
    return state != 'Z' && state != 'X';
}

// True when the process is gone within the time (a killed process takes a
// moment to go).
inline bool process_ends(pid_t pid, int milliseconds = 3000) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (!process_alive(pid)) return true;
        usleep(10000);
    }
    return !process_alive(pid);
}

// A compact picture of the Block list: per Block a letter for its pair of
// kinds (S same, C change, D lines only on the left, A lines only on the
// right) and the two line counts, e.g. "S3:3 A0:2 S2:2".
inline std::string shape(const DiffInfo& info) {
    std::string out;
    for (const Block* b = info.first; b; b = b->next) {
        char letter = '?';
        if (b->left.kind == SAME && b->right.kind == SAME) letter = 'S';
        else if (b->left.kind == DIFF && b->right.kind == DIFF) letter = 'C';
        else if (b->left.kind == INSERT && b->right.kind == BLANK) letter = 'D';
        else if (b->left.kind == BLANK && b->right.kind == INSERT) letter = 'A';
        if (!out.empty()) out += ' ';
        out += letter + std::to_string(b->left.nlines) + ":" + std::to_string(b->right.nlines);
    }
    return out;
}

inline std::vector<std::string> chunk_lines(const Chunk& c) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < c.nlines; ++i) lines.emplace_back(chunk_raw_line(c, i));
    return lines;
}

// Equal once white space is dropped and ASCII case folded: lines that diff
// may call equal under its white-space and case options.
inline bool loosely_equal(std::string_view a, std::string_view b) {
    auto squeeze = [](std::string_view s) {
        std::string out;
        for (char c : s) {
            if (std::strchr(" \t\n\v\f\r", c) && c != '\0') continue;
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return out;
    };
    return squeeze(a) == squeeze(b);
}

// How a line shown once as SAME must match each file's line: byte for byte,
// or (under diff's -b, -w, -i) loosely.
enum class SameLines { exact, loose };

// Checks every invariant a comparison must satisfy when it leaves the
// engine, and that its text is the files' text: changed and inserted lines
// and inner equal stretches from their own file, the trailing equal stretch
// (the last Block, when it is SAME) from the right file, and every line shown
// once as SAME matching the lines of both files that it stands for. `utf8`:
// the comparison was built with UTF-8 display forms, so its widest line is
// measured in columns.
inline void check_invariants(const DiffInfo& info, const std::vector<std::string>& left,
                             const std::vector<std::string>& right, SameLines match = SameLines::exact,
                             bool utf8 = false) {
    SCOPED_TRACE("shape " + shape(info));
    ASSERT_NE(info.first, nullptr);
    ASSERT_EQ(info.first->prev, nullptr);
    ASSERT_EQ(info.last->next, nullptr);
    int32_t row = 0, lline = 0, rline = 0, maxcols = 0;
    const char* longline = "";
    bool previous_same = false;
    const Block* prev = nullptr;
    for (const Block* b = info.first; b; prev = b, b = b->next) {
        SCOPED_TRACE("block at row " + std::to_string(b->firstrow));
        EXPECT_EQ(b->prev, prev);
        EXPECT_EQ(b->selected, NEITHER);
        EXPECT_EQ(b->firstrow, row);
        EXPECT_EQ(b->left.firstline, lline);
        EXPECT_EQ(b->right.firstline, rline);
        const Chunk& l = b->left;
        const Chunk& r = b->right;
        bool same = l.kind == SAME && r.kind == SAME;
        if (same) {
            EXPECT_FALSE(previous_same) << "two SAME Blocks are neighbours";
            EXPECT_EQ(r.nlines, l.nlines);
            EXPECT_FALSE(r.has_text());
            EXPECT_TRUE(r.tlen.empty() && r.raw.empty());
            EXPECT_EQ(b->nrows, l.nlines);
        } else if (l.kind == DIFF && r.kind == DIFF) {
            EXPECT_EQ(b->nrows, std::max(l.nlines, r.nlines));
        } else if (l.kind == INSERT && r.kind == BLANK) {
            EXPECT_EQ(r.nlines, 0);
            EXPECT_FALSE(r.has_text());
            EXPECT_EQ(b->nrows, l.nlines);
        } else if (l.kind == BLANK && r.kind == INSERT) {
            EXPECT_EQ(l.nlines, 0);
            EXPECT_FALSE(l.has_text());
            EXPECT_EQ(b->nrows, r.nlines);
        } else {
            ADD_FAILURE() << "pair of kinds " << l.kind << "," << r.kind;
            return;
        }
        EXPECT_GT(b->nrows, 0);
        for (const Chunk* c : {&l, &r}) {
            if (c->kind == BLANK || (c == &r && same)) continue;
            ASSERT_EQ(c->dtext.size(), static_cast<size_t>(c->nlines));
            ASSERT_EQ(c->tlen.size(), static_cast<size_t>(c->nlines));
            int32_t last_raw = -1;
            for (const RawLine& raw : c->raw) {
                EXPECT_GT(raw.line, last_raw) << "raw lines in increasing order";
                EXPECT_LT(raw.line, c->nlines);
                last_raw = raw.line;
            }
            bool trailing = same && b == info.last;
            const std::vector<std::string>& file = (c == &l && !trailing) ? left : right;
            int32_t first = (c == &l) ? l.firstline : r.firstline;
            for (int32_t i = 0; i < c->nlines; ++i) {
                std::string_view raw = chunk_raw_line(*c, i);
                size_t index = static_cast<size_t>((trailing ? r.firstline : first) + i);
                if (index < file.size()) EXPECT_EQ(std::string(raw), file[index]) << "line " << i;
                else ADD_FAILURE() << "line past the end of its file";
                if (same) {
                    for (const auto* side : {&left, &right}) {
                        size_t at = static_cast<size_t>((side == &left ? l.firstline : r.firstline) + i);
                        if (at >= side->size()) {
                            ADD_FAILURE() << "SAME line past the end of a file";
                        } else if (match == SameLines::exact) {
                            EXPECT_EQ(std::string(raw), (*side)[at])
                                << "SAME line " << i << " differs from the " << (side == &left ? "left" : "right") << " file";
                        } else {
                            EXPECT_TRUE(loosely_equal(raw, (*side)[at]))
                                << "SAME line " << i << " \"" << raw << "\" is not \"" << (*side)[at] << "\" of the "
                                << (side == &left ? "left" : "right") << " file";
                        }
                    }
                }
                bool differs = false;
                size_t columns = 0;
                std::string display = utf8 ? utf8_expand_line(raw, &differs, &columns) : expand_line(raw, &differs);
                if (!utf8) columns = display.size();
                EXPECT_EQ(std::string(c->dtext[static_cast<size_t>(i)]), display);
                EXPECT_EQ(c->tlen[static_cast<size_t>(i)], static_cast<int32_t>(display.size()));
                bool has_raw = std::any_of(c->raw.begin(), c->raw.end(),
                                           [&](const RawLine& r2) { return r2.line == i; });
                EXPECT_EQ(has_raw, differs) << "raw copy kept exactly when the display differs";
                if (static_cast<int32_t>(columns) > maxcols) {
                    maxcols = static_cast<int32_t>(columns);
                    longline = c->dtext[static_cast<size_t>(i)];
                }
            }
        }
        previous_same = same;
        row += b->nrows;
        lline += l.nlines;
        rline += r.nlines;
    }
    EXPECT_EQ(prev, info.last);
    EXPECT_EQ(info.nrows, row);
    EXPECT_EQ(info.llines, lline);
    EXPECT_EQ(info.rlines, rline);
    EXPECT_EQ(info.llines, static_cast<int32_t>(left.size()));
    EXPECT_EQ(info.rlines, static_cast<int32_t>(right.size()));
    EXPECT_EQ(info.maxcols, maxcols);
    // When every line is empty it may be any empty string (identical
    // literals are not always merged into one).
    if (maxcols == 0) EXPECT_STREQ(info.longline, "");
    else EXPECT_EQ(info.longline, longline) << "longline is the first line of the greatest length";
}

// The merged file's bytes with every difference given to `side`, written
// chunk by chunk by the writer's own chunk writer.
inline std::string merged_text(const DiffInfo& info, Side side) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    for (const Block* b = info.first; b; b = b->next) {
        const Chunk& c = (b->left.kind == SAME || side == LEFT) ? b->left : b->right;
        if (c.kind != BLANK) {
            EXPECT_EQ(write_chunk(out, c), 0);
        }
    }
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// What a merge that takes every line of a file gives back: the file, with a
// line feed after a last line that had none.
inline std::string with_final_newline(const std::string& bytes) {
    return bytes.empty() || bytes.back() == '\n' ? bytes : bytes + "\n";
}

// What the real diff made of two files: its exit status (-1 when it did not
// exit) and its standard output.
struct DiffRun {
    int status = -1;
    std::string output;
};

// Runs the real diff on two files with `args`, split into words as the
// program splits its diff arguments.
inline DiffRun run_real_diff(const std::string& args, const std::string& left, const std::string& right) {
    DiffRun run;
    std::vector<std::string> words = diff_argv("diff", args.c_str(), left.c_str(), right.c_str());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return run;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    char block[65536];
    ssize_t n;
    while ((n = read(out[0], block, sizeof block)) > 0) run.output.append(block, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// Owns a comparison for the length of a test.
using DiffPtr = std::unique_ptr<DiffInfo>;

} // namespace support
