// Turning diff's change commands and the lines of both files into Blocks.
//
// Memory: the left file is read whole into one block of the comparison's
// arena, and every left line whose display form equals its raw bytes is used
// in place (its newline overwritten by the terminating NUL). Only lines that
// need expanding, and the right file's lines of changes, get copies. The
// right file is streamed; its lines of unchanged stretches are compared with
// the left ones and kept only where the two sides are not the same lines.
#include "block_builder.h"

#include "align.h"
#include "display_form.h"
#include "utf8.h"

#include <algorithm>
#include <climits>
#include <cstring>

bool BlockBuilder::apply(DiffLineKind kind, long long lf, long long ll, long long rf, long long rl) {
    Extent e;
    if (!extent_of(kind, lf, ll, rf, rl, e) || !fits(e)) return false;
    unchanged_stretch(e.left_gap, e.right_gap, false);
    if (kind == CHANGE) {
        Block& b = new_block(DIFF, DIFF);
        fill_left(b.left, e.left_count);
        fill_right(b.right, e.right_count);
        finish_block(b, std::max(e.left_count, e.right_count), e.left_count, e.right_count);
    } else if (kind == DELETE) {
        own_lines(LEFT, e.left_count);
    } else {
        own_lines(RIGHT, e.right_count);
    }
    return true;
}

void BlockBuilder::trailing_stretch() {
    unchanged_stretch(left_lines_ - (nl_ - 1), right_lines_ - (nr_ - 1), true);
}

// The unchanged lines before the change, on each side, differ in number when
// diff was told to pass over some differences (blank lines with -B, lines
// matching -I): diff then reports no change for lines that are not byte for
// byte the same. False for a command that contradicts itself.
bool BlockBuilder::extent_of(DiffLineKind kind, long long lf, long long ll, long long rf, long long rl,
                             Extent& e) const {
    switch (kind) {
    case CHANGE:
        e = {lf - nl_, rf - nr_, ll - lf + 1, rl - rf + 1};
        return e.left_count >= 1 && e.right_count >= 1;
    case DELETE:
        // Left lines lf to ll go; rf is the right line before the gap.
        e = {lf - nl_, rf + 1 - nr_, ll - lf + 1, 0};
        return rl == rf && e.left_count >= 1;
    case ADD:
        // Right lines rf to rl come after left line lf.
        e = {lf + 1 - nl_, rf - nr_, 0, rl - rf + 1};
        return ll == lf && e.right_count >= 1;
    default:
        return false;
    }
}

// Whether a command starts after the lines consumed so far and ends within
// both files.
bool BlockBuilder::fits(const Extent& e) const {
    if (e.left_gap < 0 || e.right_gap < 0) return false;
    if (nl_ - 1 + e.left_gap + e.left_count > left_lines_) return false;
    return nr_ - 1 + e.right_gap + e.right_count <= right_lines_;
}

Block& BlockBuilder::new_block(BlockKind left_kind, BlockKind right_kind) {
    Block& b = info_.blocks.emplace_back();
    b.firstrow = static_cast<int32_t>(row_);
    b.left.kind = left_kind;
    b.right.kind = right_kind;
    b.left.firstline = static_cast<int32_t>(nl_ - 1);
    b.right.firstline = static_cast<int32_t>(nr_ - 1);
    return b;
}

void BlockBuilder::finish_block(Block& b, long long rows, long long left_count, long long right_count) {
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
void BlockBuilder::own_lines(Side side, long long n) {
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

// The unchanged lines before a change (or after the last one). Usually both
// sides are the same lines: one SAME Block, the left text in place, the right
// copy compared and dropped. Where diff passed over differences, the sides
// are aligned exactly (see align_stretch), except for sides of equal length
// whose lines pair one for one into lines diff calls equal under the options
// it was given (white space, case): they stay one SAME Block showing the left
// text, or the right text after the last change. Diff compared none of the
// lines it passed over, so that is judged here as diff judges two lines.
void BlockBuilder::unchanged_stretch(long long left_n, long long right_n, bool trailing) {
    if (left_n <= 0 && right_n <= 0) return;
    const int32_t maxcols_before = info_.maxcols;
    const char* longline_before = info_.longline;
    const size_t first_block = info_.blocks.size();

    // Optimistically a SAME Block; the right lines are kept only from the
    // first one that is not its left partner's twin.
    Block& b = new_block(SAME, SAME);
    LinePool right;
    const StretchRead read = read_stretch(b.left, right, left_n, right_n);
    if (read.first_unequal < 0 || (left_n == right_n && read.folded)) {
        if (read.first_unequal >= 0 && trailing) show_right_text(b, right, read.first_unequal);
        b.right.nlines = static_cast<int32_t>(left_n);
        finish_block(b, left_n, left_n, left_n);
    } else {
        Chunk left_lines = std::move(b.left);
        info_.blocks.pop_back();
        align_stretch(left_lines, right, read.first_unequal);
    }
    if (read.first_unequal >= 0) remeasure(first_block, maxcols_before, longline_before);
}

// Reads the lines of an unchanged stretch: the left ones into `left`, the
// right ones compared with them and kept in `right` from the first that is
// not its partner's twin.
BlockBuilder::StretchRead BlockBuilder::read_stretch(Chunk& left, LinePool& right, long long left_n,
                                                     long long right_n) {
    StretchRead read;
    read.folded = equal_.folds();
    reserve_lines(left, left_n);
    for (long long i = 0; i < left_n || i < right_n; ++i) {
        char* left_line = nullptr;
        size_t left_len = 0;
        bool left_complete = true;
        if (i < left_n) {
            bool plain;
            if (left_.next(left_line, left_len, plain)) {
                // Only the file's last line can lack its newline; storing
                // the line in place overwrites that byte.
                left_complete = left_line + left_len < left_.data + left_.size;
                add_line(left, left_line, left_len, true, plain);
            } else {
                add_line(left, nullptr, 0, false, true);        // the file shrank
            }
        }
        if (i >= right_n) continue;
        const char* right_line;
        size_t right_len;
        bool right_complete;
        if (!right_.next(right_line, right_len, right_complete)) {
            right_line = "";
            right_len = 0;
            right_complete = true;
        }
        bool twins = i < left_n && left_line && left_len == right_len &&
                     std::memcmp(left_line, right_line, right_len) == 0;
        if (twins && read.first_unequal < 0) continue;
        if (read.first_unequal < 0) read.first_unequal = i;
        if (!twins && read.folded) {
            const DiffLine left_text{std::string_view(left_line ? left_line : "", left_len), left_complete};
            read.folded = i < left_n && equal_.same(left_text, DiffLine{std::string_view(right_line, right_len), right_complete});
        }
        right.add(right_line, right_len);
    }
    if (read.first_unequal < 0 && left_n != right_n) read.first_unequal = std::min(left_n, right_n);
    return read;
}

// The last unchanged stretch shows the right file's text where the two sides
// differ only in white space or case.
void BlockBuilder::show_right_text(Block& b, const LinePool& right, long long first_unequal) {
    Chunk shown;
    shown.kind = SAME;
    shown.firstline = b.left.firstline;
    const int32_t n = b.left.nlines;
    reserve_lines(shown, n);
    for (int32_t i = 0; i < n; ++i) {
        std::string_view right_line = i < first_unequal ? std::string_view() : right[static_cast<size_t>(i - first_unequal)];
        if (i < first_unequal || chunk_raw_line(b.left, i) == right_line) copy_lines(shown, b.left, i, 1);
        else add_line(shown, const_cast<char*>(right_line.data()), right_line.size(), false);
    }
    b.left = std::move(shown);
}

// Aligns the lines of a stretch (the left ones already stored in `left`, the
// right ones equal to the left ones up to `first_unequal` and in `pool` from
// there) by a longest common subsequence of byte-equal lines.
void BlockBuilder::align_stretch(const Chunk& left, const LinePool& pool, long long first_unequal) {
    const size_t n = static_cast<size_t>(left.nlines);
    const size_t equal = static_cast<size_t>(first_unequal);
    const size_t m = equal + pool.size();
    std::vector<std::string_view> a(n), b(m);
    for (size_t i = 0; i < n; ++i) a[i] = chunk_raw_line(left, static_cast<int32_t>(i));
    for (size_t j = 0; j < m; ++j) b[j] = j < equal ? a[j] : pool[j - equal];
    blocks_from_runs(left, b, align_lines(a, b, equal));
}

// Shared runs become SAME Blocks, the lines between them a DIFF Block or one
// side's own lines.
void BlockBuilder::blocks_from_runs(const Chunk& left, const std::vector<std::string_view>& right,
                                    const std::vector<CommonRun>& runs) {
    int32_t at_left = 0, at_right = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const CommonRun& run = runs[r];
        gap_block(left, right, at_left, run.left - at_left, at_right, run.right - at_right);
        // Neighbouring runs (none come from the search, but the cut ends may
        // touch them) make one Block.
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
void BlockBuilder::gap_block(const Chunk& left, const std::vector<std::string_view>& right,
                           int32_t left_from, int32_t left_count, int32_t right_from, int32_t right_count) {
    if (left_count <= 0 && right_count <= 0) return;
    Block& b = new_block(left_count == 0 ? BLANK : right_count == 0 ? INSERT : DIFF,
                         right_count == 0 ? BLANK : left_count == 0 ? INSERT : DIFF);
    if (left_count > 0) copy_lines(b.left, left, left_from, left_count);
    if (right_count > 0) {
        reserve_lines(b.right, right_count);
        for (int32_t j = right_from; j < right_from + right_count; ++j) {
            std::string_view line = right[static_cast<size_t>(j)];
            add_line(b.right, const_cast<char*>(line.data()), line.size(), false);
        }
    }
    finish_block(b, std::max(left_count, right_count), left_count, right_count);
}

// Appends lines [from, from + n) of `source` to `c`, sharing their texts.
void BlockBuilder::copy_lines(Chunk& c, const Chunk& source, int32_t from, int32_t n) {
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
void BlockBuilder::remeasure(size_t first, int32_t maxcols_before, const char* longline_before) {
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

void BlockBuilder::reserve_lines(Chunk& c, long long n) {
    c.dtext.reserve(static_cast<size_t>(n));
    c.tlen.reserve(static_cast<size_t>(n));
}

void BlockBuilder::fill_left(Chunk& c, long long n) {
    reserve_lines(c, n);
    for (long long i = 0; i < n; ++i) {
        char* line;
        size_t len;
        bool plain;
        if (left_.next(line, len, plain)) add_line(c, line, len, true, plain);
        else add_line(c, nullptr, 0, false, true);
    }
}

void BlockBuilder::fill_right(Chunk& c, long long n) {
    reserve_lines(c, n);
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
void BlockBuilder::add_line(Chunk& c, char* bytes, size_t len, bool in_place) {
    add_line(c, bytes, len, in_place, is_plain(bytes, len));
}

// `plain`: the caller has already found no special byte in the line.
void BlockBuilder::add_line(Chunk& c, char* bytes, size_t len, bool in_place, bool plain) {
    if (utf8_ && !plain) {
        add_utf8_line(c, bytes, len, in_place);
        return;
    }
    if (plain && len <= static_cast<size_t>(INT32_MAX)) {
        push_line(c, store_as_is(bytes, len, in_place), len, static_cast<int32_t>(len));
        return;
    }
    // The display length must fit the 32-bit length field; a longer display
    // form is cut there, and the raw bytes stay whole.
    const size_t text_len = std::min(display_length(bytes, len), static_cast<size_t>(INT32_MAX));
    char* display = info_.text.allocate(text_len);
    fill_display(bytes, len, display, text_len);
    keep_raw(c, bytes, len, in_place);
    push_line(c, display, text_len, static_cast<int32_t>(text_len));
}

// UTF-8 display forms. Only lines with a special byte come here, so the plain
// lines of both modes share the path above. A line of valid UTF-8 characters
// without tabs or control characters is its own display form and is stored
// like a plain line, without a raw copy. The comparison's widest line is
// measured in columns.
void BlockBuilder::add_utf8_line(Chunk& c, char* bytes, size_t len, bool in_place) {
    const Utf8Measure m = utf8_measure_display(bytes, len);
    const int32_t columns = static_cast<int32_t>(std::min(m.columns, static_cast<size_t>(INT32_MAX)));
    if (!m.differs && len <= static_cast<size_t>(INT32_MAX)) {
        push_line(c, store_as_is(bytes, len, in_place), len, columns);
        return;
    }
    // Cut, like the byte form, where the 32-bit length field ends; the fill
    // stops before a character that would not fit whole.
    const size_t room = std::min(m.bytes, static_cast<size_t>(INT32_MAX));
    char* display = info_.text.allocate(room);
    const size_t text_len = utf8_fill_display(bytes, len, display, room);
    display[text_len] = '\0';
    keep_raw(c, bytes, len, in_place);
    push_line(c, display, text_len, columns);
}

// A line that is its own display form. `in_place`: the bytes live in the
// arena and the byte after them may be overwritten with the terminating NUL.
const char* BlockBuilder::store_as_is(char* bytes, size_t len, bool in_place) {
    if (!in_place) return info_.text.store(bytes, len);
    bytes[len] = '\0';
    return bytes;
}

// Keeps the raw bytes of the chunk's next line, whose display form differs.
void BlockBuilder::keep_raw(Chunk& c, char* bytes, size_t len, bool in_place) {
    const char* raw = in_place ? bytes : info_.text.store(bytes, len);
    c.raw.push_back(RawLine{static_cast<int32_t>(c.dtext.size()), std::string_view(raw, len)});
}

// Appends a display form to the chunk; `columns` is its width on screen.
void BlockBuilder::push_line(Chunk& c, const char* text, size_t text_len, int32_t columns) {
    c.dtext.push_back(text);
    c.tlen.push_back(static_cast<int32_t>(text_len));
    c.nlines = static_cast<int32_t>(c.dtext.size());
    if (columns > info_.maxcols) {
        info_.maxcols = columns;
        info_.longline = text;
    }
}
