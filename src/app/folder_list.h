// The list of a folder comparison: one row per entry that is shown, drawn in
// the colours of the panes' kinds (a difference in the difference colours, a
// file on one side in the insert colours, the same in the same colours, a
// not comparable entry in the blank colours, the selected row in the select
// colours), with its own scroll bar, selection, keys and double click.
#pragma once

#include "folder_compare.h"
#include "xheaders.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

struct FolderListWidgets {
    Widget area;    // "list": the drawn rows
    Widget bar;     // "listbar": its vertical scroll bar
};

// Makes the list in the form `parent`, showing entries of `comparison`
// (which outlives the list). `open` is called with an entry's index on a
// double click or Return.
FolderListWidgets make_folder_list(Widget parent, const FolderComparison& comparison,
                                   std::function<void(size_t entry)> open);

// Entries whose state was settled: each is shown, hidden or redrawn as its
// state and the identical-files setting say.
void folder_list_settled(const std::vector<size_t>& entries);
// Shows or hides the entries that are the same on both sides.
void folder_list_show_identical(bool shown);

// The entries shown, in order, and the selected one.
const std::vector<size_t>& folder_list_rows();
std::optional<size_t> folder_list_selection();
// Selects the entry (shown or not) and scrolls its row into view.
void folder_list_select(size_t entry);
// The pixel row of a shown entry's row inside the area, for the tests.
int folder_list_row_y(size_t entry);
int folder_list_row_height();
