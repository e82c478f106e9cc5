// Comparing two folders: the entries, their order and their states, built
// from real trees made in each test.
#include "folder_compare.h"
#include "support.h"

#include <sys/time.h>

namespace {

using support::TempDir;
using support::write_file;

// Serves both as a row of expectations and as the form compare_all returns its results in, so one
// operator<< prints either list when a test fails.
struct Expected {
    std::string path;
    EntryState state;
    std::string reason;  // checked when not empty
};

// Brackets mark where a path begins and ends, which matters for names holding spaces or line
// feeds.
std::ostream& operator<<(std::ostream& out, const std::vector<Expected>& list) {
    for (const Expected& e : list) out << "[" << e.path << "] " << entry_state_name(e.state) << " " << e.reason << "\n";
    return out;
}

// The entries once everything is compared.
std::vector<Expected> compare_all(const std::string& left, const std::string& right) {
    // Runs with the rights of the calling process, which is why the permission test can call it
    // from inside run_as_nobody.
    FolderComparison comparison(left, right);
    // The loop below ends only when advance() returns false; it has no limit of its own.
    support::Deadline deadline(60);
    while (comparison.advance(WorkBudget{}))
        ;
    // Expected owns its strings, so the list outlives `comparison`, which is destroyed on return.
    std::vector<Expected> got;
    for (const FolderEntry& entry : comparison.entries()) got.push_back({entry.path, entry.state, entry.reason});
    return got;
}

// True when `got` has exactly the expected paths in order, each in its
// state and, where one is given, with its reason.
bool matches(const std::vector<Expected>& got, const std::vector<Expected>& expected) {
    // Has to come first: a longer `got` would make the loop index past the end of `expected`, and
    // a shorter one would pass with entries missing.
    if (got.size() != expected.size()) return false;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i].path != expected[i].path || got[i].state != expected[i].state) return false;
        // An empty expected reason means "not checked", not "must be empty": {"a", S::same, ""}
        // also matches an entry that carries a reason.
        if (!expected[i].reason.empty() && got[i].reason != expected[i].reason) return false;
    }
    return true;
}

// A failed ASSERT returns from this helper only, and the calling test runs on. The chmod is needed
// because mkdir's mode is cut down by the umask: with umask 077, 0755 would become 0700, and the
// permission test relies on exact modes.
void make_dir(const std::string& path, mode_t mode = 0755) {
    ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path << ": " << std::strerror(errno);
    chmod(path.c_str(), mode);
}

// The target is stored as given and need not exist. A relative one is resolved from the folder
// holding the link, so ".." in left/d/up means left.
void make_link(const std::string& target, const std::string& path) {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path << ": " << std::strerror(errno);
}

struct Case {
    const char* name;
    // Builds the trees under `left`, `right` and `outside` (a folder beside
    // them that links may point to).
    std::function<void(const std::string& left, const std::string& right, const std::string& outside)> build;
    // The complete list in order: an extra, missing or misplaced entry fails the case.
    std::vector<Expected> expected;
};

using S = EntryState;

TEST(FolderCompare, EveryKindOfEntryGetsItsState) {
    const std::vector<Case> cases = {
        {"a file only on the left", [](auto& l, auto&, auto&) { write_file(l + "/a", "x\n"); },
         {{"a", S::only_left, ""}}},
        {"a file only on the right", [](auto&, auto& r, auto&) { write_file(r + "/a", "x\n"); },
         {{"a", S::only_right, ""}}},
        {"the same file", [](auto& l, auto& r, auto&) { write_file(l + "/a", "x\n"); write_file(r + "/a", "x\n"); },
         {{"a", S::same, ""}}},
        {"same size, other bytes",
         [](auto& l, auto& r, auto&) { write_file(l + "/a", "ab\n"); write_file(r + "/a", "ac\n"); },
         {{"a", S::different, ""}}},
        {"other sizes", [](auto& l, auto& r, auto&) { write_file(l + "/a", "ab\n"); write_file(r + "/a", "abc\n"); },
         {{"a", S::different, ""}}},
        {"two empty files", [](auto& l, auto& r, auto&) { write_file(l + "/e", ""); write_file(r + "/e", ""); },
         {{"e", S::same, ""}}},
        {"a difference past the first block",
         [](auto& l, auto& r, auto&) {
             // Both files are 300000 bytes long and differ only at offset 299990, so neither the
             // size nor the early bytes can settle the pair. The left file is written before the
             // byte is changed.
             std::string big(300000, 'x');
             write_file(l + "/big", big);
             big[299990] = 'y';
             write_file(r + "/big", big);
         },
         {{"big", S::different, ""}}},
        {"nested folders",
         [](auto& l, auto& r, auto&) {
             // Folders present on both sides count as same whatever they hold: d/e is same
             // although d/e/f differs. All of d/e is listed before its sibling d/g.
             for (const std::string& root : {l, r}) {
                 make_dir(root + "/d");
                 make_dir(root + "/d/e");
             }
             write_file(l + "/d/e/f", "1\n");
             write_file(r + "/d/e/f", "2\n");
             write_file(l + "/d/g", "g\n");
             write_file(r + "/d/e/h", "h\n");
             write_file(l + "/d/e/h", "h\n");
         },
         {{"d", S::same, ""}, {"d/e", S::same, ""}, {"d/e/f", S::different, ""}, {"d/e/h", S::same, ""},
          {"d/g", S::only_left, ""}}},
        {"empty folders",
         [](auto& l, auto& r, auto&) {
             // With no files inside to stand for them, these folders show up only because a folder
             // gets an entry of its own.
             make_dir(l + "/both");
             make_dir(r + "/both");
             make_dir(l + "/mine");
         },
         {{"both", S::same, ""}, {"mine", S::only_left, ""}}},
        {"a folder on one side, with all it holds",
         [](auto&, auto& r, auto&) {
             // Everything below a one-sided folder is listed too, each entry with the same
             // one-sided state.
             make_dir(r + "/new");
             make_dir(r + "/new/deeper");
             write_file(r + "/new/deeper/f", "f\n");
         },
         {{"new", S::only_right, ""}, {"new/deeper", S::only_right, ""}, {"new/deeper/f", S::only_right, ""}}},
        {"tree order: a folder's contents come right after it",
         [](auto& l, auto& r, auto&) {
             // Sorting whole path strings would put "a.txt" before "a/b", since '.' (0x2E) is
             // below '/' (0x2F). The order goes name by name instead, so a/b stays with its
             // folder. "B" (0x42) comes before "a" (0x61), so case is not folded.
             for (const std::string& root : {l, r}) {
                 make_dir(root + "/a");
                 write_file(root + "/a/b", "b\n");
                 write_file(root + "/a.txt", "t\n");
                 write_file(root + "/B", "B\n");
             }
         },
         {{"B", S::same, ""}, {"a", S::same, ""}, {"a/b", S::same, ""}, {"a.txt", S::same, ""}}},
        {"a link to a file is followed, as git's folders link to work-tree files",
         [](auto& l, auto& r, auto& out) {
             // The targets lie in `outside`, so they get no entries themselves. "x\n" and "y\n"
             // have equal sizes, so telling b's two sides apart takes the bytes behind the link.
             write_file(out + "/same", "x\n");
             write_file(out + "/other", "y\n");
             write_file(l + "/a", "x\n");
             make_link(out + "/same", r + "/a");
             write_file(l + "/b", "x\n");
             make_link(out + "/other", r + "/b");
         },
         {{"a", S::same, ""}, {"b", S::different, ""}}},
        {"a link to a folder is followed",
         [](auto& l, auto& r, auto& out) {
             // d/f has to appear as a pair: the linked folder is walked just like the real one
             // opposite it.
             make_dir(out + "/real");
             write_file(out + "/real/f", "f\n");
             make_dir(l + "/d");
             write_file(l + "/d/f", "f\n");
             make_link(out + "/real", r + "/d");
         },
         {{"d", S::same, ""}, {"d/f", S::same, ""}}},
        {"a link back up the tree is a loop, listed and never followed",
         [](auto& l, auto& r, auto&) {
             make_dir(l + "/d");
             make_dir(r + "/d");
             // Following this link would lead back to the root and on through d/up/d/up without
             // end. When both sides have a problem, the reasons are joined with "; ", left first.
             make_link("..", l + "/d/up");
             make_link("..", r + "/d/up");
         },
         {{"d", S::same, ""}, {"d/up", S::not_comparable, "left: symbolic link loop; right: symbolic link loop"}}},
        {"a link to itself is a loop",
         [](auto& l, auto& r, auto&) {
             // The right side is an ordinary file, so the reason names the left alone.
             make_link("self", l + "/self");
             write_file(r + "/self", "x\n");
         },
         {{"self", S::not_comparable, "left: symbolic link loop"}}},
        {"a dangling link",
         [](auto& l, auto& r, auto&) {
             // "gone" has a good file opposite, while "lonely" has nothing on the left. Even so,
             // "lonely" is not_comparable rather than only_right: a broken link outranks being
             // one-sided.
             make_link("nowhere", l + "/gone");
             write_file(r + "/gone", "x\n");
             make_link("nowhere", r + "/lonely");
         },
         {{"gone", S::not_comparable, "left: dangling symbolic link"},
          {"lonely", S::not_comparable, "right: dangling symbolic link"}}},
        {"a FIFO is never opened",
         [](auto& l, auto& r, auto&) {
             // Opening a FIFO for reading normally blocks until a writer appears, and none does
             // here, so a comparison that opened it would hang the test.
             ASSERT_EQ(mkfifo((l + "/pipe").c_str(), 0644), 0);
             ASSERT_EQ(mkfifo((r + "/pipe").c_str(), 0644), 0);
         },
         {{"pipe", S::not_comparable, "left: a FIFO; right: a FIFO"}}},
        {"a folder against a file",
         [](auto& l, auto& r, auto&) {
             // x/inner must not be listed: when the kinds clash, the folder's contents are left
             // out and x is the only entry.
             make_dir(l + "/x");
             write_file(l + "/x/inner", "i\n");
             write_file(r + "/x", "x\n");
         },
         {{"x", S::not_comparable, "a folder on the left, a file on the right"}}},
        {"names with spaces, line feeds and bytes that are not UTF-8",
         [](auto& l, auto& r, auto&) {
             // Names are ordered by unsigned byte value, so "\xff\xfe" comes last; compared as
             // signed chars it would come first.
             for (const std::string& name : {std::string("with space"), std::string("new\nline"),
                                              std::string("caf\xe9"), std::string("\xff\xfe")}) {
                 write_file(l + "/" + name, "same\n");
                 // Just one name gets other contents, so a mix-up between names would show as a
                 // wrong state.
                 write_file(r + "/" + name, name == "with space" ? "other\n" : "same\n");
             }
         },
         {{"caf\xe9", S::same, ""}, {"new\nline", S::same, ""}, {"with space", S::different, ""},
          {"\xff\xfe", S::same, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so nothing built by one case can turn up in the next.
        TempDir dir;
        const std::string left = dir.file("left"), right = dir.file("right"), outside = dir.file("outside");
        make_dir(left);
        make_dir(right);
        make_dir(outside);
        c.build(left, right, outside);
        const std::vector<Expected> got = compare_all(left, right);
        EXPECT_TRUE(matches(got, c.expected)) << "got:\n" << got << "expected:\n" << c.expected;
    }
}

// Reading a file, or listing a folder, that the user may not read: the entry
// is listed as unreadable and the rest goes on. Root reads everything, so
// the comparison runs as nobody.
TEST(FolderCompare, UnreadableFilesAndFoldersAreListedAsSuch) {
    SKIP_UNLESS_ROOT();
    TempDir dir;
    // Without search permission on the temporary folder itself, nobody could not reach left or
    // right at all.
    chmod(dir.path().c_str(), 0755);
    const std::string left = dir.file("left"), right = dir.file("right");
    make_dir(left);
    make_dir(right);
    for (const std::string& root : {left, right}) {
        // The contents match on both sides, so only the permissions can keep this pair from being
        // same.
        write_file(root + "/closed", "secret\n", 0600);
        write_file(root + "/open", "x\n");
        make_dir(root + "/locked", 0700);
        write_file(root + "/locked/inside", "i\n");
    }
    write_file(left + "/closed alone", "secret\n", 0600);
    // "closed" is unreadable on both sides but its reason names just the left, while "locked"
    // names both. "closed alone" is not_comparable rather than only_left, and locked/inside has no
    // entry because its folder cannot be listed.
    const std::vector<Expected> expected = {
        {"closed", S::not_comparable, "left: Permission denied"},
        {"closed alone", S::not_comparable, "left: Permission denied"},
        {"locked", S::not_comparable, "left: Permission denied; right: Permission denied"},
        {"open", S::same, ""},
    };
    // The result comes back as a number, 0 for a match and 1 otherwise, so the lambda prints both
    // lists itself; the check below sees nothing but that number.
    const int result = support::run_as_nobody([&] {
        const std::vector<Expected> got = compare_all(left, right);
        if (matches(got, expected)) return 0;
        std::cerr << "got:\n" << got << "expected:\n" << expected;
        return 1;
    });
    EXPECT_EQ(result, 0);
}

// A root that cannot be listed is no fatal error: the comparison still finishes, with a single
// entry "." that gives the reason for each side.
TEST(FolderCompare, AFolderThatCannotBeReadIsOneEntry) {
    TempDir dir;
    write_file(dir.file("file"), "x\n");
    make_dir(dir.file("folder"));
    const std::vector<Expected> got = compare_all(dir.file("missing"), dir.file("file"));
    EXPECT_TRUE(matches(got, {{".", S::not_comparable, "left: No such file or directory; right: not a folder"}}))
        << got;
}

// Rewrites the file with these bytes and a modification time of its own, as
// a writer a moment later would leave it.
void rewrite(const std::string& path, const std::string& bytes, long stamp) {
    // Without O_TRUNC, the bytes replace only the start of the file and the rest stays: writing
    // "b" over the 1,000,000 bytes leaves the size unchanged.
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    // An explicit time, because two writes close together can get the same timestamp from the file
    // system. It is set after pwrite, which would otherwise update the modification time again.
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
}

// Steps until the listing is done and the first block of the only pair has
// been read.
void step_into_first_pair(FolderComparison& comparison) {
    while (!comparison.progress().listing_done) comparison.advance(WorkBudget{1});
    // Listing in single steps stops the loop as soon as the listing is done, so both steps here go
    // to the pair.
    comparison.advance(WorkBudget{2});  // open the pair, read one block
    // These checks guard the setup: if the pair were already settled, the rewrites that follow
    // would no longer happen in the middle of a comparison.
    ASSERT_EQ(comparison.progress().files_left, 1u);
    ASSERT_EQ(comparison.entries()[0].state, EntryState::pending);
}

// Folders left and right in `dir`, each holding the same 1 MB file "big";
// returns the right one.
std::string same_big_pair(TempDir& dir) {
    const std::string left = dir.file("left"), right = dir.file("right");
    make_dir(left);
    make_dir(right);
    // Equal sizes force the contents to be read, and a million bytes take more than one block,
    // leaving room to change the file in between.
    const std::string text(1000000, 'a');
    write_file(left + "/big", text);
    write_file(right + "/big", text);
    return right;
}

TEST(FolderCompare, AFileChangedWhileItIsReadIsComparedAgain) {
    TempDir dir;
    const std::string right = same_big_pair(dir);
    FolderComparison comparison(dir.file("left"), right);
    step_into_first_pair(comparison);
    // A change in the part already read: only a second reading sees it.
    rewrite(right + "/big", "b", 1000000);
    while (comparison.advance(WorkBudget{}))
        ;
    // The unread remainder is identical on both sides, so this state can come only from starting
    // the pair over.
    EXPECT_EQ(comparison.entries()[0].state, EntryState::different);
}

TEST(FolderCompare, AFileThatKeepsChangingIsMarked) {
    TempDir dir;
    const std::string right = same_big_pair(dir);
    FolderComparison comparison(dir.file("left"), right);
    step_into_first_pair(comparison);
    // Each step is followed by a new modification time, so a comparison that restarted without
    // limit would never leave the loop below.
    support::Deadline deadline(60);
    // The same bytes each time, but written anew after every block.
    long stamp = 1000000;
    while (comparison.advance(WorkBudget{1})) rewrite(right + "/big", "a", ++stamp);
    // The bytes were equal throughout, yet the pair must not be called same: no reading of it was
    // left undisturbed.
    EXPECT_EQ(comparison.entries()[0].state, EntryState::not_comparable);
    EXPECT_EQ(comparison.entries()[0].reason, "changed while being compared");
}

TEST(FolderCompare, SettledEntriesAreReportedOnceEachAndRecompareSettlesAgain) {
    TempDir dir;
    const std::string left = dir.file("left"), right = dir.file("right");
    make_dir(left);
    make_dir(right);
    write_file(left + "/a", "1\n");
    write_file(right + "/a", "2\n");
    write_file(left + "/b", "b\n");
    FolderComparison comparison(left, right);
    // settled_since moves this cursor past what it returns, so passing the same variable each time
    // yields only newly settled entries.
    size_t cursor = 0;
    std::vector<size_t> seen;
    while (comparison.advance(WorkBudget{1}))
        for (size_t index : comparison.settled_since(cursor)) seen.push_back(index);
    // The loop body is skipped when advance() returns false, so whatever that last call settled is
    // collected here.
    for (size_t index : comparison.settled_since(cursor)) seen.push_back(index);
    // "b" is settled as it is listed, "a" (same size) once its bytes were read.
    EXPECT_EQ(seen, (std::vector<size_t>{1, 0}));
    EXPECT_TRUE(comparison.settled_since(cursor).empty());

    // The right file is saved with the left's text.
    write_file(right + "/a", "1\n");
    // Takes an index into entries(); 0 is "a". Only that pair goes back to pending, hence one file
    // left.
    comparison.recompare(0);
    EXPECT_EQ(comparison.entries()[0].state, EntryState::pending);
    EXPECT_EQ(comparison.progress().files_left, 1u);
    while (comparison.advance(WorkBudget{}))
        ;
    EXPECT_EQ(comparison.entries()[0].state, EntryState::same);
    // Index 0 is reported a second time because it was settled anew; "b" was not touched and is
    // not repeated.
    EXPECT_EQ(comparison.settled_since(cursor), (std::vector<size_t>{0}));
    EXPECT_EQ(comparison.left_path(0), left + "/a");
    // "b" does not exist on the right; the path is still formed from the root and the entry's
    // path.
    EXPECT_EQ(comparison.right_path(1), right + "/b");
}

TEST(FolderCompare, ATimedSliceStopsAndTheWorkGoesOnInTheNext) {
    TempDir dir;
    const std::string left = dir.file("left"), right = dir.file("right");
    make_dir(left);
    make_dir(right);
    for (int i = 0; i < 2000; ++i) {
        write_file(left + "/f" + std::to_string(i), "x\n");
        write_file(right + "/f" + std::to_string(i), "x\n");
    }
    FolderComparison comparison(left, right);
    // The step count is unlimited, so time alone can end this slice, and advance() must report
    // that work remains.
    ASSERT_TRUE(comparison.advance(WorkBudget{SIZE_MAX, std::chrono::microseconds(1)}));
    // Fewer entries than files shows that the slice stopped inside the listing, not merely between
    // listing and comparing.
    EXPECT_LT(comparison.progress().entries_known, 2000u);
    // Starts at 1 to count the final call, the one that returns false; a budget that was ignored
    // would leave it at 1.
    size_t slices = 1;
    while (comparison.advance(WorkBudget{SIZE_MAX, std::chrono::milliseconds(1)})) ++slices;
    EXPECT_GT(slices, 1u);
    EXPECT_EQ(comparison.entries().size(), 2000u);
    // Together with the count above, this shows that no entry was lost, doubled or left pending
    // between slices.
    for (const FolderEntry& entry : comparison.entries()) EXPECT_EQ(entry.state, EntryState::same) << entry.path;
}

TEST(FolderCompare, PathsShownOnOneLineAndFilesInFolders) {
    EXPECT_EQ(printable_path("plain/name.txt"), "plain/name.txt");
    // Control bytes appear as a caret and the byte with bit 0x40 flipped: line feed 0x0A gives J
    // (0x4A), tab 0x09 gives I, 0x7F gives ?.
    EXPECT_EQ(printable_path("new\nline\ttab\x7f"), "new^Jline^Itab^?");
    // Bytes from 0x80 up become three octal digits each, even in valid UTF-8: 0xC3 is 303, 0xA9 is
    // 251, 0xFF is 377.
    EXPECT_EQ(printable_path("caf\xc3\xa9 \xff"), "caf\\303\\251 \\377");
    // Only the last part of the path is kept, and a slash is added only when the folder does not
    // already end in one, so "/" gives "/y" and not "//y".
    EXPECT_EQ(file_in_folder("dir", "a/b/c.txt"), "dir/c.txt");
    EXPECT_EQ(file_in_folder("dir/", "c.txt"), "dir/c.txt");
    EXPECT_EQ(file_in_folder("/", "x/y"), "/y");
}

}  // namespace
