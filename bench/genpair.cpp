/*
 * Writes benchmark text files from a seeded generator, either as a fresh left and right pair or as
 * an edit of an existing file. Both entry points copy common lines until a randomly drawn hunk
 * position comes up, write one change, insertion or deletion there, and draw the next position.
 * Every random choice comes from one generator per call, so adding, removing or reordering a draw
 * changes all the text after it. The files are written through a small class that counts lines and
 * bytes, and those counts drive the pair's loop and fill the returned statistics.
 */
#include "genpair.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// splitmix64: small, fast, and the same on every platform, unlike the
// standard distributions.
struct Rng {
    uint64_t state;
    uint64_t next() {
        // The state only steps by a constant, wrapping modulo 2^64, and the mixing works on a
        // copy, so any seed will do, 0 included.
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    long long between(long long lo, long long hi) {
        // Needs lo <= hi. For between(50, 70) the remainder modulo 21 is 0 to 20, giving 50 to 70.
        return lo + static_cast<long long>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
};

// The table's order and length decide which word a draw selects, so editing it changes the output
// for every seed.
const char* const words[] = {
    "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
    "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa",
    "quebec", "romeo", "sierra", "tango", "uniform", "victor", "whiskey",
    "xray", "yankee", "zulu", "value", "index", "buffer", "return", "count",
};

// Words of 2-, 3- and 4-byte UTF-8 characters, a combining mark among them.
const char* const utf8_words[] = {
    "gr\xC3\xBC\xC3\x9F" "e", "caf\xC3\xA9", "se\xCC\x81" "ance",
    "\xCE\xBA\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1",
    "\xE6\xBC\xA2\xE5\xAD\x97", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",
    "\xF0\x9F\x98\x80",
};

// One line of about 60 bytes (without its newline). The serial number keeps
// lines distinct, as in real source text, so diff's hashing has real work.
// With `utf8_percent`, that share of the lines mix in multi-byte words.
std::string make_line(Rng& rng, long long serial, char tag, int utf8_percent) {
    char head[32];
    std::snprintf(head, sizeof head, "%c%09lld", tag, serial);
    std::string line(head);
    // No draw at all without UTF-8, so the ASCII pairs stay what they were.
    bool mixed = utf8_percent > 0 && static_cast<int>(rng.next() % 100) < utf8_percent;
    long long target = rng.between(50, 70);
    // The length is counted in bytes and checked before each word, so a line can overshoot: with a
    // target of 50, a line of 49 bytes still gets a space and "november" and ends at 58.
    while (static_cast<long long>(line.size()) < target) {
        line += ' ';
        // An unmixed line skips this draw and uses one draw per word; a mixed one takes about a
        // third of its words from the UTF-8 table.
        if (mixed && rng.next() % 3 == 0)
            line += utf8_words[rng.next() % (sizeof utf8_words / sizeof utf8_words[0])];
        else
            line += words[rng.next() % (sizeof words / sizeof words[0])];
    }
    return line;
}

// Owns the open file. The destructor closes it silently when an exception unwinds, so call close()
// on success to learn of write errors; the counts stay readable afterwards.
class Output {
public:
    explicit Output(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "w")) {
        if (!f_) fail();
        std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
    }
    ~Output() { if (f_) std::fclose(f_); }
    void line(const std::string& text) {
        if (std::fwrite(text.data(), 1, text.size(), f_) != text.size() || std::fputc('\n', f_) == EOF)
            fail();
        bytes_ += static_cast<long long>(text.size()) + 1;
        ++lines_;
    }
    void close() {
        std::FILE* f = f_;
        // Cleared before fclose, because fail() throws and the destructor would otherwise close
        // the same file again.
        f_ = nullptr;
        // Buffered text may reach the disk only here, so a full disk can first show up at this
        // call.
        if (std::fclose(f) != 0) fail();
    }
    long long bytes() const { return bytes_; }
    long long lines() const { return lines_; }

private:
    [[noreturn]] void fail() {
        throw std::runtime_error(path_ + ": " + std::strerror(errno));
    }
    std::string path_;
    std::FILE* f_;
    long long bytes_ = 0;
    long long lines_ = 0;
};

} // namespace

PairStats generate_pair(long long lines, const std::string& left_path,
                        const std::string& right_path, uint64_t seed, int utf8_percent) {
    Rng rng{seed};
    Output left(left_path);
    Output right(right_path);
    PairStats stats;

    // Hunks start on average every 200 lines and touch about two lines each,
    // so about 1% of the lines change.
    long long serial = 0;
    long long next_hunk = rng.between(1, 399);
    while (left.lines() < lines) {
        if (left.lines() < next_hunk) {
            // Built once and written to both files, so the common lines match exactly.
            std::string text = make_line(rng, serial++, 'L', utf8_percent);
            left.line(text);
            right.line(text);
            continue;
        }
        ++stats.hunks;
        long long removed = 0, added = 0;
        switch (rng.next() % 3) {
        case 0: removed = rng.between(1, 2); added = rng.between(1, 2); break;  // change
        case 1: added = rng.between(1, 3); break;                             // insertion
        default: removed = rng.between(1, 3); break;                          // deletion
        }
        // Keeps the left file at exactly `lines` lines: with one line left, a drawn deletion of 3
        // becomes 1.
        removed = std::min(removed, lines - left.lines());
        for (long long i = 0; i < removed; ++i) left.line(make_line(rng, serial++, 'L', utf8_percent));
        for (long long i = 0; i < added; ++i) right.line(make_line(rng, serial++, 'R', utf8_percent));
        stats.changed_lines += removed + added;
        // At least one common line separates two hunks, and the loop advances even after an
        // insertion, which adds nothing to the left file.
        next_hunk = left.lines() + rng.between(1, 399);
    }
    left.close();
    right.close();
    stats.left_lines = left.lines();
    stats.right_lines = right.lines();
    stats.left_bytes = left.bytes();
    stats.right_bytes = right.bytes();
    return stats;
}

// Reads the base line by line while writing, so the two paths must name different files: opening
// the output empties it.
PairStats generate_edit(const std::string& base_path, const std::string& edited_path, uint64_t seed, char tag) {
    std::ifstream base(base_path, std::ios::binary);
    if (!base) throw std::runtime_error(base_path + ": " + std::strerror(errno));
    Rng rng{seed};
    Output edited(edited_path);
    PairStats stats;
    long long serial = 0;
    long long next_hunk = rng.between(1, 399);
    std::string text;
    while (std::getline(base, text)) {
        ++stats.left_lines;
        stats.left_bytes += static_cast<long long>(text.size()) + 1;
        // The current line is already counted, so a position of 1 edits the very first line.
        if (stats.left_lines < next_hunk) {
            edited.line(text);
            continue;
        }
        ++stats.hunks;
        switch (rng.next() % 3) {
        case 0:     // change this line
            edited.line(make_line(rng, serial++, tag, 0));
            // One line removed plus one added.
            stats.changed_lines += 2;
            break;
        case 1:     // insert before it
            for (long long i = rng.between(1, 3); i > 0; --i, ++stats.changed_lines)
                edited.line(make_line(rng, serial++, tag, 0));
            edited.line(text);
            break;
        default:    // delete it
            ++stats.changed_lines;
            break;
        }
        next_hunk = stats.left_lines + rng.between(1, 399);
    }
    edited.close();
    stats.right_lines = edited.lines();
    stats.right_bytes = edited.bytes();
    return stats;
}
