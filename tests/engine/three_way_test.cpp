// The three-way comparison built with the real diff program: the rows and
// kinds of its stretches, the automatic merge, the choices, and errors.
#include "three_way.h"
#include "find.h"
#include "inline_changes.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

using support::read_file;
using support::split_lines;
using support::TempDir;
using support::write_file;

namespace {

using ThreeWayPtr = std::unique_ptr<DiffInfo>;

// Local, base, remote is the order of the panes and of the numbers in shape(). The enumerators
// also index the per-file arrays below, so this order and their values must agree.
constexpr MergeFile all_files[] = {LOCAL_FILE, BASE_FILE, REMOTE_FILE};

// There is no default case, so a compiler that warns about unhandled enumerators can point at a
// newly added kind. A value outside the enum falls through to the '?', which matches no expected
// shape.
char kind_letter(StretchKind k) {
    switch (k) {
    case StretchKind::same: return 'S';
    case StretchKind::local_only: return 'L';
    case StretchKind::remote_only: return 'R';
    case StretchKind::both_same: return 'B';
    case StretchKind::conflict: return 'C';
    }
    return '?';
}

// The stretches as "K(local first+count, base first+count, remote first+count)".
std::string shape(const DiffInfo& info) {
    std::string s;
    for (const Block* b = info.first; b; b = b->next) {
        const Block& st = *b;
        if (!s.empty()) s += ' ';
        s += kind_letter(st.stretch);
        s += '(';
        for (MergeFile f : all_files) {
            // LOCAL_FILE is zero and comes first in all_files, so a comma goes before base and
            // remote only, as in "L(1+1,1+0,1+0)".
            if (f) s += ',';
            s += std::to_string(file_chunk(st, f).firstline) + "+" + std::to_string(file_chunk(st, f).nlines);
        }
        s += ')';
    }
    // A comparison without stretches gives an empty string, which is what the case of three empty
    // files expects.
    return s;
}

// The model's promises: rows follow each other, a stretch is as tall as its
// tallest chunk, and each file's chunks hold exactly its lines, in order,
// byte for byte, each once.
void check_invariants(const DiffInfo& info, const std::array<std::string, NUM_MERGE_FILES>& files) {
    EXPECT_TRUE(info.three_way);
    int32_t row = 0;
    // Collects each file's lines while walking the stretches. Its size before a chunk is added is
    // the line number that chunk must start at, so a gap, an overlap or a repeated line shows up
    // at the next stretch.
    std::array<std::vector<std::string>, NUM_MERGE_FILES> seen;
    const Block* previous = nullptr;
    for (const Block* b = info.first; b; previous = b, b = b->next) {
        const Block& s = *b;
        EXPECT_EQ(s.prev, previous);
        EXPECT_EQ(s.firstrow, row);
        int32_t tallest = 0;
        for (MergeFile f : all_files) {
            const Chunk& c = file_chunk(s, f);
            EXPECT_EQ(c.firstline, static_cast<int32_t>(seen[f].size())) << "file " << f << " at row " << row;
            EXPECT_EQ(c.dtext.size(), static_cast<size_t>(c.nlines));
            EXPECT_EQ(c.tlen.size(), static_cast<size_t>(c.nlines));
            // BLANK and an empty chunk imply each other, so code may test either one.
            EXPECT_EQ(c.kind == BLANK, c.nlines == 0);
            for (int32_t i = 0; i < c.nlines; ++i) seen[f].emplace_back(chunk_raw_line(c, i));
            tallest = std::max(tallest, c.nlines);
        }
        EXPECT_EQ(s.nrows, tallest);
        // A stretch with no line in any of the files would take no row, so the model must not hold
        // one.
        EXPECT_GT(s.nrows, 0);
        row += s.nrows;
    }
    // With no stretches at all, previous is still null here, so last must be null as well.
    EXPECT_EQ(info.last, previous);
    EXPECT_EQ(info.nrows, row);
    for (MergeFile f : all_files) {
        // split_lines drops the line feeds, so a missing final one goes unnoticed here. The tests
        // that compare the merged text with the files' bytes cover it.
        EXPECT_EQ(seen[f], split_lines(files[f])) << "file " << f;
        EXPECT_EQ(merge_file_lines(info, f), static_cast<int32_t>(split_lines(files[f]).size()));
    }
}

// Three files written into a fresh folder and compared.
struct Trio {
    // Must stay declared before names: members are initialised in declaration order, and the
    // initialiser of names already calls dir.file().
    TempDir dir;
    std::array<std::string, NUM_MERGE_FILES> bytes;
    std::array<std::string, NUM_MERGE_FILES> names{dir.file("local"), dir.file("base"), dir.file("remote")};

    // An ASSERT inside write_file leaves only write_file, so a failed write is recorded as a test
    // failure but the constructor carries on.
    Trio(const std::string& local, const std::string& base, const std::string& remote) : bytes{local, base, remote} {
        for (size_t f = 0; f < NUM_MERGE_FILES; ++f) write_file(names[f], bytes[f]);
    }

    // Each call returns a comparison of its own, so choices made in one result don't carry over to
    // the next build from the same files.
    ThreeWayPtr build(const char* args = "", const char* command = "diff", const BuildOptions& options = {}) const {
        return build_three_way(command, args, names[LOCAL_FILE].c_str(), names[BASE_FILE].c_str(),
                               names[REMOTE_FILE].c_str(), {}, {}, options);
    }
};

// One row of the table: three inputs, the diff arguments and what the build must give. The status
// follows diff's convention, 0 when all three files are equal and 1 when a version differs from
// the base.
struct Case {
    const char* what;
    std::string local, base, remote;
    const char* args;
    std::string shape;
    std::string merged;     // the automatic merge, conflicts unchosen
    int status;
};

TEST(ThreeWayTable, RowsKindsAndAutomaticMerge) {
    // The length is given because the text holds a NUL byte: built from the bare literal, the
    // string would end after "a\nn". The eight bytes are three lines, the middle one with the NUL
    // inside.
    const std::string nul_base = std::string("a\nn\0l\nc\n", 8);
    const Case cases[] = {
        {"adjacent one-sided changes, local first", "1\n2\n3\n4\n5L\n6\n7\n", "1\n2\n3\n4\n5\n6\n7\n",
         "1\n2\n3\n4\n5\n6R\n7\n", "", "S(0+4,0+4,0+4) L(4+1,4+1,4+1) R(5+1,5+1,5+1) S(6+1,6+1,6+1)",
         "1\n2\n3\n4\n5L\n6R\n7\n", 1},
        {"adjacent one-sided changes, remote first", "1\n2\n3L\n", "1\n2\n3\n", "1R\n2\n3\n", "",
         "R(0+1,0+1,0+1) S(1+1,1+1,1+1) L(2+1,2+1,2+1)", "1R\n2\n3L\n", 1},
        {"an insertion by one side next to a change by the other", "a\nnew\nb\nc\n", "a\nb\nc\n", "a\nB\nc\n", "",
         "S(0+1,0+1,0+1) L(1+1,1+0,1+0) R(2+1,1+1,1+1) S(3+1,2+1,2+1)", "a\nnew\nB\nc\n", 1},
        {"an insertion by one side right after a change by the other", "a\nb\nnew\nc\n", "a\nb\nc\n",
         "a\nB\nc\n", "", "S(0+1,0+1,0+1) R(1+1,1+1,1+1) L(2+1,2+0,2+0) S(3+1,2+1,2+1)", "a\nB\nnew\nc\n", 1},
        {"an insertion by remote at a deletion by local", "a\nc\n", "a\nb\nc\n", "a\nnew\nb\nc\n", "",
         "S(0+1,0+1,0+1) R(1+0,1+0,1+1) L(1+0,1+1,2+1) S(1+1,2+1,3+1)", "a\nnew\nc\n", 1},
        {"identical changes", "a\nX\nc\n", "a\nb\nc\n", "a\nX\nc\n", "",
         "S(0+1,0+1,0+1) B(1+1,1+1,1+1) S(2+1,2+1,2+1)", "a\nX\nc\n", 1},
        {"overlapping changes conflict", "1\nL2\nL3\n4\n5\n", "1\n2\n3\n4\n5\n", "1\n2\nR3\nR4\n5\n", "",
         "S(0+1,0+1,0+1) C(1+3,1+3,1+3) S(4+1,4+1,4+1)", "1\n5\n", 1},
        {"a conflict grows over a chain of overlaps", "L1\nL2\n3\nL4\nL5\n6\n", "1\n2\n3\n4\n5\n6\n",
         "1\nR2\nR3\nR4\n5\n6\n", "", "C(0+5,0+5,0+5) S(5+1,5+1,5+1)", "6\n", 1},
        {"both insert the same lines at the same place", "a\nn1\nn2\nb\n", "a\nb\n", "a\nn1\nn2\nb\n", "",
         "S(0+1,0+1,0+1) B(1+2,1+0,1+2) S(3+1,1+1,3+1)", "a\nn1\nn2\nb\n", 1},
        {"both insert different lines at the same place", "a\nl1\nb\n", "a\nb\n", "a\nr1\nr2\nb\n", "",
         "S(0+1,0+1,0+1) C(1+1,1+0,1+2) S(2+1,1+1,3+1)", "a\nb\n", 1},
        {"a deletion against a change", "a\nc\n", "a\nb\nc\n", "a\nB\nc\n", "",
         "S(0+1,0+1,0+1) C(1+0,1+1,1+1) S(1+1,2+1,2+1)", "a\nc\n", 1},
        {"a deletion by one side only", "a\nc\n", "a\nb\nc\n", "a\nb\nc\n", "",
         "S(0+1,0+1,0+1) L(1+0,1+1,1+1) S(1+1,2+1,2+1)", "a\nc\n", 1},
        {"empty base, the same lines added", "x\ny\n", "", "x\ny\n", "", "B(0+2,0+0,0+2)", "x\ny\n", 1},
        {"empty base, different lines added", "x\n", "", "y\n", "", "C(0+1,0+0,0+1)", "", 1},
        {"empty base, one side adds", "", "", "y\n", "", "R(0+0,0+0,0+1)", "y\n", 1},
        {"all three empty", "", "", "", "", "", "", 0},
        {"all three the same", "a\nb\n", "a\nb\n", "a\nb\n", "", "S(0+2,0+2,0+2)", "a\nb\n", 0},
        {"no final line feed anywhere, unchanged last line", "x\nb", "a\nb", "a\nb", "",
         "L(0+1,0+1,0+1) S(1+1,1+1,1+1)", "x\nb", 1},
        {"a line added after a last line without line feed", "a\nb\nc", "a\nb", "A\nb", "",
         "R(0+1,0+1,0+1) L(1+2,1+1,1+1)", "A\nb\nc", 1},
        {"a final line feed added by one side", "a\nb\n", "a\nb", "a\nb", "",
         "S(0+1,0+1,0+1) L(1+1,1+1,1+1)", "a\nb\n", 1},
        {"the final line feed removed by both", "a\nb", "a\nb\n", "a\nb", "",
         "S(0+1,0+1,0+1) B(1+1,1+1,1+1)", "a\nb", 1},
        {"a NUL byte with -a", std::string("a\nn\0l\nC\n", 8), nul_base, std::string("A\nn\0l\nc\n", 8), "-a",
         "R(0+1,0+1,0+1) S(1+1,1+1,1+1) L(2+1,2+1,2+1)", std::string("A\nn\0l\nC\n", 8), 1},
        {"-b: white space changed by one side is a change of that side", "a\nx  y\nc\n", "a\nx y\nc\n",
         "a\nx y\nC\n", "-b", "S(0+1,0+1,0+1) L(1+1,1+1,1+1) R(2+1,2+1,2+1)", "a\nx  y\nC\n", 1},
        {"-w: white space changed differently by both is a conflict", "x  y\nb\n", "x y\nb\n", "xy\nb\n", "-w",
         "C(0+1,0+1,0+1) S(1+1,1+1,1+1)", "b\n", 1},
        {"-i: the same change of case by both", "A\nB\nc\n", "a\nB\nc\n", "A\nB\nc\n", "-i",
         "B(0+1,0+1,0+1) S(1+2,1+2,1+2)", "A\nB\nc\n", 1},
        {"-b: the final line feed removed by one side", "a\nb", "a\nb\n", "a\nb\n", "-b",
         "S(0+1,0+1,0+1) L(1+1,1+1,1+1)", "a\nb", 1},
        {"-b at the end of the files: white space changed in the last stretch", "a\nb\nc \n", "a\nb\nc\n",
         "a\nb\nc\n", "-b", "S(0+2,0+2,0+2) L(2+1,2+1,2+1)", "a\nb\nc \n", 1},
        {"UTF-8 text", "caf\xc3\xa9\n\xe6\x97\xa5\xe6\x9c\xac\nz\n", "cafe\n\xe6\x97\xa5\xe6\x9c\xac\nz\n",
         "cafe\n\xe6\x97\xa5\xe6\x9c\xac\n\xce\xa9\n", "",
         "L(0+1,0+1,0+1) S(1+1,1+1,1+1) R(2+1,2+1,2+1)", "caf\xc3\xa9\n\xe6\x97\xa5\xe6\x9c\xac\n\xce\xa9\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trio trio(c.local, c.base, c.remote);
        // The UTF-8 option concerns how lines are displayed, so the stretches, the choices and the
        // merged bytes must come out the same with and without it.
        for (bool utf8 : {false, true}) {
            BuildOptions options;
            options.utf8 = utf8;
            ThreeWayPtr info = trio.build(c.args, "diff", options);
            // The streamed message is evaluated only when the assertion fails, so front() is not
            // called on an empty list.
            ASSERT_TRUE(info->errors.empty()) << info->errors.front();
            EXPECT_EQ(info->status, c.status);
            EXPECT_EQ(shape(*info), c.shape);
            check_invariants(*info, trio.bytes);
            // Has to come before the choose_everywhere loop below, which replaces the automatic
            // choices. An unchosen conflict adds nothing to the text, not even the base's lines.
            EXPECT_EQ(three_way_merged_text(*info), c.merged);
            const auto conflicts = std::count_if(info->blocks.begin(), info->blocks.end(),
                                                 [](const Block& s) { return s.stretch == StretchKind::conflict; });
            // After a build only conflicts are left without a choice; one-sided and identical
            // changes already have theirs.
            EXPECT_EQ(all_chosen(*info), conflicts == 0);
            EXPECT_EQ(unchosen_stretches(*info), conflicts);
            // Automatic choices are drawn as the user's own: the chosen
            // side's chunk in the select colour, the other side's not.
            for (const Block& s : info->blocks) {
                const int local = chunk_colour(s, LEFT), remote = chunk_colour(s, RIGHT);
                EXPECT_EQ(is_difference(s), s.stretch != StretchKind::same);
                switch (s.stretch) {
                case StretchKind::local_only: EXPECT_TRUE(local == SELECT && remote != SELECT); break;
                case StretchKind::remote_only: EXPECT_TRUE(remote == SELECT && local != SELECT); break;
                // Both versions hold the same lines here, yet just one side counts as chosen, and
                // it is local. Otherwise the lines would be taken twice.
                case StretchKind::both_same: EXPECT_TRUE(local == SELECT && remote != SELECT); break;
                case StretchKind::conflict: EXPECT_TRUE(local != SELECT && remote != SELECT); break;
                case StretchKind::same: EXPECT_TRUE(local == SAME && remote == SAME); break;
                }
                // The automatic merge settles on a version, so base is not shown as chosen in any
                // kind of stretch.
                EXPECT_NE(chunk_colour(s, BASE), SELECT);
            }
            // Taking one file everywhere must give that file back byte for byte, including its
            // final line feed or the lack of one, and white space or case that -b, -w or -i
            // ignored. Each call overrides the choices of the one before, conflicts included.
            for (MergeFile f : all_files) {
                choose_everywhere(*info, f);
                EXPECT_EQ(three_way_merged_text(*info), trio.bytes[f]) << "file " << f;
            }
        }
    }
}

TEST(ThreeWayTable, EmptyBaseAsTheNullDevice) {
    TempDir dir;
    write_file(dir.file("local"), "x\ny\n");
    write_file(dir.file("remote"), "x\ny\n");
    // The null device reads as an empty file, so the result must match the table's case of an
    // empty base with the same lines added.
    ThreeWayPtr info = build_three_way("diff", "", dir.file("local").c_str(), "/dev/null", dir.file("remote").c_str());
    ASSERT_TRUE(info->errors.empty());
    EXPECT_EQ(shape(*info), "B(0+2,0+0,0+2)");
    EXPECT_EQ(three_way_merged_text(*info), "x\ny\n");
}

TEST(ThreeWayChoices, ConflictChoicesGiveTheirLines) {
    Trio trio("a\nL1\nL2\nz\n", "a\nb\nz\n", "a\nR1\nz\n");
    ThreeWayPtr info = trio.build();
    ASSERT_EQ(shape(*info), "S(0+1,0+1,0+1) C(1+2,1+1,1+1) S(3+1,2+1,2+1)");
    // A reference into the comparison's own list: setting selected through it changes what the
    // merge and the counting functions see.
    Block& conflict = info->blocks[1];
    EXPECT_EQ(conflict.selected, NEITHER);
    EXPECT_EQ(unchosen_stretches(*info), 1);
    EXPECT_FALSE(all_chosen(*info));
    const int S = SELECT;
    // The colours are listed by MergeFile: local, base, remote. The two choices that take both
    // versions colour the same chunks and differ only in the order of the merged lines.
    const struct {
        Side choice;
        std::string merged;
        std::array<int, NUM_MERGE_FILES> colours;
    } rows[] = {
        {NEITHER, "a\nz\n", {DIFF, DIFF, DIFF}},
        {LEFT, "a\nL1\nL2\nz\n", {S, DIFF, DIFF}},
        {BASE, "a\nb\nz\n", {DIFF, S, DIFF}},
        {RIGHT, "a\nR1\nz\n", {DIFF, DIFF, S}},
        {LEFT_THEN_RIGHT, "a\nL1\nL2\nR1\nz\n", {S, DIFF, S}},
        {RIGHT_THEN_LEFT, "a\nR1\nL1\nL2\nz\n", {S, DIFF, S}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.choice));
        conflict.selected = row.choice;
        EXPECT_EQ(three_way_merged_text(*info), row.merged);
        EXPECT_EQ(all_chosen(*info), row.choice != NEITHER);
        EXPECT_EQ(unchosen_stretches(*info), row.choice == NEITHER ? 1 : 0);
        for (MergeFile f : all_files) {
            // The model speaks of files and the drawing code of sides; side_of_file translates, so
            // that local is checked as LEFT and remote as RIGHT.
            EXPECT_EQ(chunk_colour(conflict, side_of_file(f)), row.colours[f]) << "file " << f;
            // An unchanged stretch keeps its colour whatever is chosen.
            EXPECT_EQ(chunk_colour(info->blocks[0], side_of_file(f)), SAME);
        }
    }
}

TEST(ThreeWayChoices, BothOrdersKeepALastLineWithoutLineFeedApart) {
    // Both change the last line, neither ends with a line feed: joined, the
    // first side's last line gets one, and the merge ends as the files do.
    Trio trio("a\nL", "a\nb", "a\nR");
    ThreeWayPtr info = trio.build();
    ASSERT_EQ(shape(*info), "S(0+1,0+1,0+1) C(1+1,1+1,1+1)");
    // Local's last line is just "L", so placing the chunks end to end would give "LR" on one line.
    info->blocks[1].selected = LEFT_THEN_RIGHT;
    EXPECT_EQ(three_way_merged_text(*info), "a\nL\nR");
    info->blocks[1].selected = RIGHT_THEN_LEFT;
    EXPECT_EQ(three_way_merged_text(*info), "a\nR\nL");
}

TEST(ThreeWaySave, WritesTheMergeThroughTheAtomicSave) {
    Trio trio("a\nL\nc", "a\nb\nc", "A\nb\nc");
    ThreeWayPtr info = trio.build();
    const std::string target = trio.dir.file("merged");
    // The target exists beforehand with other content and a mode unlike write_file's default, so
    // the checks below show that the save replaces the bytes and keeps the mode. The mode passes
    // through the umask, which must leave 0640 intact, as 022 does.
    write_file(target, "old\n", 0640);
    ASSERT_EQ(write_merged(target.c_str(), three_way_source(*info)), 0);
    EXPECT_EQ(read_file(target), "A\nL\nc");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The exact set of names shows that the save leaves no temporary file beside the target.
    EXPECT_EQ(trio.dir.entries(), (std::set<std::string>{"base", "local", "merged", "remote"}));
}

TEST(ThreeWayErrors, TroubleAndUnreadableFilesFail) {
    Trio trio("a\n", "b\n", "c\n");
    {
        // The file "none" is not created, so the base can't be read. That must give a single
        // report, the path with the system's text for the error, and status 2, which diff uses for
        // trouble.
        ThreeWayPtr info = build_three_way("diff", "", trio.names[LOCAL_FILE].c_str(), trio.dir.file("none").c_str(),
                                           trio.names[REMOTE_FILE].c_str());
        EXPECT_EQ(info->status, 2);
        EXPECT_TRUE(info->blocks.empty());
        ASSERT_EQ(info->errors.size(), 1u);
        EXPECT_EQ(info->errors[0], trio.dir.file("none") + ": No such file or directory");
    }
    for (const char* failing : {"local", "remote"}) {
        // Diff's trouble in either run: its report, no comparison.
        SCOPED_TRACE(failing);
        const std::string command = trio.dir.file("diff-failing");
        // The script stands in for diff: it exits with 2 when its second argument ends in the
        // chosen name and otherwise becomes the real diff, so one run fails while the other works.
        // In the second round the file already exists: it is truncated and rewritten, and keeps
        // the executable mode from its creation.
        write_file(command, std::string("#!/bin/sh\ncase \"$2\" in */") + failing + ") exit 2;; esac\nexec diff \"$@\"\n",
                   0755);
        ThreeWayPtr info = trio.build("", command.c_str());
        EXPECT_EQ(info->status, 2);
        EXPECT_TRUE(info->blocks.empty());
        ASSERT_FALSE(info->errors.empty());
        EXPECT_EQ(info->errors.back(), "diff exited with status 2");
        EXPECT_NE(info->errors[2].find(trio.names[failing[0] == 'l' ? LOCAL_FILE : REMOTE_FILE]), std::string::npos)
            << info->errors[2];
    }
}

// Random lines over a small alphabet, so that diff finds common lines and
// edits meet now and then.
std::string random_line(std::mt19937& rng) {
    static const char letters[] = "abc";
    std::string line;
    // The loop also runs for n equal to 0, so a line has one to three letters and is not empty.
    for (int n = static_cast<int>(rng() % 3); n >= 0; --n) line += letters[rng() % 3];
    return line;
}

// With final_newline false the last line goes without a line feed: {"a", "b"} gives "a\nb". No
// lines give an empty text whatever the flag says.
std::string join(const std::vector<std::string>& lines, bool final_newline) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || final_newline) text += '\n';
    }
    return text;
}

// One side's edit of a base: at each base line whose mark is set, a
// deletion, a replacement, or an insertion before it.
struct Edit {
    // One slot more than the base has lines; the extra one is for a line added after the last. An
    // empty string means no insertion.
    std::vector<std::string> before;    // lines inserted before base line i
    std::vector<int> action;            // 0 keep, 1 delete, 2 replace
    std::vector<std::string> replacement;
};

// The vector `owned` says which base lines this side may touch. It must not be empty, since n - 1
// would wrap around; the callers pass at least one line. The tag is an upper-case letter while
// base lines use lower-case ones, so new text can't equal a base line or the other side's text.
Edit random_edit(std::mt19937& rng, const std::vector<bool>& owned, const std::string& tag) {
    Edit e;
    const size_t n = owned.size();
    e.before.assign(n + 1, "");
    e.action.assign(n, 0);
    e.replacement.assign(n, "");
    for (size_t i = 0; i <= n; ++i) {
        // Slot n, after the last line, follows the owner of line n - 1. About one owned position
        // in three gets an edit.
        if (!owned[std::min(i, n - 1)] || rng() % 3 != 0) continue;
        switch (rng() % 3) {
        case 0: e.before[i] = tag + random_line(rng); break;
        // At slot n there is no base line to delete or replace, so only the insertion has an
        // effect there.
        case 1: if (i < n) e.action[i] = 1; break;
        default: if (i < n) { e.action[i] = 2; e.replacement[i] = tag + random_line(rng); } break;
        }
    }
    return e;
}

// Applies edits to the base; the lines each inserts before base line i come
// local's first, as the merge orders them only where they do not meet.
std::vector<std::string> apply_edits(const std::vector<std::string>& base, const std::vector<const Edit*>& edits) {
    std::vector<std::string> out;
    for (size_t i = 0; i <= base.size(); ++i) {
        for (const Edit* e : edits)
            if (!e->before[i].empty()) out.push_back(e->before[i]);
        // The lists of actions and replacements have no entry for the slot after the last line, so
        // the loop must stop here once the insertions are done.
        if (i == base.size()) break;
        int action = 0;
        std::string replacement;
        // If several edits act on the same line the last one wins. The callers pass either a
        // single edit or two with separate lines, so this doesn't come up.
        for (const Edit* e : edits)
            if (e->action[i]) action = e->action[i], replacement = e->replacement[i];
        if (action == 0) out.push_back(base[i]);
        else if (action == 2) out.push_back(replacement);
    }
    return out;
}

TEST(ThreeWayRandom, DisjointEditsMergeWithoutConflict) {
    // The seed is fixed and the engine's output is defined by the standard, so a failing round
    // number can be reproduced on another machine.
    std::mt19937 rng(20261217);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Numbered base lines: diff can place each edit in one way only.
        const size_t n = 5 + rng() % 60;
        std::vector<std::string> base;
        for (size_t i = 0; i < n; ++i) base.push_back(random_line(rng) + std::to_string(i));
        // Each base line belongs to one side, in runs, with a gap of two
        // lines that neither touches between runs of different sides.
        std::vector<bool> local_owns(n, false), remote_owns(n, false);
        for (size_t i = 0; i < n;) {
            const size_t run = 1 + rng() % 6;
            const bool local_side = rng() % 2;
            for (size_t k = 0; k < run && i < n; ++k, ++i) (local_side ? local_owns : remote_owns)[i] = true;
            i += 2;
        }
        Edit local_edit = random_edit(rng, local_owns, "L");
        Edit remote_edit = random_edit(rng, remote_owns, "R");
        // One flag serves all the texts, so the final line feed is not an edit in itself. When it
        // is false and a side deletes the last line, the line before it loses its line feed and
        // counts as changed too; that line lies in the same run or in the gap, so it doesn't meet
        // the other side's edits.
        const bool final_newline = rng() % 4 != 0;
        const std::string base_text = join(base, final_newline);
        const std::string local_text = join(apply_edits(base, {&local_edit}), final_newline);
        const std::string remote_text = join(apply_edits(base, {&remote_edit}), final_newline);
        // The expected merge is made without the engine, by applying both sides' edits to the base
        // at once.
        const std::string both = join(apply_edits(base, {&local_edit, &remote_edit}), final_newline);

        Trio trio(local_text, base_text, remote_text);
        ThreeWayPtr info = trio.build();
        ASSERT_TRUE(info->errors.empty());
        check_invariants(*info, trio.bytes);
        for (const Block& s : info->blocks) EXPECT_NE(s.stretch, StretchKind::conflict) << shape(*info);
        EXPECT_TRUE(all_chosen(*info));
        EXPECT_EQ(three_way_merged_text(*info), both) << shape(*info);
    }
}

TEST(ThreeWayRandom, OverlappingEditsKeepEachFileWhole) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // At least one line, as random_edit requires.
        const size_t n = 1 + rng() % 50;
        std::vector<std::string> base;
        // Without numbers the base lines repeat, so diff may align the files differently from how
        // they were edited. That is why this test predicts neither the shape nor the automatic
        // merge, only what must hold for any alignment.
        for (size_t i = 0; i < n; ++i) base.push_back(random_line(rng));
        const std::vector<bool> everything(n, true);
        Edit local_edit = random_edit(rng, everything, "L");
        Edit remote_edit = random_edit(rng, everything, "R");
        // Drawn separately for local, base and remote, so files may differ in nothing but the
        // final line feed. Elements in braces are evaluated left to right, which keeps the
        // sequence of random numbers fixed.
        const std::array<bool, 3> final_newline{rng() % 3 != 0, rng() % 3 != 0, rng() % 3 != 0};
        Trio trio(join(apply_edits(base, {&local_edit}), final_newline[0]), join(base, final_newline[1]),
                  join(apply_edits(base, {&remote_edit}), final_newline[2]));
        ThreeWayPtr info = trio.build();
        ASSERT_TRUE(info->errors.empty());
        check_invariants(*info, trio.bytes);
        for (MergeFile f : all_files) {
            choose_everywhere(*info, f);
            EXPECT_EQ(three_way_merged_text(*info), trio.bytes[f]) << "file " << f << ": " << shape(*info);
        }
    }
}

} // namespace

namespace {

// Find walks the three files' panes in their order, local, base, remote,
// row by row, forwards and backwards.
TEST(ThreeWayFind, MatchesComeInPaneOrderOnEachRow) {
    Trio trio("x key\nkey L\nz\n", "x key\nkey B\nz\n", "x key\nkey R\nz\n");
    ThreeWayPtr info = trio.build();
    ASSERT_EQ(shape(*info), "S(0+1,0+1,0+1) C(1+1,1+1,1+1) S(2+1,2+1,2+1)");
    const Side order[] = {LEFT, BASE, RIGHT, LEFT, BASE, RIGHT};
    const int rows[] = {0, 0, 0, 1, 1, 1};
    TextPlace from{0, LEFT, 0};
    for (int i = 0; i < 6; ++i) {
        std::optional<FindMatch> m = find_text(*info, "key", from, {});
        ASSERT_TRUE(m) << i;
        EXPECT_EQ(m->row, rows[i]) << i;
        EXPECT_EQ(m->side, order[i]) << i;
        EXPECT_FALSE(m->wrapped) << i;
        // One past the start of the match, so the next search doesn't find the same one again.
        // From offset 3 of "x key" no "key" is left in that pane, and the search goes on to the
        // next.
        from = TextPlace{m->row, m->side, m->begin + 1};
    }
    // The starting place is still just past the sixth match, so the first search backwards must
    // return that one again.
    for (int i = 5; i >= 0; --i) {
        std::optional<FindMatch> m = find_text(*info, "key", from, {true, false});
        ASSERT_TRUE(m) << i;
        EXPECT_EQ(m->row, rows[i]) << "backwards " << i;
        EXPECT_EQ(m->side, order[i]) << "backwards " << i;
        // Going backwards the place is the match's own start, without the + 1: only matches that
        // begin before it are wanted.
        from = TextPlace{m->row, m->side, m->begin};
    }
    std::optional<FindMatch> base_only = find_text(*info, "key B", TextPlace{0, BASE, 0}, {});
    ASSERT_TRUE(base_only);
    EXPECT_EQ(base_only->side, BASE);
    EXPECT_EQ(base_only->row, 1);
}

// Changes within lines: each version against the base, and the base
// against the version that changed it.
TEST(ThreeWayInline, EachVersionIsComparedWithTheBase) {
    Trio trio("a\nalpha BETA gamma\nsecond here\nz\n", "a\nalpha beta gamma\nsecond here\nz\n",
              "a\nalpha beta gamma\nsecond THERE\nz\n");
    ThreeWayPtr info = trio.build();
    ASSERT_EQ(shape(*info), "S(0+1,0+1,0+1) L(1+1,1+1,1+1) R(2+1,2+1,2+1) S(3+1,3+1,3+1)");
    // One cache answers all the questions below, so a result must not depend on the stretch or
    // side asked about earlier.
    InlineCache cache;
    // Puts the marked ranges of a chunk's first line in brackets. The ranges are offsets into the
    // displayed text with an exclusive end, and a line without marks gives an empty string.
    auto marked = [&](int stretch, Side side) {
        const Block& b = info->blocks[static_cast<size_t>(stretch)];
        const Chunk& c = chunk_of(b, side);
        std::string text;
        for (const CharRange& r : cache.line(b, side, 0))
            text += "[" + std::string(c.dtext[0] + r.begin, static_cast<size_t>(r.end - r.begin)) + "]";
        return text;
    };
    // Only the word that changed is marked, not the whole line, and base is marked at the word the
    // version replaced.
    EXPECT_EQ(marked(1, LEFT), "[BETA]");
    EXPECT_EQ(marked(1, BASE), "[beta]");
    EXPECT_EQ(marked(1, RIGHT), "") << "remote has base's line";
    EXPECT_EQ(marked(2, RIGHT), "[THERE]");
    EXPECT_EQ(marked(2, BASE), "[here]");
    EXPECT_EQ(marked(2, LEFT), "");
    // An unchanged stretch has nothing to mark.
    EXPECT_EQ(marked(0, BASE), "");
}

} // namespace
