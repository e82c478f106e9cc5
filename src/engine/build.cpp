// Building a comparison from diff's normal output while reading both files.
//
// Time: diff reads both files and computes the whole edit script before it
// prints anything, so the left file is read and both files' lines counted
// while diff still runs; the counts let every change command be checked
// before it is trusted.
#include "build.h"

#include "block_builder.h"
#include "diff_args.h"
#include "diff_output.h"
#include "diff_process.h"
#include "line_input.h"

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// The names of a build, as they appear in its error report.
struct BuildNames {
    const char* command;
    const char* args;
    const char* left;
    const char* right;
};

// The first lines of every error report of a diff run.
void report_command_line(std::vector<std::string>& errors, const BuildNames& names) {
    errors.emplace_back("diff command line:");
    errors.emplace_back("");
    // The words diff got, one blank apart: no doubled blank where there
    // are no arguments, nor where they were typed with several.
    std::string line;
    for (const std::string& word : diff_argv(names.command, names.args, names.left, names.right))
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
    errors.push_back("    \"" + line + "\"");
    errors.emplace_back("");
}

void report_line(DiffInfo& info, const BuildNames& names, std::string_view line) {
    std::vector<std::string>& errors = info.errors;
    if (errors.empty()) {
        report_command_line(errors, names);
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
void report_end(std::vector<std::string>& errors, const DiffEnd& end, const BuildNames& names) {
    std::string how;
    if (end.signal != 0) {
        const char* name = strsignal(end.signal);
        how = "diff was ended by signal " + std::to_string(end.signal) + (name ? std::string(" (") + name + ")" : "");
    } else if (end.exit_code != 2 || errors.empty()) {
        how = "diff exited with status " + std::to_string(end.exit_code);
    } else {
        return;
    }
    if (errors.empty()) report_command_line(errors, names);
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

// While diff compares: reads the left file whole and counts the right file's
// lines. The reason the files cannot be compared, if there is one.
std::optional<std::string> read_while_diff_runs(const BuildNames& names, const FileHandle& left_fd,
                                                const FileHandle& right_fd, TextArena& arena,
                                                WholeFile& left_text, long long& right_lines) {
    int left_error = 0, right_error = 0;
    left_text = read_whole_file(left_fd.fd, arena, left_error);
    right_lines = left_error ? 0 : count_file_lines(right_fd.fd, right_error);
    if (left_error || right_error)
        return std::string(left_error ? names.left : names.right) + ": " +
               std::strerror(left_error ? left_error : right_error);
    if (left_text.lines + right_lines > INT32_MAX) return std::string("the files have too many lines to be compared");
    return std::nullopt;
}

// Reads diff's output to its end: its change commands become Blocks, and
// every line that is no command it makes (or no valid one) goes to the
// report. Whether any command was applied.
bool apply_diff_output(LineStream& output, BlockBuilder& builder, DiffInfo& info, const BuildNames& names,
                       const RefreshFn& refresh) {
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
        report_line(info, names, line);
    }
    return any_command;
}

// The comparison's totals, from its last Block.
void count_totals(DiffInfo& info) {
    if (const Block* last = info.last) {
        info.nrows = last->firstrow + last->nrows;
        info.llines = last->left.firstline + last->left.nlines;
        info.rlines = last->right.firstline + last->right.nlines;
    }
}

// The comparison once diff has ended: the lines after its last change
// added, or the placeholder with the report where there is none to show.
std::unique_ptr<DiffInfo> finish_build(std::unique_ptr<DiffInfo> info, BlockBuilder& builder,
                                       const LineStream& right_lines_stream, const DiffEnd& end,
                                       bool any_command, const BuildNames& names) {
    if (is_trouble(end)) {
        // Whatever diff printed before it failed is no comparison to show
        // or to merge.
        report_end(info->errors, end, names);
        return failed_build(std::move(info->errors));
    }
    if (!any_command && !info->errors.empty()) {
        // Only complaints and no comparison (for example diff's "Binary files
        // ... differ", which exits with 1): there is nothing to show or to
        // merge, so the comparison counts as failed.
        return failed_build(std::move(info->errors));
    }
    builder.trailing_stretch();
    if (right_lines_stream.error())
        return failed_build({std::string(names.right) + ": " + std::strerror(right_lines_stream.error())});
    count_totals(*info);
    info->status = end.exit_code;
    return info;
}

} // namespace

std::unique_ptr<DiffInfo> build_diff_info(const char* command, const char* args,
                                          const char* left, const char* right,
                                          const RefreshFn& refresh, const RefreshFn& waiting,
                                          const BuildOptions& options) {
    const BuildNames names{command ? command : "", args ? args : "", left ? left : "", right ? right : ""};
    FileHandle left_fd, right_fd;
    if (std::optional<std::string> problem = open_input(names.left, left_fd)) return failed_build({*problem});
    if (std::optional<std::string> problem = open_input(names.right, right_fd)) return failed_build({*problem});

    DiffProcess proc = spawn_diff(names.command, names.args, names.left, names.right);
    if (refresh) refresh();

    auto info = std::make_unique<DiffInfo>();
    WholeFile left_text;
    long long right_lines = 0;
    if (std::optional<std::string> problem =
            read_while_diff_runs(names, left_fd, right_fd, info->text, left_text, right_lines)) {
        abandon_diff(proc);
        return failed_build({*problem});
    }

    LineStream right_lines_stream(right_fd.fd, file_buffer);
    const LineFolding folding = options.exact_lines ? LineFolding{} : diff_args_line_folding(names.args);
    BlockBuilder builder(*info, left_text, right_lines_stream, right_lines, folding, options.utf8);
    DiffOutput pipe(proc, waiting, options.wake_fd);
    LineStream output(pipe, pipe_buffer);
    const bool any_command = apply_diff_output(output, builder, *info, names, refresh);
    DiffEnd end = finish_diff(proc, waiting, options.wake_fd);
    return finish_build(std::move(info), builder, right_lines_stream, end, any_command, names);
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

