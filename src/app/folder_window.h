// The folder comparison window ("folders", a top-level window of its own):
// its menus, the counts of each state, the list filling in while the
// folders are read in slices from the event loop, and opening a file of the
// list in the comparison window.
#pragma once

#include <string>

// Opens the window on the folders `left` and `right` and starts reading
// them. Once only, after the main window shows.
void open_folder_comparison(const std::string& left, const std::string& right);

// True once a folder comparison is open.
bool folder_comparison_open();

class FolderComparison;
// The comparison the window shows, or null; the tests look at it.
const FolderComparison* folder_comparison();

// View → Next File and Previous File: opens the next (previous) file that
// is not the same on both sides, after (before) the one open, and selects
// it in the list; the bell when there is none.
void next_folder_file();
void previous_folder_file();
